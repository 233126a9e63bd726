#pragma once
// The password frame both password windows share: Form5's Frame1 and the administrator's
// frame in Form4 (prove the password with Text1 and Command1, then change it with Text2 and
// Command2). The frame's two handlers, the window it sits in and the rules for a password
// about to be stored live here once, for both windows.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class Prompter;
class QDialog;
class QWidget;
struct ControlSpec;

class PasswordFrame {
public:
    // What storing a new stored form came to.
    enum class PasswordWrite { NoSlot, Written, Failed };

    // Click on Command1 of the password frame in window (Text1, Command1, Text2, Command2):
    // nothing once Command1 reads "已验证"; otherwise matches decides on the stored form of
    // Text1, and success turns the frame verified.
    static void VerifyInFrame(QWidget* window,
                              const std::function<bool(const QString& stored)>& matches,
                              Prompter& prompts);
    // Click on Command2: the rules below for Text2, then write stores its stored form;
    // after a success both fields read "******". A failed write sets *problem to why (in
    // Chinese, may stay empty), which the failure message shows.
    static void ChangeInFrame(
        QWidget* window,
        const std::function<PasswordWrite(const QString& stored, QString* problem)>& write,
        Prompter& prompts);
    // Passwords about to be stored: none longer than ten characters, then none holding a
    // character code page 936 cannot write (it would be stored as "?", and every such
    // password would be the same), then every stored form short enough to be read back
    // whole (else the account could never log in again). Shows one message for the first
    // rule broken, before anything is written; labels name each password in it ("密码"
    // when missing).
    static bool PasswordsStorable(const QStringList& passwords, Prompter& prompts,
                                  const QStringList& labels = {});

    // The window part both password windows share: a fixed single border with a close box
    // only, the program's icon, a client area of w x h twips, the controls of the table;
    // buttons act on clicks only (not on Enter), masks are asterisks, Command2 is disabled.
    static QHash<QString, QWidget*> BuildPasswordWindow(QDialog* window, const QString& name,
                                                        const QString& caption, double w, double h,
                                                        std::span<const ControlSpec> controls);

    // The message of the second rule, the same wherever a password is stored.
    static QString StoredFormTooLongMessage();
    // Command1's caption until the password is proven.
    static QString VerifyText();
};
