#include "PriceEditor.h"

#include <QLineEdit>
#include <QPushButton>

#include "Prompter.h"
#include "SettingsFile.h"

namespace {
const QString kSaveQuestion = QStringLiteral("是否确定保存修改后的单价？");
const QString kSaveTitle = QStringLiteral("修改");
}  // namespace

PriceEditor::PriceEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                         Prompter& prompts)
    : settings_(settings), prompts_(prompts) {
    save_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command4")));
    for (int table = 1; table <= kTables; ++table) {
        QLineEdit* box = qobject_cast<QLineEdit*>(controls.value(PriceBoxName(table)));
        boxes_[table - 1] = box;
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

// Every box is written exactly as it reads (empty, not a number or too long alike), and a
// failed write is silent: the editor has never tested or reported a price.
void PriceEditor::SavePriceEditor() {
    if (!prompts_.AskYesNo(kSaveQuestion, kSaveTitle)) return;
    for (int table = 1; table <= kTables; ++table)
        settings_.WriteSetting(SettingsKeys::kDanJia, SettingsKeys::DanJia(table),
                               boxes_[table - 1]->text());
}
