/*
 * Turns the goods catalogue and its current stock into table rows, a total value and low-stock
 * messages. Of copies each counted item into a StockLine, and the totals and cells work on those
 * copies, so a list does not follow later stock changes. The messages ask Goods directly instead.
 */
#include "StockList.h"

#include "Goods.h"
#include "GoodsCatalogue.h"
#include "Money.h"

namespace {

QString Yuan(qint64 fen) { return Money::FromFen(fen).FixedText(); }

}  // namespace

// 40 pieces at 250 fen give 10000; a missing cost or a stock of zero or less gives 0.
qint64 StockLine::ValueFen() const { return CostFen && Stock > 0 ? Stock * *CostFen : 0; }

QString StockLine::Note() const {
    // Tested before Low, which is also true for a negative stock when the level is zero or more.
    if (Stock < 0) return QStringLiteral("低于零");
    return Low() ? QStringLiteral("库存不足") : QString();
}

StockLine StockLine::Of(const GoodsItem& item, qint64 stock) {
    StockLine l;
    l.Item = item.Id;
    l.Name = item.Name;
    l.Category = item.Category;
    l.Unit = item.Unit;
    l.Stock = stock;
    l.Level = item.LowLevel;
    if (item.Cost) l.CostFen = item.Cost->Fen();
    return l;
}

namespace StockList {

QList<StockLine> Of(const Goods& goods) {
    QList<StockLine> out;
    for (const GoodsItem& item : goods.Catalogue().Items()) {
        if (item.CountsStock) out.append(StockLine::Of(item, goods.Stock(item.Id)));
    }
    return out;
}

qint64 ValueFen(const QList<StockLine>& lines) {
    qint64 fen = 0;
    for (const StockLine& l : lines) fen += l.ValueFen();
    return fen;
}

int WithoutCost(const QList<StockLine>& lines) {
    int n = 0;
    for (const StockLine& l : lines) n += l.CostFen ? 0 : 1;
    return n;
}

QStringList Header() {
    return {QStringLiteral("商品"), QStringLiteral("编号"), QStringLiteral("类别"),
            QStringLiteral("单位"), QStringLiteral("库存"), QStringLiteral("预警"),
            QStringLiteral("进价"), QStringLiteral("金额"), QStringLiteral("提示")};
}

// Name, number, category and unit lead the table; change this together with Header and Cells.
int TextColumns() { return 4; }

QStringList Cells(const StockLine& l) {
    // The order must match Header. Without a cost, both money cells stay empty, so an unknown
    // value does not read as zero.
    return {l.Name,
            QString::number(l.Item),
            l.Category,
            l.Unit,
            QString::number(l.Stock),
            QString::number(l.Level),
            l.CostFen ? Yuan(*l.CostFen) : QString(),
            l.CostFen ? Yuan(l.ValueFen()) : QString(),
            l.Note()};
}

QStringList LowLines(const Goods& goods) {
    QStringList out;
    for (const GoodsItem& item : goods.LowStock()) {
        out.append(QStringLiteral("%1：库存 %2%3（预警 %4）")
                       .arg(item.Name)
                       .arg(goods.Stock(item.Id))
                       .arg(item.Unit)
                       .arg(item.LowLevel));
    }
    return out;
}

QString LowText(const Goods& goods) {
    const QStringList low = LowLines(goods);
    if (low.isEmpty()) return {};
    return QStringLiteral("以下商品库存不足，请及时进货：\n") + low.join(QLatin1Char('\n'));
}

}  // namespace StockList
