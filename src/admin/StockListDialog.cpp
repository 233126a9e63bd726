/*
 * Shows the stock list as a read-only summary of what Goods holds, with the total value below it.
 * Reload does all the work: it takes one set of lines from StockList and derives the rows, the
 * colouring and the total from it, so they agree with each other. It runs once on opening and
 * again on each press of the refresh button; in between the window does not follow changes.
 */
#include "StockListDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "FixedWindow.h"
#include "Goods.h"
#include "Money.h"
#include "StockList.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("库存");

using K = ControlKind;
// clang-format off
const std::array<ControlSpec, 4> kForm23{{
    {"List1", K::List, QString(), 120, 120, 9360, 4560, nullptr},
    {"Label1", K::AutoLabel, QString(), 120, 4860, 6600, 180, nullptr},
    {"Command1", K::Button, QStringLiteral("刷 新"), 6720, 5160, 1335, 495, nullptr},
    {"Command2", K::Button, QStringLiteral("关 闭"), 8145, 5160, 1335, 495, nullptr},
}};
// clang-format on

const QString kTotal = QStringLiteral("库存金额（按进价）：%1 元");
const QString kWithoutCost = QStringLiteral("；%1 个商品未填进价，未计入");

}  // namespace

StockListDialog::StockListDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> c =
        BuildFixedWindow(this, QStringLiteral("Form23"), kCaption, 9600, 5760, kForm23);
    list_ = qobject_cast<QTableWidget*>(c.value("List1"));
    total_ = qobject_cast<QLabel*>(c.value("Label1"));
    list_->setAccessibleName(QStringLiteral("库存"));
    connect(qobject_cast<QPushButton*>(c.value("Command1")), &QPushButton::clicked, this,
            &StockListDialog::Reload);
    connect(qobject_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &QWidget::close);
    Reload();
    list_->setFocus();
}

void StockListDialog::Reload() {
    const QList<StockLine> lines = StockList::Of(*services_.Goods);
    const QStringList header = StockList::Header();
    // clear also removes the header texts, so they are set again on every reload.
    list_->clear();
    list_->setColumnCount(int(header.size()));
    list_->setHorizontalHeaderLabels(header);
    list_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = StockList::Cells(lines[r]);
        for (int col = 0; col < cells.size(); ++col) {
            auto* cell = new QTableWidgetItem(cells[col]);
            // Right-aligns the columns from TextColumns() up to the last but one. With 3 text
            // columns and 8 cells, that is columns 3 to 6, and column 7 keeps the default
            // alignment.
            if (col >= StockList::TextColumns() && col + 1 < cells.size()) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (lines[r].Low()) cell->setForeground(Qt::darkRed);
            list_->setItem(r, col, cell);
        }
    }
    list_->resizeColumnsToContents();
    QString total = kTotal.arg(Money::FromFen(StockList::ValueFen(lines)).FixedText());
    // Items without a cost price are missing from the total, so their number is added to the text,
    // but only when there are some.
    if (const int n = StockList::WithoutCost(lines)) total += kWithoutCost.arg(n);
    SetLabelText(total_, total);
}
