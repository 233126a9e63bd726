/*
 * Lays out and fills the four-column list of goods lines. A list is set up once, then its rows are
 * rebuilt from scratch each time lines are shown. Row r is line r of the list passed in, and
 * GoodsPicker::RemoveChosen counts on that to find the line chosen. The row height is set
 * separately, because the chooser's catalogue list uses it with columns of its own.
 */
#include "GoodsLinesList.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

const QStringList kColumns{QStringLiteral("商品"), QStringLiteral("单价"), QStringLiteral("数量"),
                           QStringLiteral("金额")};

QTableWidgetItem* Cell(const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

void SetCompactRows(QTableWidget* list) {
    // A row a line of text high, so that a few lines fit in the frames laid out for them.
    const int height = list->fontMetrics().height() + 6;
    list->verticalHeader()->setMinimumSectionSize(height);
    list->verticalHeader()->setDefaultSectionSize(height);
}

void SetUpGoodsList(QTableWidget* list) {
    SetCompactRows(list);
    list->setColumnCount(int(kColumns.size()));
    list->setHorizontalHeaderLabels(kColumns);
    QHeaderView* header = list->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < list->columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

void ShowGoodsLines(QTableWidget* list, const QList<GoodsLine>& lines) {
    // Read before the rows are cleared, which loses the selection.
    const int kept = list->currentRow();
    list->setRowCount(0);
    list->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const GoodsLine& line = lines[r];
        list->setItem(r, 0, Cell(line.Name, false));
        list->setItem(r, 1, Cell(line.Price.Text(), true));
        list->setItem(r, 2, Cell(QString::number(line.Quantity), true));
        list->setItem(r, 3, Cell(line.Amount().Text(), true));
    }
    // If the last of 3 lines was selected and is taken off, qBound(0, 2, 1) selects row 1; with no
    // earlier selection, -1 becomes row 0.
    if (!lines.isEmpty()) list->setCurrentCell(qBound(0, kept, int(lines.size()) - 1), 0);
}
