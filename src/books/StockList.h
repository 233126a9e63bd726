#pragma once
// The stock list as it stands now: every item whose stock is counted, its stock, its level
// and its value at 进价. One table serves the administrator's stock window, the report and
// its CSV, and the low-stock messages at login and at the day close, so all agree.
//
// The value counts goods on hand only: a stock below zero (sold before the delivery was
// booked) is worth nothing, not less than nothing; an item without 进价 counts nothing and
// is named as such.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Goods;
struct GoodsItem;

struct StockLine {
    qint64 Item = 0;
    QString Name;
    QString Category;
    QString Unit;
    qint64 Stock = 0;
    qint64 Level = 0;               // low at or below it
    std::optional<qint64> CostFen;  // 进价, when the catalogue has one

    qint64 ValueFen() const;
    bool Low() const { return Stock <= Level; }
    // "低于零", "库存不足" or empty.
    QString Note() const;

    static StockLine Of(const GoodsItem& item, qint64 stock);
};

namespace StockList {

// The items whose stock is counted, in catalogue order.
QList<StockLine> Of(const Goods& goods);
qint64 ValueFen(const QList<StockLine>& lines);
int WithoutCost(const QList<StockLine>& lines);

QStringList Header();
QStringList Cells(const StockLine& line);
// The columns that are text (the rest are figures), for the CSV.
int TextColumns();

// "可乐：库存 2瓶（预警 5）" for each item the service names as low, in catalogue order;
// empty when none.
QStringList LowLines(const Goods& goods);
// The message at login naming them, or empty.
QString LowText(const Goods& goods);

}  // namespace StockList
