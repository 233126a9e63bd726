#pragma once
// The two login buttons of the main window: log in by password (the settings file read
// afresh on every attempt), log out after a question, and refuse a second login.

#include <functional>
#include <QString>

class LoginStatus;
class Prompter;
class SettingsFile;

class LoginHandlers {
public:
    LoginHandlers(LoginStatus& status, SettingsFile& settings, Prompter& prompter);

    // Sets the initial password when nothing stands at the settings file's path yet (the
    // first start was cancelled); offered at a login instead of a password nobody has.
    void SetFirstStart(std::function<void()> firstStart) { firstStart_ = std::move(firstStart); }

    void CashierButtonClicked();        // Command1
    void AdministratorButtonClicked();  // Command2

    // Whether typed is the administrator's password as the settings file holds it now
    // (also asked where a close needs the administrator's consent).
    static bool IsAdministratorPassword(const SettingsFile& settings, const QString& typed);

private:
    bool offerFirstStart();

    std::function<void()> firstStart_;
    LoginStatus& status_;
    SettingsFile& settings_;
    Prompter& prompter_;
};
