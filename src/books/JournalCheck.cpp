// One pass with one line of look-ahead tells the kinds of fault apart: a line whose
// number is right but whose chain value is not was edited (or, when the line after it
// checks in its place, was inserted); a number ahead of the one due means lines were
// deleted (or, when the due one follows, two lines were swapped); a number behind it is an
// inserted line. After a fault the check takes up the chain again from the line's own
// chain value, so one edit is named once and the lines after it are still checked.

#include "JournalCheck.h"

#include <QFileInfo>
#include <QSet>

#include "JournalFile.h"

namespace {

const QString kProblemSeq = QStringLiteral("序号");

// Works on raw bytes, so it can reach the chain value of a line that does not parse. An index past
// the last field gives empty bytes.
QByteArray Field(const QByteArray& line, int index) {
    const QList<QByteArray> f = line.split('\t');
    return index < f.size() ? f[index] : QByteArray();
}

// Line and Body are used for checking only when Ok is true; Why ends up in the fault text when it
// is not.
struct Parsed {
    bool Ok = false;
    JournalLine Line;
    QByteArray Body;
    QString Why;
};

Parsed ParseLine(const JournalReader::Line& raw, bool withTime) {
    Parsed p;
    if (raw.TooLong) {
        p.Why = QStringLiteral("这一行过长");
    } else if (!raw.Complete) {
        p.Why = QStringLiteral("这一行不完整");
    } else {
        p.Ok = JournalLine::Parse(raw.Bytes, &p.Line, &p.Body, &p.Why, withTime);
    }
    return p;
}

// What the totals become after line l, from those before it.
void Advance(const JournalLine& l, qint64* takings, qint64* voids) {
    if (JournalKinds::IsSale(l.Kind)) *takings += l.AmountFen;
    if (l.Kind == JournalKinds::kVoid) *voids += l.AmountFen;
}

// Follows the chain through a journal, keeping what the next line must have: its number, the chain
// value before it and the totals so far. The order is Watch, Start, Walk, then NoteEndAgainstMark
// and last Finish, which alone moves the gathered faults into the result. The result is held by
// reference and must outlive the walker.
class Walker {
public:
    Walker(JournalCheckResult* result, const std::function<void(const JournalLine&)>& visit,
           bool visitTimes = true)
        : r_(*result), visit_(visit), timed_(visit && visitTimes) {}

    void Start(qint64 expected, QByteArray chain, qint64 takings, qint64 voids) {
        expected_ = expected;
        chain_ = std::move(chain);
        takings_ = takings;
        voids_ = voids;
        // The line before the first one due, so a journal with only a header reports 0.
        r_.LastSeq = expected - 1;
        r_.LastChain = chain_;
        r_.TakingsFen = takings;
        r_.VoidsFen = voids;
    }

    void Walk(JournalReader& reader, const std::atomic_bool* stop = nullptr) {
        JournalReader::Line raw;
        while (reader.Next(&raw)) {
            // Looked at once per line taken here. The flag carries no other data, so relaxed order
            // is enough.
            if (stop && stop->load(std::memory_order_relaxed)) {
                r_.Stopped = true;
                return;
            }
            ++r_.Lines;
            one(reader, raw);
        }
    }

    // Faults wait in found_ because a line further on may still record them as known.
    void Fault(qint64 seq, const QString& what) { found_.append({seq, what}); }

    // Faults recorded by a 账本问题 line are not reported again.
    void Finish() {
        for (const JournalFault& f : found_) {
            if (known_.contains(f.Seq)) {
                if (r_.Known.size() < JournalCheckResult::kMaxFaults) r_.Known.append(f);
                continue;
            }
            if (r_.Faults.size() < JournalCheckResult::kMaxFaults)
                r_.Faults.append(f);
            else
                ++r_.MoreFaults;
        }
    }

    // An invalid mark counts as seen, as there is nothing to look for.
    bool Seen(const JournalMark& mark) const { return seenMark_ || !mark.Valid(); }
    void Watch(const JournalMark& mark) { mark_ = mark; }

private:
    // Judges a line against the state of the moment. Asked about the following line before the
    // current one is accepted, it tells whether the journal runs on as if the current one were not
    // there.
    bool chains(const Parsed& p) const {
        return p.Ok && p.Line.Seq == expected_ &&
               JournalLine::ChainOf(chain_, p.Body) == p.Line.Chain;
    }

    // Makes l the line the next one is checked against. With checked false, after a fault, its
    // totals are taken over uncompared and r_.Last stays at the last line that did check.
    void accept(const Parsed& p, const JournalReader::Line& raw, bool checked) {
        const JournalLine& l = p.Line;
        if (checked) {
            qint64 takings = takings_, voids = voids_;
            Advance(l, &takings, &voids);
            if (takings != l.TakingsFen || voids != l.VoidsFen)
                Fault(l.Seq, QStringLiteral("第%1条的累计金额与前面的记录不符").arg(l.Seq));
        }
        if (l.Kind == JournalKinds::kProblem) {
            bool ok = false;
            const qint64 named = l.Detail(kProblemSeq).toLongLong(&ok);
            if (ok) known_.insert(named);
        }
        // The values come from the line itself, not from the sums reckoned above, so a wrong total
        // is named once and not again at every later line.
        chain_ = l.Chain;
        expected_ = l.Seq + 1;
        takings_ = l.TakingsFen;
        voids_ = l.VoidsFen;
        r_.LastSeq = l.Seq;
        r_.LastKind = l.Kind;
        r_.LastChain = l.Chain;
        r_.TakingsFen = l.TakingsFen;
        r_.VoidsFen = l.VoidsFen;
        if (checked) {
            // The length counts the LF, which raw.Bytes leaves out. previous_ lets Tail check this
            // very line again later.
            r_.Last = JournalMark{raw.Offset, raw.Bytes.size() + 1, l.Seq,     previous_,
                                  l.Chain,    l.TakingsFen,         l.VoidsFen};
        }
        // The number alone is not enough: a replaced journal can hold another line under it.
        if (mark_.Valid() && l.Seq == mark_.Seq && l.Chain == mark_.Chain) seenMark_ = true;
        if (visit_) visit_(l);
    }

    // Checks one line and, when it does not fit, uses the line after it to decide what happened.
    // Returning without accept leaves the state as it was, so the following line is checked as the
    // one due.
    void one(JournalReader& reader, const JournalReader::Line& raw) {
        const Parsed p = ParseLine(raw, timed_);
        // Must come before accept, which overwrites chain_.
        previous_ = chain_;
        if (chains(p)) {
            accept(p, raw, true);
            return;
        }
        const qint64 due = expected_;
        JournalReader::Line nextRaw;
        // Peek leaves the line in the reader, so Walk still meets it unless it is taken below.
        const bool hasNext = reader.Peek(&nextRaw);
        const Parsed next = hasNext ? ParseLine(nextRaw, timed_) : Parsed{};
        const bool nextChains = chains(next);
        if (!p.Ok) {
            // The following line fits right after the last accepted one, so this one is extra and
            // takes up no number.
            if (nextChains) {
                Fault(
                    due,
                    QStringLiteral("第%1条之前插入了一行无法读取的内容（%2）").arg(due).arg(p.Why));
                return;
            }
            // Called cut off only when nothing follows; an incomplete line elsewhere counts as
            // changed.
            Fault(due, !raw.Complete && !hasNext
                           ? QStringLiteral("第%1条不完整：账本末尾被截断").arg(due)
                           : QStringLiteral("第%1条无法读取，已被改动（%2）").arg(due).arg(p.Why));
            // Takes the chain up again from the line's own chain value, if it has one.
            const QByteArray chain = Field(raw.Bytes, JournalLine::kFields - 1);
            if (chain.size() == JournalLine::kChainChars) chain_ = chain;
            // The unreadable line still uses up its number, so the next one is expected one
            // higher.
            ++expected_;
            return;
        }
        const qint64 seq = p.Line.Seq;
        if (seq == due) {
            // Two lines carry the due number and the second one fits, so the first is the inserted
            // one.
            if (nextChains) {
                Fault(due, QStringLiteral("第%1条之前插入了一行").arg(due));
                return;
            }
            Fault(due, QStringLiteral("第%1条被改动（校验值不符）").arg(due));
            accept(p, raw, false);
        } else if (seq > due) {
            if (nextChains) {
                // The one due comes next: the two were swapped.
                Fault(due, QStringLiteral("第%1条与第%2条的顺序被调换").arg(due).arg(seq));
                // Takes the line only peeked at so far. Walk counts just the lines it fetched
                // itself, hence the extra count here. With 7 due and 8, 7 in the file, 7 is
                // accepted first and then 8.
                reader.Next(&nextRaw);
                ++r_.Lines;
                accept(next, nextRaw, true);
                previous_ = chain_;
                // Worked out before accept replaces chain_. It tells a plain swap from one where
                // the moved line was changed as well.
                const bool following = JournalLine::ChainOf(chain_, p.Body) == p.Line.Chain;
                accept(p, raw, false);
                if (!following) Fault(seq, QStringLiteral("第%1条被改动（校验值不符）").arg(seq));
                return;
            }
            // With 5 due, a line numbered 6 means 5 is gone, and one numbered 9 means 5 to 8 are
            // gone.
            Fault(due, seq == due + 1
                           ? QStringLiteral("第%1条被删除").arg(due)
                           : QStringLiteral("第%1条至第%2条被删除").arg(due).arg(seq - 1));
            accept(p, raw, false);
        } else {
            // No accept here: the due number stands, and the next line is tried against it.
            Fault(due,
                  QStringLiteral("第%1条之前插入了一行（序号%2，与前面重复）").arg(due).arg(seq));
        }
    }

    JournalCheckResult& r_;
    std::function<void(const JournalLine&)> visit_;
    bool timed_ = false;
    qint64 expected_ = 1;
    QByteArray chain_;
    // The chain value before the line now being checked; it becomes PreviousChain in r_.Last.
    QByteArray previous_;
    qint64 takings_ = 0;
    qint64 voids_ = 0;
    QList<JournalFault> found_;
    QSet<qint64> known_;
    JournalMark mark_;
    bool seenMark_ = false;
};

// The last whole line of the file, read from its end.
bool LastLine(const QString& path, qint64 size, JournalReader::Line* line) {
    JournalReader reader;
    QString error;
    if (!reader.Open(path, std::max<qint64>(0, size - JournalLine::kMaxBytes - 1), &error))
        return false;
    bool any = false;
    JournalReader::Line raw;
    bool first = size > JournalLine::kMaxBytes + 1;  // starts inside a line: skip it
    while (reader.Next(&raw)) {
        if (first) {
            first = false;
            continue;
        }
        if (raw.Complete && !raw.TooLong) {
            *line = raw;
            any = true;
        }
    }
    return any;
}

bool OpenHeader(const QString& path, JournalReader* reader, JournalCheckResult* r,
                QByteArray* start, qint64 limit) {
    QString error;
    if (!reader->Open(path, 0, &error, limit)) {
        r->Error = error;
        // exists() follows links, so a link to nowhere would look missing without the second test.
        r->Missing = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        return false;
    }
    r->Size = reader->FileSize();
    JournalReader::Line head;
    if (!reader->Next(&head)) {
        r->Read = reader->Error().isEmpty();
        r->Error = reader->Error();
        return false;  // empty
    }
    QString why;
    *start = head.Complete ? JournalHeader::StartOf(head.Bytes, &why) : QByteArray();
    if (start->isEmpty()) {
        r->Error = QStringLiteral("账本的第一行不是账本标题（%1）")
                       .arg(why.isEmpty() ? QStringLiteral("不完整") : why);
        return false;
    }
    return true;
}

// Compares where the walk ended with the line the mark names, so it must run after the walk and
// before Finish. With the mark at 50 and the last line at 47, the fault is put at 48 and LastSeq
// becomes 50; with the last line at 60, the fault is put at 50 and LastSeq stays 60.
void NoteEndAgainstMark(const JournalMark& mark, const Walker& walker, JournalCheckResult* r,
                        Walker* w) {
    if (!mark.Valid() || walker.Seen(mark)) return;
    if (r->LastSeq < mark.Seq)
        w->Fault(r->LastSeq + 1,
                 QStringLiteral(
                     "第%1条起的记录缺失：账本被截短或换成了较旧的副本（上次确认已写到第%2条）")
                     .arg(r->LastSeq + 1)
                     .arg(mark.Seq));
    else
        w->Fault(mark.Seq,
                 QStringLiteral("第%1条不在原处：账本被改动或换成了其他副本").arg(mark.Seq));
    // Numbering goes on after the mark, never back.
    if (r->LastSeq <= mark.Seq) {
        r->LastSeq = mark.Seq;
        r->LastKind.clear();
        r->LastChain = mark.Chain;
        r->TakingsFen = mark.TakingsFen;
        r->VoidsFen = mark.VoidsFen;
        r->Last = mark;
    }
}

}  // namespace

// Seven fields parted by single spaces. FromText compares its input with this output, so both must
// change together.
QByteArray JournalMark::ToText() const {
    return QByteArray::number(Offset) + ' ' + QByteArray::number(Length) + ' ' +
           QByteArray::number(Seq) + ' ' + PreviousChain + ' ' + Chain + ' ' +
           QByteArray::number(TakingsFen) + ' ' + QByteArray::number(VoidsFen);
}

JournalMark JournalMark::FromText(const QByteArray& text) {
    const QList<QByteArray> f = text.split(' ');
    JournalMark m;
    if (f.size() != 7) return JournalMark{};
    bool ok[5] = {};
    m.Offset = f[0].toLongLong(&ok[0]);
    m.Length = f[1].toLongLong(&ok[1]);
    m.Seq = f[2].toLongLong(&ok[2]);
    m.PreviousChain = f[3];
    m.Chain = f[4];
    m.TakingsFen = f[5].toLongLong(&ok[3]);
    m.VoidsFen = f[6].toLongLong(&ok[4]);
    for (bool b : ok)
        if (!b) return JournalMark{};
    // Writing the mark out again catches numbers in another form, such as 007. A mark without its
    // previous chain value, like the one Tail builds from the last line, is refused too.
    if (m.ToText() != text || !m.Valid() || m.Length < 1 ||
        m.PreviousChain.size() != JournalLine::kChainChars)
        return JournalMark{};
    return m;
}

JournalCheckResult JournalCheck::Whole(const QString& path, const JournalMark& mark,
                                       const std::function<void(const JournalLine&)>& visit,
                                       qint64 limit, const std::atomic_bool* stop,
                                       bool visitTimes) {
    JournalCheckResult r;
    JournalReader reader;
    QByteArray start;
    Walker walker(&r, visit, visitTimes);
    walker.Watch(mark);
    if (OpenHeader(path, &reader, &r, &start, limit)) {
        walker.Start(1, start, 0, 0);
        walker.Walk(reader, stop);
        // Leaves before Finish, so a stopped check lists no faults.
        if (r.Stopped) return r;
        r.Read = reader.Error().isEmpty();
        r.Error = reader.Error();
    }
    // After a read error the unread lines would look lost, so the end is compared only when the
    // reading went through or the size is 0.
    if (r.Read || r.Size == 0) NoteEndAgainstMark(mark, walker, &r, &walker);
    walker.Finish();
    r.BytesRead = reader.BytesRead();
    return r;
}

// Checks only from the marked line on, which costs what was added since the mark. If that line no
// longer fits, it falls back to looking at the last line alone.
JournalCheckResult JournalCheck::Tail(const QString& path, const JournalMark& mark) {
    constexpr qint64 kWholeBelow = 1024 * 1024;
    JournalFile file(path);
    QString error;
    const qint64 size = file.Size(&error);
    if (size < 0) {
        JournalCheckResult r;
        r.Error = error;
        r.Missing = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        return r;
    }
    // Without a mark there is no place to start from, so a journal of up to 1048576 bytes is
    // checked whole.
    if (!mark.Valid() && size <= kWholeBelow) return Whole(path, mark);

    JournalCheckResult r;
    r.Size = size;
    Walker walker(&r, {});
    walker.Watch(mark);
    JournalReader reader;
    if (mark.Valid() && size >= mark.Offset + mark.Length &&
        reader.Open(path, mark.Offset, &error)) {
        JournalReader::Line raw;
        walker.Start(mark.Seq, mark.PreviousChain, mark.TakingsFen, mark.VoidsFen);
        // Only peeked at, so that Walk below checks the marked line again as its first.
        if (reader.Peek(&raw) && raw.Offset == mark.Offset && raw.Bytes.size() + 1 == mark.Length &&
            Field(raw.Bytes, JournalLine::kFields - 1) == mark.Chain) {
            // The marked line must check against the chain value kept before it.
            JournalLine l;
            QByteArray body;
            if (JournalLine::Parse(raw.Bytes, &l, &body, nullptr) && l.Seq == mark.Seq &&
                JournalLine::ChainOf(mark.PreviousChain, body) == mark.Chain) {
                // Its totals are the mark's: start from before it.
                qint64 takings = l.TakingsFen, voids = l.VoidsFen;
                // With totals of 7010 fen and a sale of 2010, the walk starts from 5000, and
                // Advance comes back to 7010 at the marked line.
                if (JournalKinds::IsSale(l.Kind)) takings -= l.AmountFen;
                if (l.Kind == JournalKinds::kVoid) voids -= l.AmountFen;
                walker.Start(mark.Seq, mark.PreviousChain, takings, voids);
                walker.Walk(reader);
                r.Read = reader.Error().isEmpty();
                r.Error = reader.Error();
                NoteEndAgainstMark(mark, walker, &r, &walker);
                walker.Finish();
                r.BytesRead = reader.BytesRead();
                return r;
            }
        }
    }
    // The marked line is not where it was (or there is no mark): go on from the file's last
    // line, or from the mark when that lies beyond it.
    JournalReader::Line last;
    JournalLine l;
    QByteArray body;
    if (LastLine(path, size, &last) && JournalLine::Parse(last.Bytes, &l, &body, nullptr)) {
        r.LastSeq = l.Seq;
        r.LastKind = l.Kind;
        r.LastChain = l.Chain;
        r.TakingsFen = l.TakingsFen;
        r.VoidsFen = l.VoidsFen;
        // The line was parsed, but its chain value was not compared with anything, so the previous
        // one is left empty.
        r.Last = JournalMark{last.Offset, last.Bytes.size() + 1, l.Seq,     QByteArray(),
                             l.Chain,     l.TakingsFen,          l.VoidsFen};
    }
    r.Read = true;
    // A file that ends before the mark lost lines at its end; one that goes on past it
    // changed before it, which the whole check names.
    if (mark.Valid() && r.LastSeq >= mark.Seq) {
        r.NeedsWholeCheck = true;
    } else {
        NoteEndAgainstMark(mark, walker, &r, &walker);
    }
    walker.Finish();
    return r;
}
