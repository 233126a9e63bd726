#pragma once
// The running stock of every item, as the journal's lines give it: 入库 and 盘点 差异 in,
// 加商品 and 零售 out, 撤销商品 back in. It costs no read of the whole journal at start: the
// state file keeps a snapshot (note "goods_stock") with every journal line it keeps, in the
// same replacement, naming the journal line it counts up to (its number, where it was made
// and its chain value). At start the snapshot is taken as it is when the journal's last line
// is that one; when lines follow it (lines that were appended without a state-file write),
// only those are read, from its place, after checking that the line there is the one
// named; only a snapshot that does not fit the journal (missing, or naming a line the
// journal does not have there) costs one whole read.

#include <QByteArray>
#include <QHash>
#include <QList>

#include "Books.h"

class GoodsStock {
public:
    qint64 Of(qint64 itemId) const { return stock_.value(itemId); }
    const QHash<qint64, qint64>& All() const { return stock_; }

    // Counts one journal line (any kind; only the goods lines move the stock).
    void Visit(const JournalLine& line);

    // The snapshot after the line last counted (seq, where it was made, its chain).
    QByteArray Snapshot() const;
    static bool FromSnapshot(const QByteArray& bytes, GoodsStock* out);
    qint64 Seq() const { return seq_; }
    qint64 At() const { return at_; }
    QByteArray Chain() const { return chain_; }
    // Notes the line last counted (by Visit, or by the one who made it).
    void CountedUpTo(qint64 seq, qint64 at, const QByteArray& chain);
    void CountedUpTo(const KeptJournalLine& line);

    struct Loaded {
        bool Whole = false;    // the whole journal had to be read
        qint64 LinesRead = 0;  // journal lines read to get here
        qint64 BytesRead = 0;
        QString Error;  // the journal could not be read (the stock is then what was read)
    };
    // At start, after Books::Open: from the snapshot, with the lines after it.
    static GoodsStock Load(const QByteArray& snapshot, const Books& books, Loaded* loaded);

    static QByteArray NoteName() { return QByteArrayLiteral("goods_stock"); }

private:
    QHash<qint64, qint64> stock_;
    qint64 seq_ = 0;
    qint64 at_ = -1;
    QByteArray chain_;
};
