// Who is logged in. The state changes only through the three calls below, so every change
// reaches the watchers through Changed.

#include "LoginStatus.h"

namespace {
const QString kAdministratorName = QStringLiteral("管理员");
}

// Never empty: the administrator's name also stands in when nobody is logged in or the cashier's
// slot has an empty name.
QString LoginStatus::OperatorName() const {
    if (state_ == LoginState::Cashier && !cashierName_.isEmpty()) return cashierName_;
    return kAdministratorName;
}

QString LoginStatus::StatusText() const {
    switch (state_) {
    case LoginState::Cashier:
        return QStringLiteral("登录状态：收银员：") + cashierName_;
    case LoginState::Administrator:
        return QStringLiteral("登录状态：管理员");
    case LoginState::NotLoggedIn:
        break;
    }
    return QStringLiteral("登录状态：未登录");
}

void LoginStatus::LogInCashier(const QString& name) { set(LoginState::Cashier, name); }

void LoginStatus::LogInAdministrator() { set(LoginState::Administrator, QString()); }

void LoginStatus::LogOut() { set(LoginState::NotLoggedIn, QString()); }

// State and name are both stored before the signal goes out, so a watcher that asks back gets the
// new values. The name is cleared for every state but Cashier.
void LoginStatus::set(LoginState state, const QString& name) {
    const LoginState previous = state_;
    state_ = state;
    cashierName_ = state == LoginState::Cashier ? name : QString();
    // A second LogInCashier during a cashier's login replaces the name without a signal.
    if (previous != state_) emit Changed(previous, state_);
}
