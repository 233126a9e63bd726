/*
 * Books deliveries of a single item, one per press of the button, in a small window that stays
 * open in between. The constructor fills in the item's name and proposes its cost price, and
 * showStock reads the current stock. Deliver checks the item, the quantity and the cost in that
 * order, hands them to Goods, and on success renews the stock and empties the quantity and the
 * note. Only the item's id is kept between calls; the item itself is looked up in the catalogue
 * each time.
 */
#include "StockDeliveryDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "Clock.h"
#include "DialogKeys.h"
#include "FixedWindow.h"
#include "Goods.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("入库");

using K = ControlKind;
// clang-format off
const std::array<ControlSpec, 12> kForm21{{
    {"Label1", K::AutoLabel, QStringLiteral("商品："), 120, 180, 540, 180, nullptr},
    {"Label2", K::AutoLabel, QString(), 1920, 180, 3240, 180, nullptr},
    {"Label3", K::AutoLabel, QStringLiteral("现有库存："), 120, 600, 900, 180, nullptr},
    {"Label4", K::AutoLabel, QString(), 1920, 600, 3240, 180, nullptr},
    {"Label5", K::AutoLabel, QStringLiteral("入库数量："), 120, 1020, 900, 180, nullptr},
    {"Text1", K::LineEdit, QString(), 1920, 960, 1440, 315, nullptr},
    {"Label6", K::AutoLabel, QStringLiteral("进价（元）："), 120, 1500, 1080, 180, nullptr},
    {"Text2", K::LineEdit, QString(), 1920, 1440, 1440, 315, nullptr},
    {"Label7", K::AutoLabel, QStringLiteral("备注："), 120, 1980, 540, 180, nullptr},
    {"Text3", K::LineEdit, QString(), 1920, 1920, 3240, 315, nullptr},
    {"Command1", K::Button, QStringLiteral("入 库"), 2400, 2460, 1335, 495, nullptr},
    {"Command2", K::Button, QStringLiteral("关 闭"), 3840, 2460, 1335, 495, nullptr},
}};
// clang-format on

const QString kStock = QStringLiteral("%1%2");
// %3, the unit, stands twice and one arg call fills both places: 24 delivered with the unit 瓶 and
// a stock of 60 after it read “24瓶，现有库存 60瓶”.
const QString kDelivered = QStringLiteral("已入库：%1 %2%3，现有库存 %4%3。");
const QString kNotDelivered = QStringLiteral("入库没有保存：%1");
const QString kQuantity = QStringLiteral("入库数量");
const QString kCost = QStringLiteral("进价");
const QString kGone = QStringLiteral("这个商品已不在商品目录中。");

}  // namespace

StockDeliveryDialog::StockDeliveryDialog(const Services& services, qint64 itemId, QWidget* parent)
    : QDialog(parent), services_(services), itemId_(itemId) {
    const QHash<QString, QWidget*> c =
        BuildFixedWindow(this, QStringLiteral("Form21"), kCaption, 5400, 3120, kForm21);
    stock_ = qobject_cast<QLabel*>(c.value("Label4"));
    quantity_ = qobject_cast<QLineEdit*>(c.value("Text1"));
    cost_ = qobject_cast<QLineEdit*>(c.value("Text2"));
    note_ = qobject_cast<QLineEdit*>(c.value("Text3"));
    // Seven characters hold at most 9999999.
    quantity_->setMaxLength(7);
    cost_->setMaxLength(12);
    note_->setMaxLength(40);
    // An id that is not in the catalogue still opens the window, with the id in place of the name;
    // Deliver then refuses it.
    const GoodsItem* item = services_.Goods->Catalogue().Find(itemId_);
    SetLabelText(qobject_cast<QLabel*>(c.value("Label2")),
                 item ? item->Name : QString::number(itemId_));
    if (item && item->Cost) cost_->setText(item->Cost->FixedText());
    showStock();
    connect(qobject_cast<QPushButton*>(c.value("Command1")), &QPushButton::clicked, this,
            &StockDeliveryDialog::Deliver);
    connect(qobject_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &QWidget::close);
    quantity_->setFocus();
}

void StockDeliveryDialog::showStock() {
    const GoodsItem* item = services_.Goods->Catalogue().Find(itemId_);
    SetLabelText(stock_,
                 kStock.arg(services_.Goods->Stock(itemId_)).arg(item ? item->Unit : QString()));
}

bool StockDeliveryDialog::Deliver() {
    Prompter& prompts = *services_.Prompts;
    // Looked up again on each press, because the item may have left the catalogue while the window
    // stood open.
    const GoodsItem* item = services_.Goods->Catalogue().Find(itemId_);
    if (!item) {
        prompts.ShowMessage(kGone, kCaption);
        return false;
    }
    QString error;
    const std::optional<qint64> quantity =
        GoodsCatalogue::ReadCount(quantity_->text(), kQuantity, &error);
    // Below 1 reads, and is refused by the books with the range.
    if (!quantity) {
        prompts.ShowMessage(error, kCaption);
        quantity_->setFocus();
        return false;
    }
    // A blank cost stays without a value, so “not known” reaches Goods as something other than a
    // price of 0. Text that is there but cannot be read stops the delivery.
    std::optional<Money> cost;
    if (!cost_->text().trimmed().isEmpty()) {
        cost = GoodsCatalogue::ReadPrice(cost_->text(), kCost, &error);
        if (!cost) {
            prompts.ShowMessage(error, kCaption);
            cost_->setFocus();
            return false;
        }
    }
    // Copied before the booking, so that the closing message does not depend on the catalogue
    // pointer after Deliver has run.
    const QString name = item->Name;
    const QString unit = item->Unit;
    if (!services_.Goods->Deliver(itemId_, *quantity, cost, note_->text().trimmed(),
                                  services_.Time->Now(), &error)) {
        // The fields are left as typed, so the delivery can be tried again.
        prompts.ShowMessage(kNotDelivered.arg(error), kCaption);
        return false;
    }
    // The cost stays in its field for the next delivery, while the cleared quantity has to be
    // typed anew, so a second press does not book the same delivery twice.
    showStock();
    quantity_->clear();
    note_->clear();
    prompts.ShowMessage(
        kDelivered.arg(name).arg(*quantity).arg(unit).arg(services_.Goods->Stock(itemId_)),
        kCaption);
    quantity_->setFocus();
    return true;
}

void StockDeliveryDialog::keyPressEvent(QKeyEvent* event) {
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
