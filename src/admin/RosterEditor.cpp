#include "RosterEditor.h"

#include <QLineEdit>
#include <QPushButton>

#include "PasswordCodec.h"
#include "PasswordFrame.h"
#include "Prompter.h"
#include "SettingsFile.h"

namespace {
const QString kSaveQuestion = QStringLiteral("是否确定保存修改后的营业员内容？");
const QString kSaveTitle = QStringLiteral("修改");
const QString kErrorTitle = QStringLiteral("错误");
const QString kFailureTitle = QStringLiteral("失败");

QString SlotName(int slot) { return QStringLiteral("第%1位收银员的名字").arg(slot); }
QString SlotPassword(int slot) { return QStringLiteral("第%1位收银员的密码").arg(slot); }
}  // namespace

RosterEditor::RosterEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                           Prompter& prompts)
    : settings_(settings), prompts_(prompts) {
    save_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command3")));
    for (int slot = 1; slot <= kSlots; ++slot) {
        names_[slot - 1] = qobject_cast<QLineEdit*>(controls.value(NameBoxName(slot)));
        passwords_[slot - 1] = qobject_cast<QLineEdit*>(controls.value(PasswordBoxName(slot)));
        // The grid's header names the column, the row is the slot.
        names_[slot - 1]->setAccessibleName(QStringLiteral("收银员%1姓名").arg(slot));
        passwords_[slot - 1]->setAccessibleName(QStringLiteral("收银员%1密码").arg(slot));
    }
    for (int i = 0; i < kSlots; ++i) {
        for (QLineEdit* box : {names_[i], passwords_[i]})
            QObject::connect(box, &QLineEdit::textChanged, save_,
                             [this] { save_->setEnabled(true); });
    }
    QObject::connect(save_, &QPushButton::clicked, save_, [this] { SaveRosterEditor(); });
}

QString RosterEditor::NameBoxName(int slot) { return QStringLiteral("Text%1(1)").arg(slot + 2); }

QString RosterEditor::PasswordBoxName(int slot) {
    return QStringLiteral("Text%1(2)").arg(slot + 2);
}

// Every slot is loaded whatever it holds: a slot without a name still shows its password.
void RosterEditor::LoadRosterEditor() {
    for (int slot = 1; slot <= kSlots; ++slot) {
        names_[slot - 1]->setText(settings_.ReadSetting(
            SettingsKeys::kCashier, SettingsKeys::Name(slot), SettingsKeys::kNameBuffer));
        passwords_[slot - 1]->setText(DecodePassword(settings_.ReadSetting(
            SettingsKeys::kCashier, SettingsKeys::Psw(slot), SettingsKeys::kPswBuffer)));
    }
}

// All ten values on every save, name before password, slot by slot, applied to the file
// in one rewrite under one lock. A value the file cannot hold is left out while the others
// are saved; whatever was not saved is told in one message.
void RosterEditor::SaveRosterEditor() {
    QStringList passwords;
    QStringList labels;
    for (const QLineEdit* box : passwords_) passwords << box->text();
    for (int slot = 1; slot <= kSlots; ++slot) labels << SlotPassword(slot);
    if (!PasswordFrame::PasswordsStorable(passwords, prompts_, labels)) return;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString refusal =
            SettingsFile::UnwritableCharacterMessage(SlotName(slot), names_[slot - 1]->text());
        if (!refusal.isEmpty()) {
            prompts_.ShowMessage(refusal, kErrorTitle);
            return;
        }
    }
    if (!prompts_.AskYesNo(kSaveQuestion, kSaveTitle)) return;
    QList<SettingsWrite> writes;
    QStringList names;
    for (int slot = 1; slot <= kSlots; ++slot) {
        writes.append({SettingsKeys::kCashier, SettingsKeys::Name(slot), names_[slot - 1]->text()});
        writes.append(
            {SettingsKeys::kCashier, SettingsKeys::Psw(slot), EncodePassword(passwords[slot - 1])});
        names << SlotName(slot) << SlotPassword(slot);
    }
    const QString notSaved = SettingsFile::NotSavedMessage(settings_.WriteSettings(writes),
                                                           QStringLiteral("收银员内容"), names);
    if (!notSaved.isEmpty()) prompts_.ShowMessage(notSaved, kFailureTitle);
}
