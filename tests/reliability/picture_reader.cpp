// Child of the picture fault test: the main window over a program folder, one table
// opened, which shows the in-use picture read from bmp/2.bmp; prints "opened" once the
// window has done so. A picture read that hangs or crashes shows as a missing line.
//
// Usage: picture_reader <program folder> [Qt options]

#include <QApplication>
#include <cstdio>

#include "Clock.h"
#include "DayLog.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "StateFile.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "Waker.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    ManualClock clock;
    SettingsFile settings(folder);
    TableBoard board(clock, new FakeWaker);
    LoginStatus login;
    ScriptedPrompter prompts;
    StateFile state(folder.StateFilePath());
    DayLog log(folder, clock, state);
    const Services services(folder, clock, settings, board, login, prompts, log);
    MainWindow window(services);
    window.MainWindowLoaded();
    std::printf("ready\n");
    std::fflush(stdout);
    board.OpenTable(1);
    std::printf("opened\n");
    std::fflush(stdout);
    return 0;
}
