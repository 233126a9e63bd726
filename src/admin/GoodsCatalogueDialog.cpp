// The dialog edits a copy of the service's catalogue and hands the whole copy back to be
// saved: the service keeps it only once the file is written, so what the list shows after
// a failed save is still what the file holds.

#include "GoodsCatalogueDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "DialogKeys.h"
#include "FixedWindow.h"
#include "Goods.h"
#include "LoginStatus.h"
#include "Prompter.h"
#include "StockCountDialog.h"
#include "StockDeliveryDialog.h"
#include "StockList.h"
#include "StockListDialog.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("商品管理");
// In the same units as the table below: List1 starts at 120 and is 9960 wide, so it ends at 10080
// and leaves a margin of 120 on the right. A wider control needs a wider window.
constexpr double kClientW = 10200, kClientH = 6960;

using K = ControlKind;
// clang-format off
const std::array<ControlSpec, 30> kForm20{{
    {"Label1", K::AutoLabel, QStringLiteral("商品（选中一行即可修改）："), 120, 120, 2700, 180, nullptr},
    {"List1", K::List, QString(), 120, 360, 9960, 2880, nullptr},
    {"Frame1", K::Frame, QStringLiteral("商品资料"), 120, 3360, 9960, 2280, nullptr},
    {"Label2", K::AutoLabel, QStringLiteral("名称："), 240, 420, 540, 180, "Frame1"},
    {"Text1", K::LineEdit, QString(), 960, 360, 2640, 315, "Frame1"},
    {"Label3", K::AutoLabel, QStringLiteral("类别："), 3840, 420, 540, 180, "Frame1"},
    {"Combo1", K::ComboBox, QString(), 4440, 360, 1800, 315, "Frame1"},
    {"Label4", K::AutoLabel, QStringLiteral("单位："), 6480, 420, 540, 180, "Frame1"},
    {"Text2", K::LineEdit, QString(), 7080, 360, 1200, 315, "Frame1"},
    {"Label5", K::AutoLabel, QStringLiteral("售价："), 240, 900, 540, 180, "Frame1"},
    {"Text3", K::LineEdit, QString(), 960, 840, 1200, 315, "Frame1"},
    {"Label6", K::AutoLabel, QStringLiteral("进价："), 2400, 900, 540, 180, "Frame1"},
    {"Text4", K::LineEdit, QString(), 3000, 840, 1200, 315, "Frame1"},
    {"Label7", K::AutoLabel, QStringLiteral("条码："), 4440, 900, 540, 180, "Frame1"},
    {"Text5", K::LineEdit, QString(), 5040, 840, 3240, 315, "Frame1"},
    {"Check1", K::CheckBox, QStringLiteral("管库存"), 240, 1320, 1200, 315, "Frame1"},
    {"Label8", K::AutoLabel, QStringLiteral("预警数量："), 1680, 1380, 900, 180, "Frame1"},
    {"Text6", K::LineEdit, QString(), 2640, 1320, 1200, 315, "Frame1"},
    {"Check2", K::CheckBox, QStringLiteral("停售"), 4440, 1320, 1080, 315, "Frame1"},
    {"Label9", K::AutoLabel, QString(), 5640, 1380, 2760, 180, "Frame1"},
    {"Label10", K::AutoLabel, QStringLiteral("售价、进价为元，最多两位小数；进价、条码可不填；库存到预警数量及以下时提醒。"), 240, 1860, 8400, 180, "Frame1"},
    {"Command2", K::Button, QStringLiteral("保 存"), 8520, 1200, 1215, 495, "Frame1"},
    {"Command1", K::Button, QStringLiteral("新 增"), 120, 5760, 1335, 495, nullptr},
    {"Command3", K::Button, QStringLiteral("删 除"), 1560, 5760, 1335, 495, nullptr},
    {"Command4", K::Button, QStringLiteral("入 库…"), 3600, 5760, 1335, 495, nullptr},
    {"Command5", K::Button, QStringLiteral("盘 点…"), 5040, 5760, 1335, 495, nullptr},
    {"Command6", K::Button, QStringLiteral("库存表…"), 6480, 5760, 1335, 495, nullptr},
    {"Command7", K::Button, QStringLiteral("关 闭"), 8745, 5760, 1335, 495, nullptr},
    {"Label11", K::AutoLabel, QString(), 120, 6420, 9960, 180, nullptr},
    {"Label12", K::AutoLabel, QString(), 120, 6660, 9960, 180, nullptr},
}};
// clang-format on

const QStringList kColumns{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类别"),
                           QStringLiteral("售价"), QStringLiteral("单位"), QStringLiteral("进价"),
                           QStringLiteral("条码"), QStringLiteral("库存"), QStringLiteral("预警"),
                           QStringLiteral("状态")};
const QString kStopped = QStringLiteral("停售");
// Stands in the stock column for an item whose stock is not kept, so that it cannot be mistaken
// for a stock of 0.
const QString kNotCounted = QStringLiteral("不计");

const QString kNoGoods = QStringLiteral("商品功能不可用：账本或球桌状态文件没有打开。");
const QString kSaved = QStringLiteral("商品“%1”已保存。");
const QString kNotSaved = QStringLiteral("商品没有保存，商品文件未改变：\n%1");
// For an item turned down by the catalogue's own checks, before any write; kNotSaved is for a
// catalogue that was accepted but could not be written.
const QString kRefused = QStringLiteral("商品没有保存：%1");
const QString kAskDiscard = QStringLiteral("商品“%1”的修改还没有保存。\n放弃这些修改吗？");
const QString kNewItem = QStringLiteral("（新商品）");
const QString kChooseFirst = QStringLiteral("请先在列表中选择一个商品。");
const QString kAskRemove = QStringLiteral(
    "删除商品“%1”吗？\n它的编号 %2 不会再给别的商品；账本中已有的销售、入库和盘点不受影响。");
const QString kRemoved = QStringLiteral("商品“%1”已删除。");
const QString kNotRemoved = QStringLiteral("商品没有删除，商品文件未改变：\n%1");
const QString kShowing = QStringLiteral("编号 %1，库存 %2");
const QString kShowingNew = QStringLiteral("新商品，保存后编号为 %1");
const QString kStockNotCounted = QStringLiteral("这个商品不管库存，不能入库。");
const QString kCount = QStringLiteral("共 %1 个商品，库存金额（按进价）%2 元。");
const QString kFile = QStringLiteral("商品文件：%1");

// The list, the frame and the total all print money through this function, so an amount reads the
// same in each place.
QString Yuan(const Money& m) { return m.FixedText(); }

}  // namespace

GoodsCatalogueDialog::GoodsCatalogueDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> c =
        BuildFixedWindow(this, QStringLiteral("Form20"), kCaption, kClientW, kClientH, kForm20);
    // The controls are looked up by their names in kForm20. A name that is missing, or of another
    // class than the cast asks for, gives a null pointer here, so table and casts must be changed
    // together.
    list_ = qobject_cast<QTableWidget*>(c.value("List1"));
    name_ = qobject_cast<QLineEdit*>(c.value("Text1"));
    category_ = qobject_cast<QComboBox*>(c.value("Combo1"));
    unit_ = qobject_cast<QLineEdit*>(c.value("Text2"));
    price_ = qobject_cast<QLineEdit*>(c.value("Text3"));
    cost_ = qobject_cast<QLineEdit*>(c.value("Text4"));
    barcode_ = qobject_cast<QLineEdit*>(c.value("Text5"));
    counts_ = qobject_cast<QCheckBox*>(c.value("Check1"));
    stopped_ = qobject_cast<QCheckBox*>(c.value("Check2"));
    level_ = qobject_cast<QLineEdit*>(c.value("Text6"));
    shown_ = qobject_cast<QLabel*>(c.value("Label9"));
    save_ = qobject_cast<QPushButton*>(c.value("Command2"));
    remove_ = qobject_cast<QPushButton*>(c.value("Command3"));
    delivery_ = qobject_cast<QPushButton*>(c.value("Command4"));

    list_->setColumnCount(int(kColumns.size()));
    list_->setHorizontalHeaderLabels(kColumns);
    list_->setAccessibleName(QStringLiteral("商品列表"));
    // The hall's own categories are typed in; they join the list when the item is saved.
    category_->setEditable(true);
    category_->setInsertPolicy(QComboBox::NoInsert);
    category_->setAccessibleName(QStringLiteral("类别"));
    name_->setMaxLength(40);
    unit_->setMaxLength(8);
    barcode_->setMaxLength(40);
    // textChanged also fires when code sets the text, not only when someone types. That is why
    // showItem() raises loading_ while it fills these fields.
    for (QLineEdit* e : {name_, unit_, price_, cost_, barcode_, level_}) {
        connect(e, &QLineEdit::textChanged, this, [this] { setEdited(true); });
    }
    // Covers both ways of changing the category: picking from the list and typing a new one.
    connect(category_, &QComboBox::currentTextChanged, this, [this] { setEdited(true); });
    connect(stopped_, &QCheckBox::toggled, this, [this] { setEdited(true); });
    connect(counts_, &QCheckBox::toggled, this, [this](bool on) {
        level_->setEnabled(on);
        setEdited(true);
    });
    // This signal comes for selections made by code too; rowChosen() ignores those made while
    // loading_ is set.
    connect(list_, &QTableWidget::itemSelectionChanged, this, &GoodsCatalogueDialog::rowChosen);
    connect(qobject_cast<QPushButton*>(c.value("Command1")), &QPushButton::clicked, this,
            &GoodsCatalogueDialog::NewItem);
    connect(save_, &QPushButton::clicked, this, &GoodsCatalogueDialog::SaveItem);
    connect(remove_, &QPushButton::clicked, this, &GoodsCatalogueDialog::RemoveItem);
    connect(delivery_, &QPushButton::clicked, this, &GoodsCatalogueDialog::ShowDelivery);
    connect(qobject_cast<QPushButton*>(c.value("Command5")), &QPushButton::clicked, this,
            &GoodsCatalogueDialog::ShowStockTake);
    connect(qobject_cast<QPushButton*>(c.value("Command6")), &QPushButton::clicked, this,
            &GoodsCatalogueDialog::ShowStock);
    connect(qobject_cast<QPushButton*>(c.value("Command7")), &QPushButton::clicked, this,
            &QWidget::close);
    // Only leaving the administrator state closes the window; a change that starts from another
    // state does not. Without a login service nothing is connected.
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState previous, LoginState current) {
                    if (previous == LoginState::Administrator && current != previous) close();
                });
    }
    // With no goods service the window still opens, but every button except Command7 is disabled
    // and nothing is loaded. The methods behind those buttons test for the service again, as they
    // can be called directly.
    if (!services_.Goods) {
        for (QWidget* w : c) {
            if (qobject_cast<QPushButton*>(w) && w != c.value("Command7")) w->setEnabled(false);
        }
        SetLabelText(qobject_cast<QLabel*>(c.value("Label11")), kNoGoods);
        return;
    }
    SetLabelText(qobject_cast<QLabel*>(c.value("Label12")),
                 kFile.arg(QDir::toNativeSeparators(services_.Goods->CataloguePath())));
    // Reload() must come first: showItem(nullptr) takes the next number and the category list from
    // catalogue_, which is filled there.
    Reload();
    showItem(nullptr);
    name_->setFocus();
}

void GoodsCatalogueDialog::Reload() {
    if (!services_.Goods) return;
    // Replaces the whole copy, so a GoodsItem pointer found in the old catalogue_ must not be used
    // after this call. Callers that need the item later keep its id or name.
    catalogue_ = services_.Goods->Catalogue();
    // Clearing and refilling the table changes the selection; the flag keeps rowChosen() from
    // taking that for a choice and swapping the item in the frame.
    loading_ = true;
    list_->clearSelection();
    list_->setRowCount(int(catalogue_.Items().size()));
    int row = 0;
    for (const GoodsItem& item : catalogue_.Items()) {
        const QStringList cells{
            QString::number(item.Id),
            item.Name,
            item.Category,
            Yuan(item.Price),
            item.Unit,
            item.Cost ? Yuan(*item.Cost) : QString(),
            item.Barcode,
            item.CountsStock ? QString::number(services_.Goods->Stock(item.Id)) : kNotCounted,
            item.CountsStock ? QString::number(item.LowLevel) : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* cell = new QTableWidgetItem(cells[col]);
            // Every cell carries the id, so rowChosen() can read it from whichever selected cell
            // comes first.
            cell->setData(Qt::UserRole, item.Id);
            // Columns 3, 5, 7 and 8 are the price, cost, stock and warning level; figures line up
            // on the right. The numbers follow the order of kColumns and must move with it.
            if (col == 3 || col == 5 || col == 7 || col == 8) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the cell and deletes the one it replaces, so repeated
            // reloads do not leak.
            list_->setItem(row, col, cell);
        }
        ++row;
    }
    list_->resizeColumnsToContents();
    loading_ = false;
    // Label11 has no member of its own and is found by its object name. The first arg() fills %1
    // with the number of items, the second fills %2 with the stock value, converted from fen.
    SetLabelText(
        findChild<QLabel*>(QStringLiteral("Label11")),
        kCount.arg(catalogue_.Items().size())
            .arg(Yuan(Money::FromFen(StockList::ValueFen(StockList::Of(*services_.Goods))))));
}

void GoodsCatalogueDialog::fillCategories(const QString& current) {
    // Clearing and refilling the box changes its current text several times; with its signals
    // blocked none of this counts as an edit. As the box is editable, setCurrentText() also shows
    // a category that is not in the list.
    const QSignalBlocker block(category_);
    category_->clear();
    category_->addItems(catalogue_.Categories());
    category_->setCurrentText(current);
}

// The button's enabled state is the only record of unsaved edits. Enabling it for another reason
// would make mayLeaveEdits() ask about changes nobody made.
bool GoodsCatalogueDialog::Edited() const { return save_->isEnabled(); }

// Changes made while loading_ is set come from the program and leave the state alone; showItem()
// sets the button itself once it has finished.
void GoodsCatalogueDialog::setEdited(bool edited) {
    if (!loading_) save_->setEnabled(edited);
}

// A null item means a blank form for a new one, with stock keeping switched on and a warning level
// of 0. The item may point into catalogue_, so nothing in here may reload it.
void GoodsCatalogueDialog::showItem(const GoodsItem* item) {
    loading_ = true;
    editedId_ = item ? item->Id : 0;
    name_->setText(item ? item->Name : QString());
    fillCategories(item ? item->Category : GoodsCatalogue::StandardCategories().first());
    unit_->setText(item ? item->Unit : QString());
    price_->setText(item ? Yuan(item->Price) : QString());
    cost_->setText(item && item->Cost ? Yuan(*item->Cost) : QString());
    barcode_->setText(item ? item->Barcode : QString());
    counts_->setChecked(item ? item->CountsStock : true);
    // toggled fires only when the box really changes, so the level field is set directly and does
    // not depend on that signal.
    level_->setEnabled(counts_->isChecked());
    level_->setText(item ? QString::number(item->LowLevel) : QStringLiteral("0"));
    stopped_->setChecked(item && item->Stopped);
    const QString stock =
        item && item->CountsStock ? QString::number(services_.Goods->Stock(item->Id)) : kNotCounted;
    SetLabelText(shown_,
                 item ? kShowing.arg(item->Id).arg(stock) : kShowingNew.arg(catalogue_.NextId()));
    loading_ = false;
    // Comes after all the fields are filled: what is shown now equals the stored item, or an
    // untouched blank form, and counts as unedited.
    save_->setEnabled(false);
    remove_->setEnabled(item != nullptr);
    delivery_->setEnabled(item && item->CountsStock);
}

// True lets the caller replace what the frame shows, either because nothing was edited or because
// the administrator agreed to discard it. It clears nothing itself; the caller's showItem() does
// that.
bool GoodsCatalogueDialog::mayLeaveEdits() {
    if (!Edited()) return true;
    const QString name = name_->text().trimmed().isEmpty() ? kNewItem : name_->text().trimmed();
    return services_.Prompts->AskYesNo(kAskDiscard.arg(name), kCaption);
}

void GoodsCatalogueDialog::rowChosen() {
    if (loading_) return;
    const QList<QTableWidgetItem*> chosen = list_->selectedItems();
    const qint64 id = chosen.isEmpty() ? 0 : chosen.first()->data(Qt::UserRole).toLongLong();
    // An empty selection leaves the frame as it is, and choosing the item already shown must not
    // reload it, which would wipe out typed edits.
    if (id == editedId_ || id == 0) return;
    if (!mayLeaveEdits()) {
        // Back to the row whose edits are kept.
        SelectItem(editedId_);
        return;
    }
    showItem(catalogue_.Find(id));
}

// The row is selected with loading_ set, so rowChosen() stays silent and no question is asked. An
// id without a row leaves nothing selected.
void GoodsCatalogueDialog::SelectItem(qint64 id) {
    loading_ = true;
    list_->clearSelection();
    for (int r = 0; r < list_->rowCount(); ++r) {
        if (list_->item(r, 0)->data(Qt::UserRole).toLongLong() == id) {
            list_->selectRow(r);
            list_->scrollToItem(list_->item(r, 0));
            break;
        }
    }
    loading_ = false;
    // When the id is already in the frame only the row is restored and typed edits survive.
    // rowChosen() depends on this after a refusal to discard, and so do the reloads after a
    // delivery or a stock-take.
    if (id != editedId_) showItem(catalogue_.Find(id));
}

void GoodsCatalogueDialog::NewItem() {
    if (!services_.Goods || !mayLeaveEdits()) return;
    // With the selection cleared, a later click on the same row is a change again and can bring
    // that item back into the frame.
    loading_ = true;
    list_->clearSelection();
    loading_ = false;
    showItem(nullptr);
    name_->setFocus();
}

// Passes the fields on as raw text; checking and conversion are left to the catalogue's Add() and
// Update().
GoodsInput GoodsCatalogueDialog::typed() const {
    GoodsInput in;
    in.Name = name_->text();
    in.Category = category_->currentText();
    in.Price = price_->text();
    in.Unit = unit_->text();
    in.Cost = cost_->text();
    in.Barcode = barcode_->text();
    in.CountsStock = counts_->isChecked();
    // When stock is not kept, the text still standing in the disabled level field is not passed
    // on.
    in.LowLevel = counts_->isChecked() ? level_->text() : QString();
    in.Stopped = stopped_->isChecked();
    return in;
}

bool GoodsCatalogueDialog::SaveItem() {
    if (!services_.Goods) return false;
    // The change is made on a fresh copy of the service's catalogue. On a refusal or a failed
    // write the copy is simply dropped, and both the list and the typed text stay as they were.
    GoodsCatalogue edited = services_.Goods->Catalogue();
    QString error;
    qint64 id = editedId_;
    // Id 0 means a new item, so Add() supplies its number. Afterwards 0 means failure: Add()
    // returned it, or it is set here when Update() refuses, and one test below serves both.
    if (id == 0) {
        id = edited.Add(typed(), &error);
    } else if (!edited.Update(id, typed(), &error)) {
        id = 0;
    }
    if (id == 0) {
        services_.Prompts->ShowMessage(kRefused.arg(error), kCaption);
        return false;
    }
    if (!services_.Goods->SaveCatalogue(edited, &error)) {
        services_.Prompts->ShowMessage(kNotSaved.arg(error), kCaption);
        return false;
    }
    // The name is read back from the saved catalogue, with the typed one as fallback. This must
    // happen before SelectItem() refills the fields.
    const QString name = services_.Goods->Catalogue().Find(id)
                             ? services_.Goods->Catalogue().Find(id)->Name
                             : name_->text().trimmed();
    // Makes SelectItem() refill the frame from the saved data. After saving item 7, editedId_
    // would still be 7 and SelectItem(7) would leave the fields as typed; with 0 the ids differ
    // and showItem() runs.
    editedId_ = 0;
    save_->setEnabled(false);
    Reload();
    SelectItem(id);
    services_.Prompts->ShowMessage(kSaved.arg(name), kCaption);
    return true;
}

void GoodsCatalogueDialog::RemoveItem() {
    if (!services_.Goods) return;
    const GoodsItem* item = catalogue_.Find(editedId_);
    // The button is disabled while a new item is shown, but the method is public and can be called
    // without it.
    if (!item) {
        services_.Prompts->ShowMessage(kChooseFirst, kCaption);
        return;
    }
    // Copied because item points into catalogue_, which Reload() replaces before the last message
    // is shown.
    const QString name = item->Name;
    if (!services_.Prompts->AskYesNo(kAskRemove.arg(name).arg(item->Id), kCaption)) return;
    GoodsCatalogue edited = services_.Goods->Catalogue();
    edited.Remove(editedId_);
    QString error;
    if (!services_.Goods->SaveCatalogue(edited, &error)) {
        services_.Prompts->ShowMessage(kNotRemoved.arg(error), kCaption);
        return;
    }
    // Unsaved edits to the removed item go with it, without a further question. The frame then
    // turns to a blank new item, so editedId_ no longer names the removed one.
    save_->setEnabled(false);
    Reload();
    showItem(nullptr);
    services_.Prompts->ShowMessage(kRemoved.arg(name), kCaption);
}

void GoodsCatalogueDialog::ShowDelivery() {
    if (!services_.Goods) return;
    const GoodsItem* item = catalogue_.Find(editedId_);
    if (!item) {
        services_.Prompts->ShowMessage(kChooseFirst, kCaption);
        return;
    }
    if (!item->CountsStock) {
        services_.Prompts->ShowMessage(kStockNotCounted, kCaption);
        return;
    }
    // The id is kept by value because Reload() below makes item unusable.
    const qint64 id = item->Id;
    StockDeliveryDialog dialog(services_, id, this);
    dialog.exec();
    // Done however the dialog ended, so the stock column is read again from the service.
    Reload();
    SelectItem(id);
}

void GoodsCatalogueDialog::ShowStockTake() {
    if (!services_.Goods) return;
    StockCountDialog dialog(services_, this);
    dialog.exec();
    const qint64 id = editedId_;
    Reload();
    // With a new item in the frame there is no row to select, and what has been typed for it
    // stays.
    if (id) SelectItem(id);
}

void GoodsCatalogueDialog::ShowStock() {
    if (!services_.Goods) return;
    StockListDialog dialog(services_, this);
    dialog.exec();
}

void GoodsCatalogueDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing: only 关 闭 and the close box leave, so typing is never lost to it.
    if (event->key() == Qt::Key_Escape) return;
    // The focused button gets the key before QDialog does, since QDialog would answer Enter by
    // pressing its default button. A true result ends the handling here.
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
