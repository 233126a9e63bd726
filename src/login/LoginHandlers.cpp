// The two login buttons. Passwords are compared only in their stored form and the file is
// read afresh on every attempt, so a password saved a moment ago counts at once. An entry
// outside the stored form's range encodes to nothing and is simply a wrong password.

#include "LoginHandlers.h"

#include <QFileInfo>

#include "Gbk.h"
#include "LoginStatus.h"
#include "PasswordCodec.h"
#include "Prompter.h"
#include "SettingsFile.h"

namespace {

const QString kErrorTitle = QStringLiteral("错误");
const QString kRefuseAdministratorOpen =
    QStringLiteral("不可同时登录两个账户，请先退出管理员账户！");
const QString kRefuseCashierOpen = QStringLiteral("不可同时登录两个账户，请先退出收银员账户！");
const QString kCashierPrompt = QStringLiteral("请输入收银员密码");
const QString kCashierTitle = QStringLiteral("收银员登录");
const QString kWrongPassword = QStringLiteral("密码错误！");
const QString kAdministratorPrompt = QStringLiteral("请输入管理员密码");
const QString kAdministratorTitle = QStringLiteral("管理员登录");
const QString kRetryQuestion = QStringLiteral("密码错误，重新登录吗？");
const QString kRetryTitle = QStringLiteral("密码错误");
const QString kLogOutQuestion = QStringLiteral("是否确定注销？");
const QString kLogOutTitle = QStringLiteral("注销");

const QString kNoSettingsQuestion = QStringLiteral(
    "还没有设置初始密码（设置文件还不存在），所以还不能登录。\n\n现在设置初始密码吗？"
    "设置后，管理员和收银员张三都用它登录。");
const QString kNoSettingsTitle = QStringLiteral("首次使用");
constexpr int kCashierSlots = 5;

bool Matches(const QString& encoded, const QString& stored) {
    return !encoded.isEmpty() && encoded == stored;
}

// A character code page 936 cannot write has no code of its own: an entry holding one is
// wrong, never equal to a stored password made of "?".
QString Encoded(const QString& typed) {
    return Gbk::FirstUnencodable(typed) >= 0 ? QString() : EncodePassword(typed);
}

}  // namespace

bool LoginHandlers::IsAdministratorPassword(const SettingsFile& settings, const QString& typed) {
    const QString stored =
        settings.ReadSetting(SettingsKeys::kMaster, SettingsKeys::kPsw, SettingsKeys::kPswBuffer);
    return Matches(Encoded(typed), stored);
}

LoginHandlers::LoginHandlers(LoginStatus& status, SettingsFile& settings, Prompter& prompter)
    : status_(status), settings_(settings), prompter_(prompter) {}

// Only when nothing at all stands at the path: a file that exists but cannot be read is
// reported by the login as before and never overwritten. False when the login stops.
bool LoginHandlers::offerFirstStart() {
    if (!firstStart_) return true;
    const QFileInfo file(settings_.Folder().SettingsFilePath());
    if (file.exists() || file.isSymLink()) return true;
    if (!prompter_.AskYesNo(kNoSettingsQuestion, kNoSettingsTitle)) return false;
    firstStart_();
    return settings_.Exists();
}

void LoginHandlers::CashierButtonClicked() {
    switch (status_.State()) {
        case LoginState::Administrator:
            prompter_.ShowMessage(kRefuseAdministratorOpen, kErrorTitle);
            return;
        case LoginState::Cashier:
            if (prompter_.AskYesNo(kLogOutQuestion, kLogOutTitle)) status_.LogOut();
            return;
        case LoginState::NotLoggedIn:
            break;
    }
    if (!offerFirstStart()) return;
    const QString typed = prompter_.AskPassword(kCashierPrompt, kCashierTitle);
    if (typed.isEmpty()) return;
    const QString encoded = Encoded(typed);
    for (int slot = 1; slot <= kCashierSlots; ++slot) {
        const QString stored = settings_.ReadSetting(
            SettingsKeys::kCashier, SettingsKeys::Psw(slot), SettingsKeys::kPswBuffer);
        if (Matches(encoded, stored)) {
            status_.LogInCashier(settings_.ReadSetting(
                SettingsKeys::kCashier, SettingsKeys::Name(slot), SettingsKeys::kNameBuffer));
            return;
        }
    }
    // An unreadable file is no wrong password: the operator is told what is wrong.
    const QString problem = settings_.ReadProblem();
    prompter_.ShowMessage(problem.isEmpty() ? kWrongPassword : problem, kErrorTitle);
}

void LoginHandlers::AdministratorButtonClicked() {
    switch (status_.State()) {
        case LoginState::Cashier:
            prompter_.ShowMessage(kRefuseCashierOpen, kErrorTitle);
            return;
        case LoginState::Administrator:
            if (prompter_.AskYesNo(kLogOutQuestion, kLogOutTitle)) status_.LogOut();
            return;
        case LoginState::NotLoggedIn:
            break;
    }
    if (!offerFirstStart()) return;
    for (;;) {
        const QString typed = prompter_.AskPassword(kAdministratorPrompt, kAdministratorTitle);
        if (typed.isEmpty()) return;
        if (IsAdministratorPassword(settings_, typed)) break;
        const QString problem = settings_.ReadProblem();
        if (!problem.isEmpty()) {
            prompter_.ShowMessage(problem, kErrorTitle);
            return;
        }
        if (!prompter_.AskYesNo(kRetryQuestion, kRetryTitle)) return;
    }
    status_.LogInAdministrator();
}
