#pragma once
// Form5, where the logged-in cashier changes his or her own password after proving the
// current one. Its frame Frame1 (prove the password, then change it) is also the
// administrator's password frame in Form4; the frame's two handlers and the rules for a
// password about to be stored live here once, for both windows.

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <span>

#include "Services.h"

class Prompter;
struct ControlSpec;

class CashierPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit CashierPasswordDialog(const Services& services, QWidget* parent = nullptr);

    // What storing a new stored form came to.
    enum class PasswordWrite { NoSlot, Written, Failed };

    // Click on Command1 of the password frame in window (Text1, Command1, Text2, Command2):
    // nothing once Command1 reads "已验证"; otherwise matches decides on the stored form of
    // Text1, and success turns the frame verified.
    static void VerifyInFrame(QWidget* window,
                              const std::function<bool(const QString& stored)>& matches,
                              Prompter& prompts);
    // Click on Command2: the rules below for Text2, then write stores its stored form;
    // after a success both fields read "******".
    static void ChangeInFrame(QWidget* window,
                              const std::function<PasswordWrite(const QString& stored)>& write,
                              Prompter& prompts);
    // Passwords about to be stored: none longer than ten characters, then every stored
    // form short enough to be read back whole (else the account could never log in
    // again). Shows one message for the first rule broken, before anything is written.
    static bool PasswordsStorable(const QStringList& passwords, Prompter& prompts);

    // The window part both password windows share: a fixed single border with a close box
    // only, the program's icon, a client area of w x h twips, the controls of the table;
    // buttons act on clicks only (not on Enter), masks are asterisks, Command2 is disabled.
    static QHash<QString, QWidget*> BuildPasswordWindow(QDialog* window, const QString& name,
                                                        const QString& caption, double w, double h,
                                                        std::span<const ControlSpec> controls);

    // The message of the second rule, the same wherever a password is stored.
    static QString StoredFormTooLongMessage();

protected:
    // Escape must not close the window: only its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool matchesCashier(const QString& stored) const;
    PasswordWrite storeForCashier(const QString& stored);

    Services services_;
};
