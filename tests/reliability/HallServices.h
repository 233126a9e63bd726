#pragma once
// A throw-away program folder with what the windows share, for the tests that drive a
// dialog: the settings file, the login status and scripted prompts. Tests add the board
// and the day log where they need them.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "LoginStatus.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TestFolder.h"

struct HallServices {
    TestFolder Dir;
    SettingsFile Settings{Dir.Folder()};
    LoginStatus Login;
    ScriptedPrompter Prompts;

    Services Shared() {
        Services s;
        s.Folder = Dir.Folder();
        s.Settings = &Settings;
        s.Login = &Login;
        s.Prompts = &Prompts;
        return s;
    }

    // Types text into a dialog's entry field, or clicks its button, by objectName.
    static void Type(QWidget* dialog, const char* field, const QString& text) {
        dialog->findChild<QLineEdit*>(QLatin1String(field))->setText(text);
    }
    static void Click(QWidget* dialog, const char* button) {
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    }
};
