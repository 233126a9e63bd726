#pragma once
// The two login buttons of the main window: log in by password (the settings file read
// afresh on every attempt), log out after a question, and refuse a second login.

class LoginStatus;
class Prompter;
class SettingsFile;

class LoginHandlers {
public:
    LoginHandlers(LoginStatus& status, SettingsFile& settings, Prompter& prompter);

    void CashierButtonClicked();        // Command1
    void AdministratorButtonClicked();  // Command2

private:
    LoginStatus& status_;
    SettingsFile& settings_;
    Prompter& prompter_;
};
