// The module's one entry point; everything else in it is its own (hidden).

#include "ClosingPaperWindows.h"

extern "C" __attribute__((visibility("default"))) const ClosingPaper::Windows*
QinvarClosingPaperWindows() {
    return &ClosingPaperWindows();
}
