#pragma once
// The slip dialog and the report window as the module hands them out. Linking this library
// in whole registers them, so that the program (a test) never loads the module.

#include "ClosingPaper.h"

const ClosingPaper::Windows& ClosingPaperWindows();
