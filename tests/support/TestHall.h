#pragma once
// A throw-away hall for the tests that drive the program's windows: a program folder with
// set and 日志, and one of each service the windows share, on a manual clock, a fake waker
// and scripted prompts. Shared is what the windows are given.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "LoginStatus.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "TestFolder.h"
#include "Waker.h"

struct TestHall {
    explicit TestHall(bool withSet = true, bool withLog = true) : Dir(withSet, withLog) {}

    // Lets minutes pass the way the running program sees them: the waker fires.
    void PassMinutes(int count) {
        for (int i = 0; i < count; ++i) {
            Clock.Advance(TableBoard::kMinuteMs);
            Waker->Fire();
        }
    }

    // The line key=value as the settings file holds it.
    static QByteArray Line(const QString& key, const QString& value) {
        return Gbk::Encode(key + QStringLiteral("=") + value + QStringLiteral("\r\n"));
    }
    // Types into a window's entry field, or clicks its button, by objectName.
    static void Type(QWidget* window, const QString& field, const QString& text) {
        window->findChild<QLineEdit*>(field)->setText(text);
    }
    static void Click(QWidget* window, const QString& button) {
        window->findChild<QPushButton*>(button)->click();
    }

    TestFolder Dir;
    ManualClock Clock;
    FakeWaker* Waker = new FakeWaker;  // owned by the board
    TableBoard Board{Clock, Waker};
    SettingsFile Settings{Dir.Folder()};
    LoginStatus Login;
    ScriptedPrompter Prompts;
    // Keeps the records not yet in their day file, as in the program.
    StateFile State{Dir.Folder().StateFilePath()};
    DayLog Log{Dir.Folder(), Clock, State};
    Services Shared{Dir.Folder(), Clock, Settings, Board, Login, Prompts, Log};
};
