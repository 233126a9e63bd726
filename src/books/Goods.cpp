/*
 * Carries out what is done with goods: putting them on a table or taking them off, counter sales,
 * deliveries and stock counts. Each such operation checks its input, builds an event and hands it
 * to record(), which has Books make the journal line, works out the stock after it and saves line,
 * stock and any table change as one change of the state file. Open must come first, since it loads
 * the stock and the catalogue the checks rely on. The catalogue is saved separately, in its own
 * file.
 */
#include "Goods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "PaymentEvents.h"

namespace {

constexpr int kTables = 10;
// Also the limit of a counted quantity in StockTake.
constexpr qint64 kMaxDelivery = 999999;

// Returns false so that a check can set its reason and leave in one statement; a caller that
// passes no error pointer loses only the text.
bool Refuse(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

Goods::Goods(ProgramFolder folder, Books& books, StateFile& state)
    : folder_(std::move(folder)), books_(books), state_(state) {
    // Every line kept in the state file carries the stock as of it: lines that move no
    // stock (a checkout, a void) move the snapshot on, so the next start reads only what
    // the journal's own start-up check reads.
    books_.SetKeepingNotes(
        [this](const KeptJournalLine& line, QMap<QByteArray, QByteArray>* notes) {
            // Before Open the stock is not known yet: the note read at start stays as it is.
            if (!stockLoaded_) return;
            stock_.CountedUpTo(line);
            notes->insert(GoodsStock::NoteName(), stock_.Snapshot());
        });
}

// The callback set in the constructor captures this, so it is taken off before the object goes;
// otherwise Books could call into a destroyed one.
Goods::~Goods() { books_.SetKeepingNotes({}); }

QString Goods::CataloguePath() const {
    return folder_.SettingsFolder() + QLatin1Char('/') + GoodsCatalogue::FileName();
}

// The stock is loaded before the catalogue and stays usable when the catalogue cannot be read. The
// result speaks for the catalogue alone; how the stock load went is left in stockLoad_.
bool Goods::Open(QString* error) {
    stock_ = GoodsStock::Load(state_.Note(GoodsStock::NoteName()), books_, &stockLoad_);
    // Set only once stock_ holds the loaded figures: from here on the callback replaces the stored
    // note, and doing so earlier would overwrite it with an empty stock.
    stockLoaded_ = true;
    // The next write of the state file takes the snapshot as of now, so the next start
    // reads nothing of the journal when nothing follows.
    state_.SetNote(GoodsStock::NoteName(), stock_.Snapshot());
    catalogueRead_ = catalogue_.Load(CataloguePath(), error);
    return catalogueRead_;
}

bool Goods::SaveCatalogue(const GoodsCatalogue& edited, QString* error) {
    if (!catalogueRead_ && QFileInfo::exists(CataloguePath())) {
        // What could not be read is kept under another name, never saved over.
        const QString aside =
            CataloguePath() + QStringLiteral(".无法读取-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
        if (!QFile::rename(CataloguePath(), aside))
            return Refuse(error, QStringLiteral("商品文件无法读取，也无法改名保留：%1")
                                     .arg(QDir::toNativeSeparators(CataloguePath())));
    }
    // The catalogue in memory changes only after the file is saved, so a failed save leaves the
    // old prices and items in use.
    if (!edited.Save(CataloguePath(), folder_.SettingsLockPath(), error)) return false;
    catalogue_ = edited;
    catalogueRead_ = true;
    return true;
}

// The order matters: the item must be found before its other fields are read. Stock is not checked
// here; a sale beyond it is allowed, and ShortStockText gives the words for it.
std::optional<GoodsLine> Goods::LineFor(qint64 itemId, int quantity, QString* error) const {
    const GoodsItem* item = catalogue_.Find(itemId);
    if (!item) {
        Refuse(error, QStringLiteral("没有编号为 %1 的商品").arg(itemId));
        return std::nullopt;
    }
    if (item->Stopped) {
        Refuse(error, QStringLiteral("商品“%1”已停售").arg(item->Name));
        return std::nullopt;
    }
    if (quantity < 1 || quantity > TableGoodsEntry::kMaxQuantity) {
        Refuse(error,
               QStringLiteral("数量必须是 1 到 %1 之间的整数").arg(TableGoodsEntry::kMaxQuantity));
        return std::nullopt;
    }
    return GoodsLine::Of(*item, quantity);
}

// A table is in use when the state file lists it as open; a number outside 1..10 is refused even
// if listed.
bool Goods::tableInUse(int table) const {
    if (table < 1 || table > kTables) return false;
    for (const OpenTableEntry& t : state_.State().Tables)
        if (t.Number == table) return true;
    return false;
}

// All operations that move goods end here. The stock is worked out on a copy, because its snapshot
// must go into the same change as the line: saved apart, a crash between the two could leave a
// line whose goods were not counted, or counted twice. The alongside callback runs once the line
// has its number and before the save, so it can add to the change. *made is filled in even when
// the result is false.
bool Goods::record(const JournalEvent& event, const QDateTime& when,
                   const std::function<void(const KeptJournalLine&, StateFile::Change*)>& alongside,
                   QString* error, KeptJournalLine* made) {
    const KeptJournalLine line = books_.Prepare(event, when);
    GoodsStock after = stock_;
    JournalLine parsed;
    // A line that does not parse moves no stock, but the copy is still marked as counted up to it.
    if (JournalLine::Parse(line.Bytes.chopped(1), &parsed, nullptr, nullptr, false))
        after.Visit(parsed);
    after.CountedUpTo(line);
    // One replacement: the line, what it changes, and the stock after it.
    StateFile::Change change = books_.Keeping(line);
    change.Notes.insert(GoodsStock::NoteName(), after.Snapshot());
    if (alongside) alongside(line, &change);
    const bool kept = state_.Keep(change);
    // A false from Keep does not settle it: the line's number is looked up before the user is told
    // it was not saved.
    const bool onDisk = kept || state_.OnDisk(change.Appends.first().Seq);
    // Taken over even after a failed save, because the program still holds the line for the next
    // save; the stock in memory must agree with it.
    stock_ = after;
    QString notWritten;
    // Why the journal was not written is not passed on: the result depends on the state file,
    // which already holds the line when onDisk is true.
    books_.Flush(&notWritten);
    if (made) *made = line;
    if (!onDisk) {
        return Refuse(error,
                      QStringLiteral("这一笔没有保存到球桌状态文件：%1\n程序仍保留它，将在下一次"
                                     "保存时再次写入；程序若在此之前结束，它将丢失。")
                          .arg(state_.LastError()));
    }
    if (error) error->clear();
    return true;
}

bool Goods::PutOnTable(int table, qint64 itemId, int quantity, const QDateTime& when,
                       QString* error, GoodsLine* added) {
    if (!tableInUse(table))
        return Refuse(error, QStringLiteral("%1号桌没有在使用中，不能加商品").arg(table));
    std::optional<GoodsLine> line = LineFor(itemId, quantity, error);
    if (!line) return false;
    // The rows as they stand before this addition; the callback below builds the new list from
    // them, and the limit is checked here so that a full table makes no journal line.
    const QList<TableGoodsEntry> before = state_.TableGoods(table);
    if (before.size() >= TableGoodsEntry::kMaxLines)
        return Refuse(error, QStringLiteral("%1号桌已有%2行商品，不能再加；请把同一商品合并为一行")
                                 .arg(table)
                                 .arg(TableGoodsEntry::kMaxLines));
    const bool ok = record(
        GoodsAddedEvent(table, *line), when,
        [&](const KeptJournalLine& made, StateFile::Change* change) {
            // The number exists only once record has prepared the line, so it is filled in here,
            // before ToEntry copies the row. TakeOffTable later finds a row by its number, which
            // tells two rows of the same item apart.
            line->AddedSeq = made.Seq;
            change->GoodsTable = table;
            // The change carries the table's whole list, not just the new row, so the old rows
            // must go in first.
            change->Goods = before;
            change->Goods.append(line->ToEntry(table));
        },
        error, nullptr);
    if (added) *added = *line;
    return ok;
}

bool Goods::TakeOffTable(int table, qint64 addedSeq, const QString& reason, const QDateTime& when,
                         QString* error) {
    if (!tableInUse(table)) return Refuse(error, QStringLiteral("%1号桌没有在使用中").arg(table));
    QList<TableGoodsEntry> goods = state_.TableGoods(table);
    const auto it = std::find_if(goods.begin(), goods.end(), [addedSeq](const TableGoodsEntry& g) {
        return g.Seq == addedSeq;
    });
    if (it == goods.end())
        return Refuse(error, QStringLiteral("%1号桌上没有这一行商品").arg(table));
    const QString why = reason.trimmed();
    if (why.isEmpty()) return Refuse(error, QStringLiteral("请填写撤销商品的原因"));
    // Copied before the erase, which makes the iterator invalid; the event still needs the row's
    // item and price.
    const GoodsLine line = GoodsLine::FromEntry(*it);
    goods.erase(it);
    return record(
        GoodsRemovedEvent(table, line, why), when,
        [&](const KeptJournalLine&, StateFile::Change* change) {
            change->GoodsTable = table;
            change->Goods = goods;
        },
        error, nullptr);
}

QList<GoodsLine> Goods::OnTable(int table) const {
    QList<GoodsLine> lines;
    for (const TableGoodsEntry& e : state_.TableGoods(table)) lines.append(GoodsLine::FromEntry(e));
    return lines;
}

Money Goods::TableTotal(int table) const { return GoodsTotal(OnTable(table)); }

bool Goods::CounterSale(const QList<GoodsLine>& lines, const Payment& payment,
                        const QDateTime& when, QString* error, qint64* seq) {
    if (lines.isEmpty()) return Refuse(error, QStringLiteral("还没有选择商品"));
    if (lines.size() > TableGoodsEntry::kMaxLines)
        return Refuse(error,
                      QStringLiteral("一笔零售最多%1行商品").arg(TableGoodsEntry::kMaxLines));
    for (const GoodsLine& l : lines)
        if (l.ItemId < 1 || l.Name.isEmpty() || l.Quantity < 1 ||
            l.Quantity > TableGoodsEntry::kMaxQuantity || l.Price.IsNegative())
            return Refuse(error, QStringLiteral("商品“%1”的数量或单价不对").arg(l.Name));
    // Compared exactly, with no tolerance, so that the amount due and the goods in one journal
    // line cannot disagree.
    if (payment.Due != GoodsTotal(lines))
        return Refuse(error, QStringLiteral("应付金额 %1 与商品合计 %2 不符")
                                 .arg(payment.Due.Text(), GoodsTotal(lines).Text()));
    KeptJournalLine made;
    const bool ok =
        record(CounterSaleEvent(books_.Operator(), lines, payment), when, {}, error, &made);
    // Set once a line was made, saved or not; a sale refused by the checks above leaves *seq as it
    // was.
    if (seq) *seq = made.Seq;
    return ok;
}

// Unlike LineFor, this accepts an item whose sale is stopped. The cost may be left out, and a cost
// of zero passes.
bool Goods::Deliver(qint64 itemId, qint64 quantity, std::optional<Money> cost, const QString& note,
                    const QDateTime& when, QString* error) {
    const GoodsItem* item = catalogue_.Find(itemId);
    if (!item) return Refuse(error, QStringLiteral("没有编号为 %1 的商品").arg(itemId));
    if (quantity < 1 || quantity > kMaxDelivery)
        return Refuse(error, QStringLiteral("入库数量必须是 1 到 %1 之间的整数").arg(kMaxDelivery));
    if (cost && cost->IsNegative()) return Refuse(error, QStringLiteral("进价不能是负数"));
    return record(DeliveryEvent(*item, quantity, cost, note.trimmed()), when, {}, error, nullptr);
}

bool Goods::StockTake(qint64 itemId, qint64 counted, const QDateTime& when, QString* error) {
    const GoodsItem* item = catalogue_.Find(itemId);
    if (!item) return Refuse(error, QStringLiteral("没有编号为 %1 的商品").arg(itemId));
    if (counted < 0 || counted > kMaxDelivery)
        return Refuse(error, QStringLiteral("实点数量必须是 0 到 %1 之间的整数").arg(kMaxDelivery));
    // The event takes both the stock by the books and the count, so Stock is read before record
    // replaces stock_. A count of 0 is valid: the shelf may be empty.
    return record(StockTakeEvent(*item, Stock(itemId), counted), when, {}, error, nullptr);
}

QList<GoodsItem> Goods::LowStock() const {
    QList<GoodsItem> low;
    // Reaching the level is enough: with a LowLevel of 5, a stock of 5 is listed and 6 is not.
    for (const GoodsItem& i : catalogue_.Items())
        if (i.CountsStock && !i.Stopped && Stock(i.Id) <= i.LowLevel) low.append(i);
    return low;
}

QString Goods::ShortStockText(qint64 itemId, int quantity) const {
    const GoodsItem* item = catalogue_.Find(itemId);
    if (!item || !item->CountsStock) return QString();
    const qint64 stock = Stock(itemId);
    // Selling exactly the last ones gives no text. With 2 in stock and 5 asked for, the text names
    // a stock of -3 after the sale.
    if (stock - quantity >= 0) return QString();
    return QStringLiteral("“%1”库存只有 %2%3，售出 %4%3 后库存为 %5%3")
        .arg(item->Name)
        .arg(stock)
        .arg(item->Unit)
        .arg(quantity)
        .arg(stock - quantity);
}

Money Goods::StockValue() const {
    Money value;
    // Items without a cost add nothing, and a stock below zero is skipped so that it cannot lower
    // the value of the rest. 12 pieces at 250 fen add 3000.
    for (const GoodsItem& i : catalogue_.Items())
        if (i.CountsStock && i.Cost && Stock(i.Id) > 0)
            value += Money::FromFen(i.Cost->Fen() * Stock(i.Id));
    return value;
}
