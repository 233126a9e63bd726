#include "PasswordFrame.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "AppIcon.h"
#include "Fonts.h"
#include "Gbk.h"
#include "PasswordCodec.h"
#include "Prompter.h"
#include "SettingsFile.h"
#include "WindowTable.h"

namespace {

const QString kVerify = PasswordFrame::VerifyText();
const QString kVerified = QStringLiteral("已验证");
const QString kSuccessTitle = QStringLiteral("成功");
const QString kFailureTitle = QStringLiteral("失败");
const QString kErrorTitle = QStringLiteral("错误");
const QString kVerifySucceeded = QStringLiteral("密码验证成功！");
const QString kVerifyFailed = QStringLiteral("密码验证失败，请重新输入！");
const QString kTooManyCharacters = QStringLiteral("密码位数不能大于10位，请修改！");
const QString kChangeSucceeded = QStringLiteral("密码修改成功！");
const QString kChangeFailed = QStringLiteral("密码修改失败！");
const QString kAfterChange = QStringLiteral("******");

// EncodePassword has no stored form for longer texts; such an entry is a wrong password
// (it must never meet an empty stored value as the empty text).
constexpr int kMaxEncodableChars = 254;
const char* const kEditedProperty = "qinvarEditedSinceChange";

template <class W>
W* Child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

// Functions rather than constants, so that other modules' constants may be built from them.
QString PasswordFrame::VerifyText() { return QStringLiteral("验证"); }

QHash<QString, QWidget*> PasswordFrame::BuildPasswordWindow(QDialog* window, const QString& name,
                                                            const QString& caption, double w,
                                                            double h,
                                                            std::span<const ControlSpec> controls) {
    window->setObjectName(name);
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    window->setWindowIcon(AppIcon());
    window->setFont(SongTi(9));
    window->setFixedSize(TwipsToPixels(w), TwipsToPixels(h));

    QHash<QString, QWidget*> built = BuildControls(window, controls);
    // A dialog's buttons default to taking Enter.
    for (QPushButton* button : window->findChildren<QPushButton*>()) button->setAutoDefault(false);
    // The style's round mask is so wide that ten characters would not all show in the
    // roster's boxes.
    window->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    built.value(QStringLiteral("Command2"))->setEnabled(false);

    // Enter in the current password proves it; in the new one it stores it, but only once
    // it is proven and the field was typed in since the last change (a second Enter, or
    // the "******" a change leaves, never stores again by itself).
    auto* text1 = qobject_cast<QLineEdit*>(built.value(QStringLiteral("Text1")));
    auto* text2 = qobject_cast<QLineEdit*>(built.value(QStringLiteral("Text2")));
    auto* command1 = qobject_cast<QPushButton*>(built.value(QStringLiteral("Command1")));
    auto* command2 = qobject_cast<QPushButton*>(built.value(QStringLiteral("Command2")));
    QObject::connect(text1, &QLineEdit::returnPressed, command1, [command1] { command1->click(); });
    QObject::connect(text2, &QLineEdit::textEdited, text2,
                     [text2] { text2->setProperty(kEditedProperty, true); });
    QObject::connect(text2, &QLineEdit::returnPressed, command2, [command2, text2] {
        if (command2->isEnabled() && text2->property(kEditedProperty).toBool()) command2->click();
    });
    return built;
}

void PasswordFrame::VerifyInFrame(QWidget* window,
                                  const std::function<bool(const QString&)>& matches,
                                  Prompter& prompts) {
    auto* command1 = Child<QPushButton>(window, "Command1");
    if (command1->text() != kVerify) return;
    // The message is modal but the window may have gone meanwhile.
    QPointer<QLineEdit> text1 = Child<QLineEdit>(window, "Text1");
    QPointer<QLineEdit> text2 = Child<QLineEdit>(window, "Text2");
    const QString entry = text1->text();
    // A character code page 936 cannot write has no code of its own: such an entry is
    // wrong, never equal to a stored password made of "?".
    if (entry.size() <= kMaxEncodableChars && Gbk::FirstUnencodable(entry) < 0 &&
        matches(EncodePassword(entry))) {
        command1->setText(kVerified);
        Child<QPushButton>(window, "Command2")->setEnabled(true);
        prompts.ShowMessage(kVerifySucceeded, kSuccessTitle);
        // The next step is the new password.
        if (text2) text2->setFocus(Qt::OtherFocusReason);
    } else {
        prompts.ShowMessage(kVerifyFailed, kFailureTitle);
        // The wrong text selected in its field, so typing replaces it.
        if (text1) {
            text1->setFocus(Qt::OtherFocusReason);
            text1->selectAll();
        }
    }
}

void PasswordFrame::ChangeInFrame(
    QWidget* window, const std::function<PasswordWrite(const QString&, QString*)>& write,
    Prompter& prompts) {
    QPointer<QLineEdit> text1 = Child<QLineEdit>(window, "Text1");
    QPointer<QLineEdit> text2 = Child<QLineEdit>(window, "Text2");
    const QString password = text2->text();
    if (!PasswordsStorable({password}, prompts)) return;
    QString problem;
    switch (write(EncodePassword(password), &problem)) {
        case PasswordWrite::NoSlot:
            return;
        case PasswordWrite::Written:
            if (text2) text2->setProperty(kEditedProperty, false);
            prompts.ShowMessage(kChangeSucceeded, kSuccessTitle);
            // The message is modal but the window may have gone meanwhile.
            if (text1) text1->setText(kAfterChange);
            if (text2) text2->setText(kAfterChange);
            return;
        case PasswordWrite::Failed:
            prompts.ShowMessage(
                problem.isEmpty() ? kChangeFailed : kChangeFailed + QLatin1Char('\n') + problem,
                kFailureTitle);
            return;
    }
}

bool PasswordFrame::PasswordsStorable(const QStringList& passwords, Prompter& prompts,
                                      const QStringList& labels) {
    for (const QString& password : passwords) {
        if (password.size() > kMaxPasswordChars) {
            prompts.ShowMessage(kTooManyCharacters, kErrorTitle);
            return false;
        }
    }
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        const QString refusal = SettingsFile::UnwritableCharacterMessage(
            i < labels.size() ? labels[i] : QStringLiteral("密码"), passwords[i]);
        if (!refusal.isEmpty()) {
            prompts.ShowMessage(refusal, kErrorTitle);
            return false;
        }
    }
    for (const QString& password : passwords) {
        if (!StoredFormFits(password)) {
            prompts.ShowMessage(StoredFormTooLongMessage(), kErrorTitle);
            return false;
        }
    }
    return true;
}

QString PasswordFrame::StoredFormTooLongMessage() {
    return QStringLiteral("密码中的汉字过多，保存后将无法登录，请修改！");
}
