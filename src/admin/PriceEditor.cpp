#include "PriceEditor.h"

#include <QLineEdit>
#include <QPushButton>

#include "Prompter.h"
#include "SettingsFile.h"

namespace {
const QString kSaveQuestion = QStringLiteral("是否确定保存修改后的单价？");
const QString kSaveTitle = QStringLiteral("修改");
const QString kErrorTitle = QStringLiteral("错误");
const QString kFailureTitle = QStringLiteral("失败");

QString TablePrice(int table) { return QStringLiteral("%1号桌的单价").arg(table); }
}  // namespace

PriceEditor::PriceEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                         Prompter& prompts)
    : settings_(settings), prompts_(prompts) {
    save_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command4")));
    for (int table = 1; table <= kTables; ++table) {
        QLineEdit* box = qobject_cast<QLineEdit*>(controls.value(PriceBoxName(table)));
        boxes_[table - 1] = box;
        box->setAccessibleName(QStringLiteral("%1号桌单价").arg(table));
        QObject::connect(box, &QLineEdit::textChanged, save_, [this] { save_->setEnabled(true); });
    }
    QObject::connect(save_, &QPushButton::clicked, save_, [this] { SavePriceEditor(); });
}

QString PriceEditor::PriceBoxName(int table) { return QStringLiteral("Text8(%1)").arg(table - 1); }

void PriceEditor::LoadPriceEditor() {
    for (int table = 1; table <= kTables; ++table)
        boxes_[table - 1]->setText(settings_.ReadSetting(
            SettingsKeys::kDanJia, SettingsKeys::DanJia(table), SettingsKeys::kPriceBuffer));
}

// Every box is written exactly as it reads (empty, not a number or too long alike), all in
// one rewrite of the file; the editor has never tested a price. Only what the file cannot
// hold is refused: a character code page 936 cannot write before the question, a line break
// after it, with every other price saved. Whatever was not saved is told in one message.
void PriceEditor::SavePriceEditor() {
    for (int table = 1; table <= kTables; ++table) {
        const QString refusal =
            SettingsFile::UnwritableCharacterMessage(TablePrice(table), boxes_[table - 1]->text());
        if (!refusal.isEmpty()) {
            prompts_.ShowMessage(refusal, kErrorTitle);
            return;
        }
    }
    if (!prompts_.AskYesNo(kSaveQuestion, kSaveTitle)) return;
    QList<SettingsWrite> writes;
    QStringList names;
    for (int table = 1; table <= kTables; ++table) {
        writes.append(
            {SettingsKeys::kDanJia, SettingsKeys::DanJia(table), boxes_[table - 1]->text()});
        names << TablePrice(table);
    }
    const QString notSaved = SettingsFile::NotSavedMessage(settings_.WriteSettings(writes),
                                                           QStringLiteral("单价"), names);
    if (!notSaved.isEmpty()) prompts_.ShowMessage(notSaved, kFailureTitle);
}
