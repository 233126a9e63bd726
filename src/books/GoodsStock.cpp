/*
 * Keeps a count per item by adding up the moves found in journal lines, along with the number,
 * place and chain value of the last line counted. Snapshot writes that state as text and
 * FromSnapshot reads it back. Load starts from such a text, reads the journal lines after it or
 * else the whole journal, then adds the lines still waiting to be written. No line may be counted
 * twice, which Load guards by comparing line numbers with seq_.
 */
#include "GoodsStock.h"

#include <algorithm>

#include "GoodsLine.h"
#include "JournalFile.h"

namespace {

const QByteArray kSnapshotVersion = QByteArrayLiteral("1");

// Accepts only the form QByteArray::number writes: 007 and +7 are refused, as both print back as
// 7. The limit of 20 characters just holds the longest value, -9223372036854775808.
bool ToInt64(const QByteArray& text, qint64* out) {
    if (text.isEmpty() || text.size() > 20) return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || QByteArray::number(value) != text) return false;
    *out = value;
    return true;
}

// The chain value at the end of a whole line as the journal holds it.
QByteArray ChainOfBytes(const QByteArray& bytes) {
    const QByteArray line = bytes.endsWith('\n') ? bytes.chopped(1) : bytes;
    return line.right(JournalLine::kChainChars);
}

}  // namespace

// An item not met before starts from 0. The place at_ is left alone, as a JournalLine is not asked
// for it here; the caller must set it afterwards.
void GoodsStock::Visit(const JournalLine& line) {
    for (const StockMove& m : StockMovesOf(line))
        if (m.ItemId > 0) stock_[m.ItemId] += m.Change;
    seq_ = line.Seq;
    chain_ = line.Chain;
}

void GoodsStock::CountedUpTo(qint64 seq, qint64 at, const QByteArray& chain) {
    seq_ = seq;
    at_ = at;
    chain_ = chain;
}

void GoodsStock::CountedUpTo(const KeptJournalLine& line) {
    CountedUpTo(line.Seq, line.At, ChainOfBytes(line.Bytes));
}

QByteArray GoodsStock::Snapshot() const {
    QByteArray out = kSnapshotVersion + ' ' + QByteArray::number(seq_) + ' ' +
                     QByteArray::number(at_) + ' ' + chain_ + '\n';
    // A hash has no fixed order; sorting makes equal stocks give equal bytes.
    QList<qint64> ids = stock_.keys();
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids)
        out += QByteArray::number(id) + ' ' + QByteArray::number(stock_.value(id)) + '\n';
    return out;
}

bool GoodsStock::FromSnapshot(const QByteArray& bytes, GoodsStock* out) {
    if (!bytes.endsWith('\n')) return false;
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    const QList<QByteArray> head = lines.first().split(' ');
    GoodsStock s;
    // An empty chain value is accepted only with number 0, when nothing has been counted. A place
    // of -1 means it is not known.
    if (head.size() != 4 || head[0] != kSnapshotVersion || !ToInt64(head[1], &s.seq_) ||
        s.seq_ < 0 || !ToInt64(head[2], &s.at_) || s.at_ < -1 ||
        (head[3].size() != JournalLine::kChainChars && !(s.seq_ == 0 && head[3].isEmpty())))
        return false;
    s.chain_ = head[3];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        qint64 id = 0, count = 0;
        // A repeated id is refused, since insert would silently replace the first count.
        if (f.size() != 2 || !ToInt64(f[0], &id) || id <= 0 || !ToInt64(f[1], &count) ||
            s.stock_.contains(id))
            return false;
        s.stock_.insert(id, count);
    }
    *out = s;
    return true;
}

GoodsStock GoodsStock::Load(const QByteArray& snapshot, const Books& books, Loaded* loaded) {
    Loaded l;
    const qint64 last = books.LastSeq();
    GoodsStock stock;
    const bool known = !snapshot.isEmpty() && FromSnapshot(snapshot, &stock);
    // The lines the journal file holds, from `from` on; the first one read must be the
    // snapshot's own line when `expect` is set.
    auto read = [&](qint64 from, bool expect) {
        JournalReader reader;
        QString error;
        if (!reader.Open(books.Path(), from, &error)) {
            l.Error = error;
            return false;
        }
        JournalReader::Line raw;
        bool first = true;
        while (reader.Next(&raw)) {
            JournalLine line;
            const bool parsed = raw.Complete && !raw.TooLong &&
                                JournalLine::Parse(raw.Bytes, &line, nullptr, nullptr, false);
            ++l.LinesRead;
            if (first && expect) {
                first = false;
                // The snapshot already counts this line, so it is compared and not visited. The
                // number alone would not do: another copy of the journal can hold a different line
                // under it.
                if (!parsed || line.Seq != stock.seq_ || line.Chain != stock.chain_) {
                    l.BytesRead += reader.BytesRead();
                    return false;
                }
                continue;
            }
            first = false;
            if (!parsed || line.Seq <= stock.seq_) continue;  // the header, or not the program's
            stock.Visit(line);
            stock.at_ = raw.Offset;
        }
        l.BytesRead += reader.BytesRead();
        if (!reader.Error().isEmpty()) l.Error = reader.Error();
        return true;
    };
    bool done = known && stock.seq_ == last;
    // A snapshot numbered beyond the journal's last line fails both tests and leads to the whole
    // read.
    if (!done && known && stock.seq_ > 0 && stock.seq_ < last && stock.at_ >= 0)
        done = read(stock.at_, true);
    if (!done) {
        // No snapshot, or one that does not fit this journal: the whole journal, once.
        stock = GoodsStock();
        l.Whole = true;
        read(0, false);
    }
    // Lines made but not yet in the journal file count too.
    for (const KeptJournalLine& kept : books.Unwritten()) {
        JournalLine line;
        // Skips lines the read above already counted from the file.
        if (kept.Seq <= stock.seq_ ||
            !JournalLine::Parse(kept.Bytes.chopped(1), &line, nullptr, nullptr, false))
            continue;
        stock.Visit(line);
        stock.at_ = kept.At;
    }
    if (stock.seq_ != last) {
        // The journal's last line moves no stock (or could not be read): counted up to it.
        stock.seq_ = last;
        const JournalMark mark = books.Mark();
        if (mark.Seq == last) {
            stock.at_ = mark.Offset;
            stock.chain_ = mark.Chain;
        } else {
            // A snapshot taken in this state has a number but no chain value, which FromSnapshot
            // refuses, so CountedUpTo has to supply both place and chain first.
            stock.at_ = -1;
            stock.chain_.clear();
        }
    }
    if (loaded) *loaded = l;
    return stock;
}
