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
}  // namespace

RosterEditor::RosterEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                           Prompter& prompts)
    : settings_(settings), prompts_(prompts) {
    save_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command3")));
    for (int slot = 1; slot <= kSlots; ++slot) {
        names_[slot - 1] = qobject_cast<QLineEdit*>(controls.value(NameBoxName(slot)));
        passwords_[slot - 1] = qobject_cast<QLineEdit*>(controls.value(PasswordBoxName(slot)));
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

// All ten values on every save, name before password, slot by slot; a failed write neither
// stops the later ones nor is reported, as the hall's roster has always been saved.
void RosterEditor::SaveRosterEditor() {
    QStringList passwords;
    for (const QLineEdit* box : passwords_) passwords << box->text();
    if (!PasswordFrame::PasswordsStorable(passwords, prompts_)) return;
    if (!prompts_.AskYesNo(kSaveQuestion, kSaveTitle)) return;
    for (int slot = 1; slot <= kSlots; ++slot) {
        settings_.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(slot),
                               names_[slot - 1]->text());
        settings_.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(slot),
                               EncodePassword(passwords[slot - 1]));
    }
}
