// The booked stock shown is the one the window read; the difference recorded is reckoned
// by the service against the stock when the line is made, so a sale between opening the
// window and saving is not counted twice.

#include "StockCountDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <array>

#include "Clock.h"
#include "DialogKeys.h"
#include "FixedWindow.h"
#include "Goods.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

// The window title, also used as the table's accessible name and as the title of each message that
// SaveCount shows.
const QString kCaption = QStringLiteral("盘点");

using K = ControlKind;
// clang-format off
const std::array<ControlSpec, 5> kForm22{{
    {"Label1", K::AutoLabel, QStringLiteral("在“实点”一栏填写点到的数量（双击或直接输入）；只保存填写了的商品。"), 120, 120, 7920, 180, nullptr},
    {"List1", K::List, QString(), 120, 360, 8160, 4320, nullptr},
    {"Label2", K::AutoLabel, QString(), 120, 4860, 5400, 180, nullptr},
    {"Command1", K::Button, QStringLiteral("保存盘点"), 5520, 5160, 1335, 495, nullptr},
    {"Command2", K::Button, QStringLiteral("关 闭"), 6945, 5160, 1335, 495, nullptr},
}};
// clang-format on

const QStringList kColumns{QStringLiteral("编号"), QStringLiteral("商品"), QStringLiteral("单位"),
                           QStringLiteral("账面"), QStringLiteral("实点"), QStringLiteral("差异")};
const QString kCounted = QStringLiteral("实点");
const QString kRowRefused = QStringLiteral("“%1”的实点：%2");
const QString kNothingTyped = QStringLiteral("没有填写实点，没有保存任何盘点。");
const QString kSaved = QStringLiteral("盘点已保存：%1 个商品，差异合计 %2。");
const QString kPartly = QStringLiteral("盘点只保存了 %1 个商品；“%2”及以后的没有保存：%3");
const QString kTyped = QStringLiteral("已填写 %1 个商品，差异合计 %2。");
const QString kNoStock = QStringLiteral("没有管库存的商品。");

// Puts a plus only before a gain: 3 gives “+3”, 0 gives “0”, -3 gives “-3”. showTotals reads these
// texts back, so they must stay in a form that toLongLong accepts.
QString Signed(qint64 n) { return n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n); }

}  // namespace

// The widgets are looked up by the names in kForm22, so a name changed in one place only would
// give a null pointer here. cellChanged is connected before the first Reload, which therefore has
// to hold loading_ while it fills the rows.
StockCountDialog::StockCountDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> c =
        BuildFixedWindow(this, QStringLiteral("Form22"), kCaption, 8400, 5760, kForm22);
    list_ = qobject_cast<QTableWidget*>(c.value("List1"));
    totals_ = qobject_cast<QLabel*>(c.value("Label2"));
    list_->setColumnCount(int(kColumns.size()));
    list_->setHorizontalHeaderLabels(kColumns);
    list_->setAccessibleName(QStringLiteral("盘点"));
    // Only the counted column takes typing; the arrows and Enter move between its cells.
    list_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(list_, &QTableWidget::cellChanged, this, &StockCountDialog::cellChanged);
    connect(qobject_cast<QPushButton*>(c.value("Command1")), &QPushButton::clicked, this,
            &StockCountDialog::SaveCount);
    connect(qobject_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &QWidget::close);
    Reload();
    if (list_->rowCount() > 0) list_->setCurrentCell(0, kCountedColumn);
    list_->setFocus();
}

// Makes one row per item whose CountsStock is set, with the stock as Goods gives it now. loading_
// stays true during the fill because setItem raises cellChanged: when column 4 of a row is set,
// column 5 has no item yet, and the handler would go through a null pointer.
void StockCountDialog::Reload() {
    loading_ = true;
    list_->setRowCount(0);
    const GoodsCatalogue& catalogue = services_.Goods->Catalogue();
    for (const GoodsItem& item : catalogue.Items()) {
        if (!item.CountsStock) continue;
        const int row = list_->rowCount();
        list_->insertRow(row);
        const QStringList cells{QString::number(item.Id),
                                item.Name,
                                item.Unit,
                                QString::number(services_.Goods->Stock(item.Id)),
                                QString(),
                                QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* cell = new QTableWidgetItem(cells[col]);
            cell->setData(Qt::UserRole, item.Id);
            if (col != kCountedColumn) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            if (col >= 3) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(row, col, cell);
        }
    }
    list_->resizeColumnsToContents();
    list_->horizontalHeader()->setMinimumSectionSize(TwipsToPixels(900));
    loading_ = false;
    showTotals();
}

// The setText runs cellChanged as typing does, so difference and totals are up to date on return.
// True says only that the row was found, not that the text can be read as a count; an id without a
// row changes nothing.
bool StockCountDialog::SetCounted(qint64 itemId, const QString& text) {
    for (int r = 0; r < list_->rowCount(); ++r) {
        if (list_->item(r, 0)->data(Qt::UserRole).toLongLong() == itemId) {
            list_->item(r, kCountedColumn)->setText(text);
            return true;
        }
    }
    return false;
}

// Works out column 5 from the typed text and the booked stock shown in the row. With 12 booked,
// “15” gives “+3” and “9” gives “-3”; blank text empties the cell, and text that ReadCount refuses
// gives “？”, its reason being told only on saving.
void StockCountDialog::cellChanged(int row, int column) {
    if (loading_ || column != kCountedColumn) return;
    QString ignored;
    const QString text = list_->item(row, kCountedColumn)->text();
    const auto counted = GoodsCatalogue::ReadCount(text, kCounted, &ignored);
    const qint64 booked = list_->item(row, 3)->text().toLongLong();
    loading_ = true;
    list_->item(row, kDifferenceColumn)
        ->setText(text.trimmed().isEmpty() ? QString()
                  : counted                ? Signed(*counted - booked)
                                           : QStringLiteral("？"));
    loading_ = false;
    showTotals();
}

// Sums the texts of column 5, so cellChanged must have filled it first. A “？” counts as a typed
// row but adds 0, which is what toLongLong gives for text that is no number: “+3”, “-1” and “？”
// make 3 items and a total of “+2”.
void StockCountDialog::showTotals() {
    if (list_->rowCount() == 0) {
        SetLabelText(totals_, kNoStock);
        return;
    }
    int typed = 0;
    qint64 difference = 0;
    for (int r = 0; r < list_->rowCount(); ++r) {
        const QString d = list_->item(r, kDifferenceColumn)->text();
        if (d.isEmpty()) continue;
        ++typed;
        difference += d.toLongLong();
    }
    SetLabelText(totals_, kTyped.arg(typed).arg(Signed(difference)));
}

bool StockCountDialog::SaveCount() {
    Prompter& prompts = *services_.Prompts;
    struct Count {
        qint64 Item;
        QString Name;
        qint64 Counted;
    };
    QList<Count> counts;
    // Nothing is written until every filled row has been read, so one unreadable count leaves the
    // stock untouched. Blank rows are skipped, which keeps “not counted” apart from a count of 0.
    for (int r = 0; r < list_->rowCount(); ++r) {
        const QString text = list_->item(r, kCountedColumn)->text();
        if (text.trimmed().isEmpty()) continue;
        QString error;
        const auto counted = GoodsCatalogue::ReadCount(text, kCounted, &error);
        const QString name = list_->item(r, 1)->text();
        if (!counted) {
            prompts.ShowMessage(kRowRefused.arg(name, error), kCaption);
            list_->setCurrentCell(r, kCountedColumn);
            return false;
        }
        counts.append({list_->item(r, 0)->data(Qt::UserRole).toLongLong(), name, *counted});
    }
    if (counts.isEmpty()) {
        prompts.ShowMessage(kNothingTyped, kCaption);
        return false;
    }
    qint64 difference = 0;
    QSet<qint64> saved;
    for (const Count& c : counts) {
        // Read again just before each write, so the sum follows sales made while the window was
        // open. If the screen shows 12, two are sold and 10 is typed, column 5 says “-2” but 0 is
        // added here.
        const qint64 before = services_.Goods->Stock(c.Item);
        QString error;
        // A failure ends the loop, but the items before it stay saved; refresh gets exactly their
        // ids.
        if (!services_.Goods->StockTake(c.Item, c.Counted, services_.Time->Now(), &error)) {
            // What was typed for the rows not saved stays, to be saved again.
            refresh(saved);
            prompts.ShowMessage(kPartly.arg(saved.size()).arg(c.Name, error), kCaption);
            return false;
        }
        difference += c.Counted - before;
        saved.insert(c.Item);
    }
    refresh(saved);
    prompts.ShowMessage(kSaved.arg(saved.size()).arg(Signed(difference)), kCaption);
    return true;
}

// The booked stock is renewed in every row, so each difference has to be worked out again: with 15
// typed, a change from 12 to 10 booked turns “+3” into “+5”. The texts are set under loading_; the
// flag must be down again before cellChanged is called by hand, or it would return at once.
void StockCountDialog::refresh(const QSet<qint64>& saved) {
    for (int r = 0; r < list_->rowCount(); ++r) {
        const qint64 id = list_->item(r, 0)->data(Qt::UserRole).toLongLong();
        loading_ = true;
        list_->item(r, 3)->setText(QString::number(services_.Goods->Stock(id)));
        if (saved.contains(id)) list_->item(r, kCountedColumn)->setText(QString());
        loading_ = false;
        cellChanged(r, kCountedColumn);
    }
    showTotals();
}

// QDialog sees a key only when PressFocusedButton returns false; its own handling gives Enter to
// the default button and closes the window on Escape.
void StockCountDialog::keyPressEvent(QKeyEvent* event) {
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
