#pragma once
// The goods service of the running program (one per run, made in main): the catalogue,
// the goods on the tables in use, counter sales, deliveries, stock-takes and the running
// stock. Every call that writes makes its journal line and keeps it in the state file in
// ONE replacement together with what it changes (a table's goods, the stock's snapshot),
// then appends the line: after any end of the program, both or neither.
//
// Each writing call returns false with *error in Chinese when the state file on disk does
// not hold the change; nothing the window may call saved happened then. (The change and
// its line stay in memory and go to disk with the next write that succeeds, as every
// state-file change does.)

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Books.h"
#include "GoodsCatalogue.h"
#include "GoodsLine.h"
#include "GoodsStock.h"
#include "Payment.h"
#include "ProgramFolder.h"
#include "StateFile.h"

class Goods {
public:
    Goods(ProgramFolder folder, Books& books, StateFile& state);
    ~Goods();
    Goods(const Goods&) = delete;
    Goods& operator=(const Goods&) = delete;

    // At start, after Books::Open and the state file's load: reads the catalogue and the
    // stock. False with *error when the catalogue file cannot be read (the catalogue is
    // then empty and is not saved over until the administrator saves it).
    bool Open(QString* error);
    // set/商品.txt.
    QString CataloguePath() const;

    const GoodsCatalogue& Catalogue() const { return catalogue_; }
    // The administrator's edited catalogue, saved first; kept only when saved.
    bool SaveCatalogue(const GoodsCatalogue& edited, QString* error);

    // A line for the item (from the catalogue, at its price now); nullopt with *error when
    // no such item or the quantity is not 1..9999.
    std::optional<GoodsLine> LineFor(qint64 itemId, int quantity, QString* error) const;

    // Puts goods on a table in use (加商品). *added: the line as kept (its AddedSeq set).
    bool PutOnTable(int table, qint64 itemId, int quantity, const QDateTime& when, QString* error,
                    GoodsLine* added = nullptr);
    // Takes a line put on by mistake off a table before its checkout (撤销商品 with reason).
    bool TakeOffTable(int table, qint64 addedSeq, const QString& reason, const QDateTime& when,
                      QString* error);
    QList<GoodsLine> OnTable(int table) const;
    Money TableTotal(int table) const;

    // A counter sale (零售), paid at once: payment settled on GoodsTotal(lines) (see
    // OnGrandTotal / PaymentInput with DueText = GoodsTotal(lines).Text()). *seq: its line.
    bool CounterSale(const QList<GoodsLine>& lines, const Payment& payment, const QDateTime& when,
                     QString* error, qint64* seq = nullptr);
    // A delivery (入库): quantity 1..999999, cost price per unit optional.
    bool Deliver(qint64 itemId, qint64 quantity, std::optional<Money> cost, const QString& note,
                 const QDateTime& when, QString* error);
    // A stock-take (盘点): the counted quantity (>= 0) against the booked stock.
    bool StockTake(qint64 itemId, qint64 counted, const QDateTime& when, QString* error);

    qint64 Stock(qint64 itemId) const { return stock_.Of(itemId); }
    // Items whose stock is counted, at or below their level (a level of 0 names stock <= 0).
    QList<GoodsItem> LowStock() const;
    // When selling quantity of the item takes its counted stock below zero: a message
    // naming the item and its stock ("…库存 2瓶，售出 3瓶后为 -1瓶"); empty otherwise.
    // Selling is allowed all the same.
    QString ShortStockText(qint64 itemId, int quantity) const;
    // The value of the stock at cost: counted items with a cost price and stock above 0.
    Money StockValue() const;

    // How the stock was found at Open (for the tests and the log).
    const GoodsStock::Loaded& StockLoad() const { return stockLoad_; }

private:
    bool tableInUse(int table) const;
    // Makes the event's line and keeps it with the stock after it and what alongside adds
    // to the change (a table's goods), in one replacement; then appends it.
    bool record(const JournalEvent& event, const QDateTime& when,
                const std::function<void(const KeptJournalLine&, StateFile::Change*)>& alongside,
                QString* error, KeptJournalLine* made);

    ProgramFolder folder_;
    Books& books_;
    StateFile& state_;
    GoodsCatalogue catalogue_;
    bool catalogueRead_ = true;
    GoodsStock stock_;
    bool stockLoaded_ = false;
    GoodsStock::Loaded stockLoad_;
};
