#pragma once
// What the windows of the program share: one of each, owned by main() for the whole run
// (tests build their own with a manual clock and a scripted prompter).

#include "ProgramFolder.h"

class Clock;
class DayLog;
class LoginStatus;
class Prompter;
class SettingsFile;
class TableBoard;

struct Services {
    ProgramFolder Folder;
    const Clock* Time = nullptr;
    SettingsFile* Settings = nullptr;
    TableBoard* Board = nullptr;
    LoginStatus* Login = nullptr;
    Prompter* Prompts = nullptr;
    DayLog* Log = nullptr;
};
