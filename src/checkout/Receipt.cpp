/*
 * Turns one journal line into a printable slip, for a table's checkout or for a counter sale.
 * ReceiptOf takes everything from the line it is given, and its rows stand in the order they are
 * added. LineOf joins an event with its number, time and operator into such a line, so a receipt
 * can be built from an event as well. Neither function keeps any state.
 */
#include "Receipt.h"

#include "GoodsLine.h"
#include "JournalEvents.h"
#include "Money.h"
#include "PaymentEvents.h"

namespace {

const QString kCheckoutTitle = QStringLiteral("结账小票");
const QString kSaleTitle = QStringLiteral("零售小票");
const QString kYuan = QStringLiteral("%1 元");
const QString kTable = QStringLiteral("%1号桌");
const QString kUsed = QStringLiteral("%1小时%2分");

QString Yuan(Money amount) { return kYuan.arg(amount.Text()); }

}  // namespace

Slip ReceiptOf(const JournalLine& line) {
    // Any kind other than a checkout gets the sale title and no table rows.
    const bool checkout = line.Kind == JournalKinds::kCheckout;
    Slip slip;
    slip.AddTitle(checkout ? kCheckoutTitle : kSaleTitle);
    slip.AddPair(QStringLiteral("单号"), QString::number(line.Seq));
    slip.AddPair(QStringLiteral("时间"), JournalEvents::DateTimeText(line.When));
    slip.AddPair(QStringLiteral("收银员"), line.Operator);
    const BilledGoods bill = GoodsOf(line);
    if (checkout) {
        slip.AddPair(QStringLiteral("桌号"), kTable.arg(line.Table));
        const QString opened = line.Detail(MoneyDetails::kOpened);
        if (!opened.isEmpty()) slip.AddPair(QStringLiteral("开桌"), opened);
        const int minutes = line.Detail(MoneyDetails::kMinutes).toInt();
        // 135 minutes give 2小时15分; a detail that is not a number counts as 0 and gives 0小时0分.
        slip.AddPair(QStringLiteral("用时"), kUsed.arg(minutes / 60).arg(minutes % 60));
        slip.AddPair(QStringLiteral("台费"), Yuan(bill.TableCharge));
    }
    // Without goods the rule, the table and the goods total are all left out, so no empty table is
    // printed.
    if (!bill.Lines.isEmpty()) {
        slip.AddRule();
        QList<QStringList> rows;
        for (const GoodsLine& goods : bill.Lines)
            rows << QStringList{goods.Name, QString::number(goods.Quantity), goods.Price.Text(),
                                goods.Amount().Text()};
        slip.AddTable({QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("单价"),
                       QStringLiteral("金额")},
                      rows);
        slip.AddPair(QStringLiteral("商品合计"), Yuan(bill.Goods));
    }
    slip.AddRule();
    slip.AddPair(QStringLiteral("总计"), Yuan(bill.Grand));
    slip.AddPair(QStringLiteral("付款"), PaymentSummary(line));
    // What the customer handed over in cash, beside what it paid.
    if (const auto given = Money::FromText(line.Detail(MoneyDetails::kCashGiven));
        given && !given->IsZero())
        slip.AddPair(QStringLiteral("收现金"), Yuan(*given));
    return slip;
}

JournalLine LineOf(const JournalEvent& event, qint64 seq, const QDateTime& when,
                   const QString& operatorName) {
    JournalLine line;
    line.Seq = seq;
    line.When = when;
    line.Kind = event.Kind;
    // The event's own operator goes first; operatorName only fills in when that is empty.
    line.Operator = event.Operator.isEmpty() ? operatorName : event.Operator;
    line.Table = event.Table;
    line.Amount = event.Amount;
    line.AmountFen = event.AmountFen;
    line.Details = event.Details;
    return line;
}
