/*
 * Turns goods on a bill into journal details and back, and reckons what they cost and how they
 * move the stock. A GoodsLine is made from a catalogue item or a table entry; the event functions
 * and AppendGoodsDetails write it out under fixed names, and GoodsLinesOf, GoodsOf and
 * StockMovesOf look those names up later. Writers and readers must therefore change together, and
 * lines already in a journal keep the names they were written with. Sums are made in whole fen.
 */
#include "GoodsLine.h"

namespace GoodsDetails {
const QString kItemId = QStringLiteral("商品编号");
const QString kItem = QStringLiteral("商品");
const QString kCategory = QStringLiteral("类别");
const QString kUnit = QStringLiteral("单位");
const QString kPrice = QStringLiteral("单价");  // decimal text;
const QString kQuantity = QStringLiteral("数量");
const QString kAmount = QStringLiteral("金额");  // the line's amount;
const QString kFen = QStringLiteral("分");
const QString kAddedSeq = QStringLiteral("加商品序号");
const QString kReason = QStringLiteral("原因");
const QString kCost = QStringLiteral("进价");  // 入库 (may be empty);
const QString kNote = QStringLiteral("备注");
const QString kBooked = QStringLiteral("账面");
const QString kCounted = QStringLiteral("实点");
const QString kDifference = QStringLiteral("差异");
const QString kTableCharge = QStringLiteral("台费");
const QString kGoodsTotal = QStringLiteral("商品合计");
const QString kGrandTotal = QStringLiteral("总计");
const QString kLineCount = QStringLiteral("商品行数");
}  // namespace GoodsDetails

namespace {

using namespace GoodsDetails;

// 商品1编号: the item's number of the first goods line.
const QString kIdSuffix = QStringLiteral("编号");
// 商品1序号: the number of the 加商品 line that put it on the table (none at the counter).
const QString kSeqSuffix = QStringLiteral("序号");

// Writes the pair that MoneyOf reads. A price of 4.5 under 单价 adds 单价 with the amount's text and
// 单价分 with 450.
void AddMoney(JournalDetails* details, const QString& name, Money amount) {
    details->append({name, amount.Text()});
    details->append({name + kFen, QString::number(amount.Fen())});
}

// The fen twin is the exact one; the text is for people.
std::optional<Money> MoneyOf(const JournalLine& line, const QString& name) {
    bool ok = false;
    const qint64 fen = line.Detail(name + kFen).toLongLong(&ok);
    if (ok) return Money::FromFen(fen);
    // Reached when the twin's text is not a whole number. Callers choose what an unreadable amount
    // becomes through value_or.
    return Money::FromText(line.Detail(name));
}

// Text that is not a whole number, empty text included, gives 0, so callers cannot tell it from a
// written 0.
qint64 WholeOf(const JournalLine& line, const QString& name) {
    return line.Detail(name).toLongLong();
}

// These names carry no line number, unlike those of AppendGoodsDetails, because such an event
// holds a single item. StockMovesOf finds the item and quantity by them.
void AddItem(JournalDetails* d, const GoodsLine& line) {
    d->append({kItemId, QString::number(line.ItemId)});
    d->append({kItem, line.Name});
    d->append({kCategory, line.Category});
    d->append({kUnit, line.Unit});
    AddMoney(d, kPrice, line.Price);
    d->append({kQuantity, QString::number(line.Quantity)});
    AddMoney(d, kAmount, line.Amount());
}

}  // namespace

Money GoodsLine::Amount() const { return Money::FromFen(Price.Fen() * Quantity); }

// Copies the item's name, unit and price, so a later change to the item leaves this line as it
// was. AddedSeq stays 0 here.
GoodsLine GoodsLine::Of(const GoodsItem& item, int quantity) {
    GoodsLine g;
    g.ItemId = item.Id;
    g.Name = item.Name;
    g.Category = item.Category;
    g.Unit = item.Unit;
    g.Price = item.Price;
    g.Quantity = quantity;
    return g;
}

// Mirror of ToEntry: a field added to one must be added to the other, or a line loses it on its
// way through the table's entries.
GoodsLine GoodsLine::FromEntry(const TableGoodsEntry& e) {
    GoodsLine g;
    g.ItemId = e.ItemId;
    g.Name = e.Name;
    g.Category = e.Category;
    g.Unit = e.Unit;
    g.Price = Money::FromFen(e.PriceFen);
    g.Quantity = e.Quantity;
    g.AddedSeq = e.Seq;
    return g;
}

TableGoodsEntry GoodsLine::ToEntry(int table) const {
    TableGoodsEntry e;
    e.Table = table;
    e.Seq = AddedSeq;
    e.ItemId = ItemId;
    e.Name = Name;
    e.Category = Category;
    e.Unit = Unit;
    e.PriceFen = Price.Fen();
    e.Quantity = Quantity;
    return e;
}

Money GoodsTotal(const QList<GoodsLine>& lines) {
    Money total;
    for (const GoodsLine& l : lines) total += l.Amount();
    return total;
}

BillTotals TotalsOf(const QString& tableChargeText, const QList<GoodsLine>& goods) {
    BillTotals t;
    t.TableCharge = Money::FromFen(Money::Read(tableChargeText).Fen);
    t.Goods = GoodsTotal(goods);
    // With a charge of 3000 fen and goods of 2010 fen, this is 5010 fen.
    t.Grand = t.TableCharge + t.Goods;
    return t;
}

PaymentInput OnGrandTotal(PaymentInput input, const QList<GoodsLine>& goods) {
    if (goods.isEmpty()) return input;
    // DueText goes in as the table's charge and comes out as the grand total, so a second call on
    // the result would add the goods twice.
    input.DueText = TotalsOf(input.DueText, goods).Grand.Text();
    return input;
}

QString GoodsListText(const QList<GoodsLine>& lines) {
    QStringList parts;
    for (const GoodsLine& l : lines) parts << QStringLiteral("%1×%2").arg(l.Name).arg(l.Quantity);
    return parts.join(QStringLiteral("、"));
}

void AppendGoodsDetails(JournalDetails* d, const QList<GoodsLine>& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        const GoodsLine& l = lines[i];
        // Numbers start at 1, as GoodsLinesOf expects: lines[0] becomes 商品1, 商品1编号 and so on.
        const QString n = kItem + QString::number(i + 1);
        d->append({n, l.Name});
        d->append({n + kIdSuffix, QString::number(l.ItemId)});
        if (l.AddedSeq > 0) d->append({n + kSeqSuffix, QString::number(l.AddedSeq)});
        d->append({n + kCategory, l.Category});
        d->append({n + kUnit, l.Unit});
        AddMoney(d, n + kPrice, l.Price);
        d->append({n + kQuantity, QString::number(l.Quantity)});
        AddMoney(d, n + kAmount, l.Amount());
    }
    // GoodsLinesOf learns from this count how many numbered groups to look up, so it is written
    // even for an empty list.
    d->append({kLineCount, QString::number(lines.size())});
    AddMoney(d, kGoodsTotal, GoodsTotal(lines));
}

QList<GoodsLine> GoodsLinesOf(const JournalLine& line) {
    QList<GoodsLine> lines;
    const qint64 count = WholeOf(line, kLineCount);
    // The count comes from stored text, so the loop stops at 10000 whatever it says. A count of 0
    // or less gives an empty list.
    for (qint64 i = 1; i <= count && i <= 10000; ++i) {
        const QString n = kItem + QString::number(i);
        GoodsLine g;
        g.Name = line.Detail(n);
        g.ItemId = WholeOf(line, n + kIdSuffix);
        g.AddedSeq = WholeOf(line, n + kSeqSuffix);
        g.Category = line.Detail(n + kCategory);
        g.Unit = line.Detail(n + kUnit);
        // Only the price and quantity are taken back; the stored 金额 is not read, as Amount() works
        // it out again.
        g.Price = MoneyOf(line, n + kPrice).value_or(Money());
        g.Quantity = int(WholeOf(line, n + kQuantity));
        lines.append(g);
    }
    return lines;
}

JournalEvent GoodsAddedEvent(int table, const GoodsLine& line) {
    JournalEvent e;
    e.Kind = JournalKinds::kGoodsAdded;
    e.Table = table;
    AddItem(&e.Details, line);
    return e;
}

JournalEvent GoodsRemovedEvent(int table, const GoodsLine& line, const QString& reason) {
    JournalEvent e;
    e.Kind = JournalKinds::kGoodsRemoved;
    e.Table = table;
    AddItem(&e.Details, line);
    e.Details.append({kAddedSeq, QString::number(line.AddedSeq)});
    e.Details.append({kReason, reason});
    return e;
}

JournalEvent DeliveryEvent(const GoodsItem& item, qint64 quantity, std::optional<Money> cost,
                           const QString& note) {
    JournalEvent e;
    e.Kind = JournalKinds::kDelivery;
    JournalDetails& d = e.Details;
    d.append({kItemId, QString::number(item.Id)});
    d.append({kItem, item.Name});
    d.append({kCategory, item.Category});
    d.append({kUnit, item.Unit});
    d.append({kQuantity, QString::number(quantity)});
    if (cost) {
        AddMoney(&d, kCost, *cost);
    } else {
        // An unknown cost is still written, as empty text without a fen twin, which keeps it apart
        // from a cost of 0.
        d.append({kCost, QString()});
    }
    if (!note.isEmpty()) d.append({kNote, note});
    return e;
}

JournalEvent StockTakeEvent(const GoodsItem& item, qint64 booked, qint64 counted) {
    JournalEvent e;
    e.Kind = JournalKinds::kStockTake;
    JournalDetails& d = e.Details;
    d.append({kItemId, QString::number(item.Id)});
    d.append({kItem, item.Name});
    d.append({kCategory, item.Category});
    d.append({kUnit, item.Unit});
    d.append({kBooked, QString::number(booked)});
    d.append({kCounted, QString::number(counted)});
    // The signed change StockMovesOf later applies: 12 booked and 10 counted give -2, 10 booked
    // and 12 counted give 2.
    d.append({kDifference, QString::number(counted - booked)});
    return e;
}

BilledGoods GoodsOf(const JournalLine& line) {
    BilledGoods b;
    b.Lines = GoodsLinesOf(line);
    // The stored total wins; the sum of the lines read back stands in only when it cannot be read.
    b.Goods = MoneyOf(line, kGoodsTotal).value_or(GoodsTotal(b.Lines));
    if (const auto charge = MoneyOf(line, kTableCharge)) {
        b.TableCharge = *charge;
    } else if (line.Kind == JournalKinds::kCheckout) {
        // A checkout without goods: its amount due is the table's charge.
        b.TableCharge = MoneyOf(line, QStringLiteral("应付")).value_or(Money());
    }
    // Falls back on the two parts, so both must be settled before this.
    b.Grand = MoneyOf(line, kGrandTotal).value_or(b.TableCharge + b.Goods);
    return b;
}

// Changes are signed as the stock sees them: 2 put on a table give -2, the same 2 taken off give
// 2. An empty list leaves the stock alone.
QList<StockMove> StockMovesOf(const JournalLine& line) {
    const QString& kind = line.Kind;
    if (kind == JournalKinds::kGoodsAdded)
        return {{WholeOf(line, kItemId), -WholeOf(line, kQuantity)}};
    if (kind == JournalKinds::kGoodsRemoved)
        return {{WholeOf(line, kItemId), WholeOf(line, kQuantity)}};
    if (kind == JournalKinds::kDelivery)
        return {{WholeOf(line, kItemId), WholeOf(line, kQuantity)}};
    if (kind == JournalKinds::kStockTake)
        return {{WholeOf(line, kItemId), WholeOf(line, kDifference)}};
    // One sale can hold several items, so each goods line gives its own move. An item on two lines
    // gives two moves, which GoodsStock::Visit adds up.
    if (kind == JournalKinds::kCounterSale) {
        QList<StockMove> moves;
        for (const GoodsLine& g : GoodsLinesOf(line)) moves.append({g.ItemId, -qint64(g.Quantity)});
        return moves;
    }
    return {};
}
