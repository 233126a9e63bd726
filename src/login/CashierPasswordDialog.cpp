/*
 * Builds the window in which a cashier changes the password, and supplies the two steps that
 * depend on the cashier. PasswordFrame lays out the table of controls, encodes what is typed and
 * shows the messages. Its verify handler calls back into matchesCashier and its change handler
 * into storeForCashier, so both see passwords only in stored form. Command2 starts disabled and is
 * enabled by a successful verification, which is why storeForCashier does not check the old
 * password again. Both callbacks take the cashier's name from LoginStatus, and the window closes
 * when that login ends.
 */
#include "CashierPasswordDialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include "DialogKeys.h"
#include "LoginStatus.h"
#include "PasswordFrame.h"
#include "SettingsFile.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("修改收银员登录密码");
// Slots are numbered from 1. The login loop in LoginHandlers.cpp has its own constant of the same
// value: with fewer slots here, a cashier in a higher one could log in but never pass the
// verification.
constexpr int kCashierSlots = 5;

// Client area in twips, like the table below. Frame1 ends at 120 + 3735 = 3855 across and 120 +
// 1455 = 1575 down, which leaves margins of 105 and 120.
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
    {"Command1", ControlKind::Button, PasswordFrame::VerifyText(), 2640, 240, 975, 375, "Frame1"},
};

}  // namespace

CashierPasswordDialog::CashierPasswordDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> controls = PasswordFrame::BuildPasswordWindow(
        this, QStringLiteral("Form5"), kCaption, kClientW, kClientH, kForm5);
    auto* command1 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1")));
    auto* command2 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2")));

    connect(command1, &QPushButton::clicked, this, [this] {
        PasswordFrame::VerifyInFrame(
            this, [this](const QString& stored) { return matchesCashier(stored); },
            *services_.Prompts);
    });
    connect(command2, &QPushButton::clicked, this, [this] {
        PasswordFrame::ChangeInFrame(
            this,
            [this](const QString& stored, QString* problem) {
                return storeForCashier(stored, problem);
            },
            *services_.Prompts);
    });
    // The dialog belongs to the login of the cashier who opened it.
    connect(services_.Login, &LoginStatus::Changed, this,
            [this](LoginState previous, LoginState current) {
                if (previous == LoginState::Cashier && current != LoginState::Cashier) close();
            });

    controls.value(QStringLiteral("Text1"))->setFocus();
}

void CashierPasswordDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler rejects the dialog on Escape, so the key has to be dropped before the
    // call to the base class.
    if (event->key() == Qt::Key_Escape) return;
    if (PressFocusedButton(this, event)) return;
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
        // Two cashiers may share a password. If slots 1 and 3 store the same one and the cashier
        // is in slot 3, slot 1 fails here and the loop goes on.
        if (services_.Settings->ReadSetting(SettingsKeys::kCashier, SettingsKeys::Name(slot),
                                            SettingsKeys::kNameBuffer) == name)
            return true;
    }
    return false;
}

// The lowest slot carrying the cashier's name, whichever slot the verification matched.
PasswordFrame::PasswordWrite CashierPasswordDialog::storeForCashier(const QString& stored,
                                                                    QString* problem) {
    const QString name = services_.Login->CashierName();
    for (int slot = 1; slot <= kCashierSlots; ++slot) {
        if (services_.Settings->ReadSetting(SettingsKeys::kCashier, SettingsKeys::Name(slot),
                                            SettingsKeys::kNameBuffer) != name)
            continue;
        // Writes the password entry alone; the slot's name stays as it is.
        const SettingsWriteResult result = services_.Settings->WriteSettings(
            {{SettingsKeys::kCashier, SettingsKeys::Psw(slot), stored}});
        *problem = result.Problem;
        return result.Ok() ? PasswordFrame::PasswordWrite::Written
                           : PasswordFrame::PasswordWrite::Failed;
    }
    // ChangeInFrame shows no message for NoSlot and leaves both fields as typed.
    return PasswordFrame::PasswordWrite::NoSlot;
}
