#include "CashierPasswordDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "AppIcon.h"
#include "Fonts.h"
#include "LoginStatus.h"
#include "PasswordCodec.h"
#include "Prompter.h"
#include "SettingsFile.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("修改收银员登录密码");
const QString kVerify = QStringLiteral("验证");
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
constexpr int kCashierSlots = 5;

constexpr double kClientW = 3960, kClientH = 1695;

// Table order is the focus order: Text1, Text2, Command2, Command1.
const ControlSpec kForm5[] = {
    {"Frame1", ControlKind::Frame, QStringLiteral("修改登录密码"), 120, 120, 3735, 1455, nullptr},
    {"Label1", ControlKind::AutoLabel, QStringLiteral("目前的密码："), 120, 360, 1080, 180,
     "Frame1"},
    {"Label2", ControlKind::AutoLabel, QStringLiteral("新密码："), 120, 960, 720, 180, "Frame1"},
    {"Text1", ControlKind::PasswordEdit, QString(), 1200, 240, 1335, 375, "Frame1"},
    {"Text2", ControlKind::PasswordEdit, QString(), 1200, 840, 1335, 375, "Frame1"},
    {"Command2", ControlKind::Button, QStringLiteral("修改"), 2640, 840, 975, 375, "Frame1"},
    {"Command1", ControlKind::Button, kVerify, 2640, 240, 975, 375, "Frame1"},
};

template <class W>
W* Child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

CashierPasswordDialog::CashierPasswordDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> controls =
        BuildPasswordWindow(this, QStringLiteral("Form5"), kCaption, kClientW, kClientH, kForm5);
    auto* command1 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1")));
    auto* command2 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2")));

    connect(command1, &QPushButton::clicked, this, [this] {
        VerifyInFrame(
            this, [this](const QString& stored) { return matchesCashier(stored); },
            *services_.Prompts);
    });
    connect(command2, &QPushButton::clicked, this, [this] {
        ChangeInFrame(
            this, [this](const QString& stored) { return storeForCashier(stored); },
            *services_.Prompts);
    });
    // The dialog belongs to the login of the cashier who opened it.
    connect(services_.Login, &LoginStatus::Changed, this,
            [this](LoginState previous, LoginState current) {
                if (previous == LoginState::Cashier && current != LoginState::Cashier) close();
            });

    controls.value(QStringLiteral("Text1"))->setFocus();
}

QHash<QString, QWidget*> CashierPasswordDialog::BuildPasswordWindow(
    QDialog* window, const QString& name, const QString& caption, double w, double h,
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
    return built;
}

void CashierPasswordDialog::VerifyInFrame(QWidget* window,
                                          const std::function<bool(const QString&)>& matches,
                                          Prompter& prompts) {
    auto* command1 = Child<QPushButton>(window, "Command1");
    if (command1->text() != kVerify) return;
    const QString entry = Child<QLineEdit>(window, "Text1")->text();
    if (entry.size() <= kMaxEncodableChars && matches(EncodePassword(entry))) {
        command1->setText(kVerified);
        Child<QPushButton>(window, "Command2")->setEnabled(true);
        prompts.ShowMessage(kVerifySucceeded, kSuccessTitle);
    } else {
        prompts.ShowMessage(kVerifyFailed, kFailureTitle);
    }
}

void CashierPasswordDialog::ChangeInFrame(QWidget* window,
                                          const std::function<PasswordWrite(const QString&)>& write,
                                          Prompter& prompts) {
    QPointer<QLineEdit> text1 = Child<QLineEdit>(window, "Text1");
    QPointer<QLineEdit> text2 = Child<QLineEdit>(window, "Text2");
    const QString password = text2->text();
    if (!PasswordsStorable({password}, prompts)) return;
    switch (write(EncodePassword(password))) {
        case PasswordWrite::NoSlot:
            return;
        case PasswordWrite::Written:
            prompts.ShowMessage(kChangeSucceeded, kSuccessTitle);
            // The message is modal but the window may have gone meanwhile.
            if (text1) text1->setText(kAfterChange);
            if (text2) text2->setText(kAfterChange);
            return;
        case PasswordWrite::Failed:
            prompts.ShowMessage(kChangeFailed, kFailureTitle);
            return;
    }
}

bool CashierPasswordDialog::PasswordsStorable(const QStringList& passwords, Prompter& prompts) {
    for (const QString& password : passwords) {
        if (password.size() > kMaxPasswordChars) {
            prompts.ShowMessage(kTooManyCharacters, kErrorTitle);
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

// A function rather than a constant, so that other modules' constants may be built from it.
QString CashierPasswordDialog::StoredFormTooLongMessage() {
    return QStringLiteral("密码中的汉字过多，保存后将无法登录，请修改！");
}

void CashierPasswordDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// The first slot holding the entry whose name is the cashier's; a slot's name is read only
// when its password matches, and the file afresh on every click.
bool CashierPasswordDialog::matchesCashier(const QString& stored) const {
    const QString name = services_.Login->CashierName();
    for (int slot = 1; slot <= kCashierSlots; ++slot) {
        if (services_.Settings->ReadSetting(SettingsKeys::kCashier, SettingsKeys::Psw(slot),
                                            SettingsKeys::kPswBuffer) != stored)
            continue;
        if (services_.Settings->ReadSetting(SettingsKeys::kCashier, SettingsKeys::Name(slot),
                                            SettingsKeys::kNameBuffer) == name)
            return true;
    }
    return false;
}

// The lowest slot carrying the cashier's name, whichever slot the verification matched.
CashierPasswordDialog::PasswordWrite CashierPasswordDialog::storeForCashier(const QString& stored) {
    const QString name = services_.Login->CashierName();
    for (int slot = 1; slot <= kCashierSlots; ++slot) {
        if (services_.Settings->ReadSetting(SettingsKeys::kCashier, SettingsKeys::Name(slot),
                                            SettingsKeys::kNameBuffer) != name)
            continue;
        return services_.Settings->WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(slot),
                                                stored)
                   ? PasswordWrite::Written
                   : PasswordWrite::Failed;
    }
    return PasswordWrite::NoSlot;
}
