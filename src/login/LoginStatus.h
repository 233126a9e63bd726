#pragma once
// Who is logged in: nobody, one of the five cashiers, or the administrator. The main
// window's captions, status text and settings buttons follow it, and the dialogs that
// must close at a logout watch its change notification.

#include <QObject>
#include <QString>

enum class LoginState { NotLoggedIn, Cashier, Administrator };

class LoginStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    LoginState State() const { return state_; }
    // Name of the cashier slot that logged in; empty unless State() is Cashier.
    QString CashierName() const { return cashierName_; }
    // The operator the day log names: the cashier's name, or "管理员".
    QString OperatorName() const;
    // The main window's status panel text for the current state.
    QString StatusText() const;

    void LogInCashier(const QString& name);
    void LogInAdministrator();
    void LogOut();

signals:
    // Emitted on every change of State(), with the state that was left.
    void Changed(LoginState previous, LoginState current);

private:
    void set(LoginState state, const QString& name);
    LoginState state_ = LoginState::NotLoggedIn;
    QString cashierName_;
};
