/*
 * Asks for the cash float and keeps the answer as an optional sum in fen. The constructor fills
 * the field with the proposed sum, selected so that typing replaces it, and wires the buttons.
 * okClicked reads the text through Money::Read and either stores the sum and accepts, or shows a
 * hint and leaves the window open.
 */
#include "FloatDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ClosingSlips.h"
#include "FixedWindow.h"
#include "Money.h"
#include "WindowTable.h"

namespace {
const QString kTitle = QStringLiteral("接班");
const ControlSpec kControls[] = {
    {"Label1", ControlKind::Label, QStringLiteral("上一班已交班。请点清抽屉，确认本班备用金："),
     120, 120, 5400, 300, nullptr},
    {"Label2", ControlKind::Label, QStringLiteral("备用金（元）："), 120, 600, 1500, 300, nullptr},
    {"Text1", ControlKind::LineEdit, QString(), 1620, 540, 1800, 360, nullptr},
    {"Label3", ControlKind::Label, QString(), 120, 1020, 5400, 300, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("确定"), 2580, 1440, 1335, 420, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("取 消"), 4080, 1440, 1335, 420, nullptr},
};
}  // namespace

FloatDialog::FloatDialog(qint64 proposedFen, QWidget* parent) : QDialog(parent) {
    const auto c = BuildFixedWindow(this, QStringLiteral("Form11"), kTitle, 5640, 2040, kControls);
    amount_ = static_cast<QLineEdit*>(c.value("Text1"));
    amount_->setAccessibleName(QStringLiteral("备用金"));
    amount_->setText(ClosingSlips::Yuan(proposedFen));
    amount_->selectAll();
    auto* ok = static_cast<QPushButton*>(c.value("Command1"));
    connect(ok, &QPushButton::clicked, this, &FloatDialog::okClicked);
    connect(static_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(amount_, &QLineEdit::textChanged, c.value("Label3"),
            [label = static_cast<QLabel*>(c.value("Label3"))] { label->clear(); });
    problem_ = static_cast<QLabel*>(c.value("Label3"));
}

void FloatDialog::okClicked() {
    const Money::Reading r = Money::Read(amount_->text());
    // Blank text is refused on its own, whatever Money::Read makes of it. A rounded reading is
    // refused too, so the sum stored is the one typed. Zero passes.
    if (amount_->text().trimmed().isEmpty() || !r.Whole || !r.InRange || r.Rounded || r.Fen < 0) {
        problem_->setText(QStringLiteral("请输入金额，如 200 或 85.50。"));
        amount_->setFocus();
        return;
    }
    // Set before accept() and nowhere else, so a cancelled window leaves Confirmed() empty.
    confirmed_ = r.Fen;
    accept();
}
