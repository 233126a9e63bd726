#pragma once
// What the administrator settings tests share: a throw-away program folder with its
// settings file, the administrator logged in, a scripted prompter, and a way to look at
// the settings file's bytes.

#include <QLineEdit>
#include <QPushButton>

#include "Gbk.h"
#include "LoginStatus.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TestFolder.h"

class AdminHall {
public:
    AdminHall() { login.LogInAdministrator(); }

    Services Shared() {
        Services s;
        s.Folder = dir.Folder();
        s.Settings = &settings;
        s.Login = &login;
        s.Prompts = &prompts;
        return s;
    }

    // "Title: text" of every prompt shown, messages and questions alike, in order.
    QStringList AllPrompts() const {
        QStringList out;
        for (const ScriptedPrompter::Asked& a : prompts.asked)
            out << a.Title + QStringLiteral(": ") + a.Text;
        return out;
    }

    // The line key=value as the settings file holds it.
    static QByteArray Line(const QString& key, const QString& value) {
        return Gbk::Encode(key + QStringLiteral("=") + value + QStringLiteral("\r\n"));
    }

    TestFolder dir;
    SettingsFile settings{dir.Folder()};
    LoginStatus login;
    ScriptedPrompter prompts;
};

inline QLineEdit* Edit(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }
inline QPushButton* Button(QWidget* w, const QString& name) {
    return w->findChild<QPushButton*>(name);
}
