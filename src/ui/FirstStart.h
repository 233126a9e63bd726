#pragma once
// The program ships without a password: when the settings file is missing at start-up,
// the operator sets the initial password of the administrator and of cashier 张三 before
// the file is created. Cancelling leaves the file missing, to be asked again next start.

#include <QString>

class Prompter;
class SettingsFile;

class FirstStart {
public:
    FirstStart(SettingsFile& settings, Prompter& prompter);

    // The start-up step that makes sure the settings file exists. Returns whether it
    // exists afterwards.
    bool Run();

    static QString FirstPrompt();
    static QString RepeatPrompt();
    static QString Title();

private:
    QString askNewPassword();

    SettingsFile& settings_;
    Prompter& prompter_;
};
