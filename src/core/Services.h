#pragma once
// What the windows of the program share: one of each, owned by main() for the whole run
// (tests build their own with a manual clock and a scripted prompter).

#include "ProgramFolder.h"

class BackgroundCheck;
class Books;
class Clock;
class DayLog;
class Goods;
class LoginStatus;
class Prompter;
class SettingsFile;
class StateFile;
class TableBoard;

struct Services {
    Services() = default;
    Services(ProgramFolder folder, const Clock& time, SettingsFile& settings, TableBoard& board,
             LoginStatus& login, Prompter& prompts, DayLog& log, StateFile* state = nullptr)
        : Folder(std::move(folder)), Time(&time), Settings(&settings), Board(&board),
          Login(&login), Prompts(&prompts), Log(&log), State(state) {}

    ProgramFolder Folder;
    const Clock* Time = nullptr;
    SettingsFile* Settings = nullptr;
    TableBoard* Board = nullptr;
    LoginStatus* Login = nullptr;
    Prompter* Prompts = nullptr;
    DayLog* Log = nullptr;
    // The tables in use and the unwritten records on disk; none in most tests.
    StateFile* State = nullptr;
    // The hall's journal; none in most tests.
    Books* Journal = nullptr;
    // Checks the whole journal on a thread of its own (after start-up, on request).
    BackgroundCheck* JournalCheck = nullptr;
    // The goods: catalogue, goods on the tables, counter sales, stock; none in most tests.
    ::Goods* Goods = nullptr;
};
