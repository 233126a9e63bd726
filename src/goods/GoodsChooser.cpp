// The list is rebuilt from the catalogue's own search at every change of the search text;
// the catalogue is small (a hall's few hundred items), so no index is kept here.

#include "GoodsChooser.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <vector>

#include "Goods.h"
#include "GoodsLinesList.h"
#include "GoodsTexts.h"
#include "WindowTable.h"

namespace {

// clang-format off
const std::array<ControlSpec, 10> kControls{{
    {"Frame11", ControlKind::Frame, QStringLiteral("选商品"), 0, 0, 4455, 3975, nullptr},
    {"Label41", ControlKind::AutoLabel, QStringLiteral("搜    索："), 240, 300, 900, 180, "Frame11"},
    {"Text11", ControlKind::LineEdit, QString(), 1200, 240, 3015, 315, "Frame11"},
    {"Label42", ControlKind::AutoLabel, QStringLiteral("条    码："), 240, 675, 900, 180, "Frame11"},
    {"Text12", ControlKind::LineEdit, QString(), 1200, 615, 3015, 315, "Frame11"},
    {"List11", ControlKind::List, QString(), 120, 1035, 4215, 2340, "Frame11"},
    {"Label43", ControlKind::AutoLabel, QStringLiteral("数    量："), 240, 3525, 900, 180, "Frame11"},
    {"Text13", ControlKind::LineEdit, QStringLiteral("1"), 1200, 3465, 855, 315, "Frame11"},
    {"Label53", ControlKind::AutoLabel, QString(), 2115, 3525, 630, 180, "Frame11"},
    {"Command11", ControlKind::Button, QStringLiteral("加入(&A)"), 2880, 3450, 1335, 375, "Frame11"},
}};
// clang-format on

const QStringList kColumns{QStringLiteral("商品"), QStringLiteral("类别"), QStringLiteral("单价"),
                           QStringLiteral("库存")};

// Right alignment is for the price and stock columns, so that their digits line up.
QTableWidgetItem* Cell(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

GoodsChooser::GoodsChooser(QWidget* window, double x, double y, Goods& goods, QLabel* status)
    : QObject(window), goods_(goods), status_(status) {
    // The shared table stays constant; a copy is shifted. Only row 0, Frame11, stands in the
    // window itself, while the other rows name it as their parent and are placed inside it, so
    // moving that row moves the whole block.
    std::vector<ControlSpec> rows(kControls.begin(), kControls.end());
    rows[0].X += x;
    rows[0].Y += y;
    const QHash<QString, QWidget*> controls = BuildControls(window, rows);
    // Each cast gives null if a name here or its kind in kControls no longer matches, and the
    // lines below use the pointers unchecked. Change the table and these lookups together.
    search_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text11")));
    code_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text12")));
    list_ = qobject_cast<QTableWidget*>(controls.value(QStringLiteral("List11")));
    quantity_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text13")));
    add_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command11")));
    unit_ = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label53")));

    search_->setMaxLength(40);
    code_->setMaxLength(64);
    // Four characters are just enough for 9999, the largest quantity; Quantity() still checks the
    // value.
    quantity_->setMaxLength(4);
    search_->setPlaceholderText(QStringLiteral("名称或拼音首字母"));
    code_->setPlaceholderText(QStringLiteral("扫码枪扫入或手工输入后按回车"));
    list_->setAccessibleName(QStringLiteral("商品目录"));
    SetCompactRows(list_);
    list_->setColumnCount(int(kColumns.size()));
    list_->setHorizontalHeaderLabels(kColumns);
    // The name column takes whatever width the three others, sized to their contents, leave over.
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < list_->columnCount(); ++c)
        list_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setStretchLastSection(false);

    // Enter presses nothing but what the field itself does with it.
    add_->setAutoDefault(false);
    add_->setDefault(false);
    connect(search_, &QLineEdit::textChanged, this, &GoodsChooser::search);
    connect(search_, &QLineEdit::returnPressed, this, &GoodsChooser::addSelected);
    connect(quantity_, &QLineEdit::returnPressed, this, &GoodsChooser::addSelected);
    connect(code_, &QLineEdit::returnPressed, this, &GoodsChooser::addByCode);
    connect(add_, &QPushButton::clicked, this, &GoodsChooser::addSelected);
    connect(list_, &QTableWidget::cellDoubleClicked, this, &GoodsChooser::addSelected);
    // The unit of the item chosen stands after the quantity.
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 while nothing is selected, and a cell not yet filled has no item; both
        // cases empty the unit label.
        QTableWidgetItem* name = row >= 0 ? list_->item(row, 0) : nullptr;
        SetLabelText(unit_, name ? name->data(Qt::UserRole + 1).toString() : QString());
    });
    // The arrows in the search move through the list without leaving the typing; Enter on
    // the list adds the row chosen.
    search_->installEventFilter(this);
    list_->installEventFilter(this);
    // The first fill comes after the connections, so that selecting its first row already sets the
    // unit label.
    search();
}

// The window continues its tab order from this button.
QWidget* GoodsChooser::Last() const { return add_; }

void GoodsChooser::Refresh() { search(); }

// Rebuilds all rows and keeps the selection by item number, not by row: if the item chosen in row
// 3 comes out in row 0 of the new result, row 0 is selected. When that item is no longer found,
// the first row is selected, so Enter in the search has something to add whenever the list isn't
// empty.
void GoodsChooser::search() {
    const int current = list_->currentRow();
    const qint64 kept =
        current >= 0 ? list_->item(current, 0)->data(Qt::UserRole).toLongLong() : -1;
    const QList<GoodsItem> found = goods_.Catalogue().Search(search_->text());
    // Dropping all rows first also drops the current cell. Without that, going from row 0 to a
    // different item in row 0 would be no change of cell, currentCellChanged would stay silent and
    // the unit label would keep the old item's unit.
    list_->setRowCount(0);
    list_->setRowCount(int(found.size()));
    int select = found.isEmpty() ? -1 : 0;
    for (int r = 0; r < found.size(); ++r) {
        const GoodsItem& item = found[r];
        QTableWidgetItem* name = Cell(item.Name);
        // The name cell carries the item number and, one role further, the unit. Shown(),
        // addSelected() and the unit label read them from column 0, so they must stay on that
        // cell.
        name->setData(Qt::UserRole, item.Id);
        name->setData(Qt::UserRole + 1, item.Unit);
        list_->setItem(r, 0, name);
        list_->setItem(r, 1, Cell(item.Category));
        list_->setItem(r, 2, Cell(item.Price.Text(), true));
        list_->setItem(r, 3,
                       Cell(item.CountsStock ? QString::number(goods_.Stock(item.Id))
                                             : GoodsTexts::kNotCounted,
                            true));
        if (item.Id == kept) select = r;
    }
    // Selected only after the cells are filled, because the unit label's handler reads the name
    // cell at once.
    if (select >= 0) list_->setCurrentCell(select, 0);
}

QList<qint64> GoodsChooser::Shown() const {
    QList<qint64> ids;
    for (int r = 0; r < list_->rowCount(); ++r)
        ids << list_->item(r, 0)->data(Qt::UserRole).toLongLong();
    return ids;
}

// 0 can stand for a refusal because valid quantities start at 1. Empty text or "12a" fails the
// conversion, "0" falls below the range, and " 12 " is taken as 12. On a refusal the field gets
// the focus with its text selected, so callers must return without moving the focus again.
int GoodsChooser::Quantity() {
    bool ok = false;
    const int quantity = quantity_->text().trimmed().toInt(&ok);
    if (!ok || quantity < 1 || quantity > kMaxQuantity) {
        Tell(GoodsTexts::kBadQuantity.arg(kMaxQuantity), true);
        quantity_->setFocus(Qt::OtherFocusReason);
        quantity_->selectAll();
        return 0;
    }
    return quantity;
}

void GoodsChooser::Tell(const QString& text, bool refused) {
    // Without a status line the beep is left out too.
    if (!status_) return;
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, refused ? QColor(255, 0, 0) : QColor(0, 0, 0));
    status_->setPalette(palette);
    SetLabelText(status_, text);
    if (refused) QApplication::beep();
}

void GoodsChooser::addSelected() {
    const int row = list_->currentRow();
    // search() selects a row whenever it finds something, so this is normally an empty list:
    // either nothing matches the text typed, or the catalogue itself gave no items for an empty
    // search.
    if (row < 0) {
        Tell(search_->text().isEmpty() ? GoodsTexts::kChooseFirst
                                       : GoodsTexts::kNothingFound.arg(search_->text()),
             true);
        return;
    }
    const int quantity = Quantity();
    if (quantity == 0) return;
    // Number and quantity go out as plain values, since the receiver may rebuild this list before
    // the signal returns: GoodsPicker::Add calls Refresh(). Don't use the row or its items after
    // this line. The signal brings back no result, so the quantity returns to 1 whatever the
    // window did with the choice.
    emit Chosen(list_->item(row, 0)->data(Qt::UserRole).toLongLong(), quantity);
    quantity_->setText(QStringLiteral("1"));
    // Ready for the next item: what was typed is replaced by the next typing.
    search_->setFocus(Qt::OtherFocusReason);
    search_->selectAll();
}

void GoodsChooser::addByCode() {
    const QString code = code_->text().trimmed();
    code_->selectAll();  // the next scan replaces this one
    if (code.isEmpty()) return;
    // Looks in the whole catalogue, so the code is found even when the search text hides its item
    // from the list.
    const GoodsItem* item = goods_.Catalogue().FindBarcode(code);
    if (!item) {
        Tell(GoodsTexts::kUnknownCode.arg(code), true);
        return;
    }
    const int quantity = Quantity();
    if (quantity == 0) return;
    emit Chosen(item->Id, quantity);
    quantity_->setText(QStringLiteral("1"));
    // A scanner types wherever the focus is, so it returns here for the next code.
    code_->setFocus(Qt::OtherFocusReason);
    code_->selectAll();
}

// Stops at both ends instead of wrapping: in a list of 5, Down on row 4 gives qBound(0, 5, 4) = 4.
// With no row selected (-1), either arrow lands on row 0. An empty list must leave first, as the
// upper bound would be -1, below the lower one.
void GoodsChooser::moveSelection(int step) {
    if (list_->rowCount() == 0) return;
    const int row = qBound(0, list_->currentRow() + step, list_->rowCount() - 1);
    list_->setCurrentCell(row, 0);
}

// Returning true swallows the key, so neither the watched widget nor the dialog acts on it as
// well. All other events go on to the base class.
bool GoodsChooser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == search_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        moveSelection(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // Key_Return is the main Enter key, Key_Enter the one on the keypad.
    if (watched == list_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        addSelected();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
