#pragma once
// Goods on a bill: the lines, their exact sums, and the journal lines that put goods on a
// table, take them off, sell them at the counter, book a delivery or a stock-take. Every
// amount is Money (fen), so 3 × 4.5 + 2 × 3.3 is exactly 20.1.

#include <QList>
#include <QString>

#include "Books.h"
#include "GoodsCatalogue.h"
#include "HallState.h"
#include "Money.h"
#include "Payment.h"

// Names of the details the goods lines use, in one place for writers and readers.
namespace GoodsDetails {
extern const QString kItemId;      // 商品编号
extern const QString kItem;        // 商品
extern const QString kCategory;    // 类别
extern const QString kUnit;        // 单位
extern const QString kPrice;       // 单价: decimal text; 单价分 its fen
extern const QString kQuantity;    // 数量
extern const QString kAmount;      // 金额: the line's amount; 金额分
extern const QString kFen;         // 分: suffix of every fen twin
extern const QString kAddedSeq;    // 加商品序号: 撤销商品: the line taken off
extern const QString kReason;      // 原因
extern const QString kCost;        // 进价: 入库 (may be empty); 进价分
extern const QString kNote;        // 备注: 入库, optional
extern const QString kBooked;      // 账面: 盘点
extern const QString kCounted;     // 实点
extern const QString kDifference;  // 差异
// The 结账 line's goods (after the payment's details) and a 零售 line's goods:
extern const QString kTableCharge;  // 台费: 台费分
// 商品i, 商品i编号, 商品i单价分, 商品i数量, 商品i金额分 for i = 1..n (also 商品i类别, 商品i单位)
extern const QString kGoodsTotal;  // 商品合计: 商品合计分
extern const QString kGrandTotal;  // 总计: 总计分
extern const QString kLineCount;   // 商品行数
}  // namespace GoodsDetails

// One line of goods on a bill: an item, a quantity, the price it is sold at.
struct GoodsLine {
    qint64 ItemId = 0;
    QString Name;
    QString Category;
    QString Unit;
    Money Price;          // per unit, as sold
    int Quantity = 0;     // 1..9999
    qint64 AddedSeq = 0;  // on a table: the 加商品 line's number (0 at the counter)

    Money Amount() const;  // Price × Quantity, exact
    bool operator==(const GoodsLine&) const = default;

    static GoodsLine Of(const GoodsItem& item, int quantity);
    static GoodsLine FromEntry(const TableGoodsEntry& entry);
    TableGoodsEntry ToEntry(int table) const;
};

Money GoodsTotal(const QList<GoodsLine>& lines);

// The checkout's figures: the table's charge as the checkout shows it (Label12's text, read
// exactly as the payment reads it), the goods and the grand total all is paid against.
struct BillTotals {
    Money TableCharge;
    Money Goods;
    Money Grand;  // TableCharge + Goods
};
BillTotals TotalsOf(const QString& tableChargeText, const QList<GoodsLine>& goods);
// The payment input reckoned on the grand total: DueText becomes the grand total's text
// when there are goods (unchanged without goods, so a checkout without goods is as before).
PaymentInput OnGrandTotal(PaymentInput input, const QList<GoodsLine>& goods);

// "可乐×2、薯片×1" (for the resume question, the program-end lines and messages).
QString GoodsListText(const QList<GoodsLine>& lines);

// The journal lines. operatorName empty: the one logged in.
JournalEvent GoodsAddedEvent(int table, const GoodsLine& line);
JournalEvent GoodsRemovedEvent(int table, const GoodsLine& line, const QString& reason);
JournalEvent DeliveryEvent(const GoodsItem& item, qint64 quantity, std::optional<Money> cost,
                           const QString& note);
JournalEvent StockTakeEvent(const GoodsItem& item, qint64 booked, qint64 counted);

// The goods of a bill in a line's details: per line i = 1..n 商品i, 商品i编号, [商品i序号: the
// 加商品 line that put it on the table], 商品i类别,
// 商品i单位, 商品i单价, 商品i单价分, 商品i数量, 商品i金额, 商品i金额分; then 商品行数 and
// 商品合计/商品合计分. GoodsLinesOf reads them back (none when a line has none).
void AppendGoodsDetails(JournalDetails* details, const QList<GoodsLine>& lines);
QList<GoodsLine> GoodsLinesOf(const JournalLine& line);

// The goods of a 结账 or 零售 line read back (a 结账 without goods: its charge is 应付).
struct BilledGoods {
    Money TableCharge;
    QList<GoodsLine> Lines;
    Money Goods;
    Money Grand;
};
BilledGoods GoodsOf(const JournalLine& line);
// A line the goods' stock moves by, and how: itemId and the change (+ in, − out); false
// for lines that move no stock (a checkout, a void: consumed goods stay consumed).
struct StockMove {
    qint64 ItemId = 0;
    qint64 Change = 0;
};
QList<StockMove> StockMovesOf(const JournalLine& line);
