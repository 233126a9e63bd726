// The journal's numbering and chain live here and nowhere else: a line gets its number,
// its chain value and the totals after it when it is made, so the same bytes are kept in
// the state file and appended to the journal, and the next start can tell by comparing
// bytes whether the append happened.

#include "Books.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <utility>

#include "BooksTally.h"
#include "BusinessDay.h"
#include "JournalBackReader.h"
#include "JournalFile.h"
#include "JournalFollower.h"
#include "PaymentEvents.h"

namespace {

// Lines the state file keeps before they are appended: those that move money, and the
// closes, whose counted figures the operator typed once and must find after any end.
bool KeptFirst(const JournalEvent& event) {
    return event.AmountFen != 0 || JournalKinds::IsSale(event.Kind) ||
           event.Kind == JournalKinds::kVoid || event.Kind == JournalKinds::kCashIn ||
           event.Kind == JournalKinds::kCashOut || event.Kind == JournalKinds::kRepayment ||
           event.Kind == ClosingKinds::kShiftClose || event.Kind == ClosingKinds::kDayClose;
}

}  // namespace

struct Books::Followed {
    JournalFollower Follower;
    OpenAccounts Accounts;
    VoidsByCashier Voids;
};

Books::Books(QString journalPath)
    : path_(std::move(journalPath)), followed_(std::make_unique<Followed>()) {}

Books::~Books() = default;

bool Books::EnsureFile(QString* error) {
    if (start_.isEmpty() && state_) start_ = state_->Note(StartNote());
    QByteArray start;
    qint64 size = 0;
    fileReady_ = JournalFile(path_).Ensure(&start, &size, error, start_);
    if (fileReady_) start_ = start;
    return fileReady_;
}

bool Books::ready() {
    QString error;
    return fileReady_ || EnsureFile(&error);
}

Books::Started Books::Open(const QDateTime& now) {
    const JournalMark mark =
        state_ ? JournalMark::FromText(state_->Note(StateNote())) : JournalMark{};
    // The lines the last run kept go in first, each once, in their order.
    QString why;
    if (state_ && anyPendingInState()) state_->WriteKept(&why);
    Started started = Open(mark, {}, now);
    if (started.Error.isEmpty() && anyPendingInState()) started.Error = why;
    return started;
}

bool Books::pendingInState(const QByteArray& bytes) const {
    if (!state_) return false;
    for (const KeptAppend& a : state_->Unwritten())
        if (a.Kind == StateKind() && a.Bytes == bytes) return true;
    return false;
}

bool Books::anyPendingInState() const {
    if (!state_) return false;
    for (const KeptAppend& a : state_->Unwritten())
        if (a.Kind == StateKind()) return true;
    return false;
}

QList<KeptJournalLine> Books::Unwritten() const {
    if (!state_) return unwritten_;
    QList<KeptJournalLine> lines;
    for (const KeptAppend& a : state_->Unwritten()) {
        JournalLine l;
        if (a.Kind == StateKind() && JournalLine::Parse(a.Bytes.chopped(1), &l, nullptr, nullptr))
            lines.append({l.Seq, a.Offset, a.Bytes, QByteArray()});
    }
    return lines;
}

StateFile::Change Books::Keeping(const KeptJournalLine& line) const {
    StateFile::Change change;
    change.Appends << KeptAppend{StateKind(), 0, StateTarget(), KeptAppend::kNotYet, line.Bytes};
    change.Notes.insert(StateNote(), mark_.ToText());
    if (keepingNotes_) keepingNotes_(line, &change.Notes);
    return change;
}

void Books::noteWritten(const KeptJournalLine& line, qint64 at) {
    JournalLine l;
    if (!JournalLine::Parse(line.Bytes.chopped(1), &l, nullptr, nullptr)) return;
    mark_ = {at, line.Bytes.size(), l.Seq, line.PreviousChain, l.Chain, l.TakingsFen, l.VoidsFen};
    if (state_) state_->SetNote(StateNote(), mark_.ToText());
}

void Books::noteWrittenAtEnd(const KeptJournalLine& line) {
    // The state file made the line with the appends before it: nothing follows it.
    const qint64 size = JournalFile(path_).Size();
    if (size < line.Bytes.size()) return;
    JournalReader reader;
    QString error;
    JournalReader::Line last;
    if (!reader.Open(path_, size - line.Bytes.size(), &error) || !reader.Next(&last) ||
        last.Bytes + '\n' != line.Bytes)
        return;
    noteWritten(line, last.Offset);
    if (!anyPendingInState()) size_ = size;
}

Books::Started Books::Open(const JournalMark& mark, const QList<KeptJournalLine>& kept,
                           const QDateTime& now) {
    Started started;
    JournalFile file(path_);
    QByteArray start;
    qint64 size = 0;
    if (start_.isEmpty() && state_) start_ = state_->Note(StartNote());
    started.Ok = fileReady_ = file.Ensure(&start, &size, &started.Error, start_);
    if (started.Ok) {
        start_ = start;
    } else if (start_.isEmpty()) {
        // Lines are chained from the start value before the file can be made; the state
        // file keeps it for the header of the file made later.
        start_ = JournalHeader::NewStartValue();
        if (state_) state_->SetNote(StartNote(), start_);
    }
    start = start_;
    mark_ = mark;

    // The lines the last run kept go in first, in their order, each once.
    QList<KeptJournalLine> left;
    for (const KeptJournalLine& line : kept) {
        qint64 at = -1;
        QString error;
        if (started.Ok && left.isEmpty() &&
            file.Append(line.Bytes, line.At, &at, &error) != JournalFile::Outcome::Failed) {
            JournalLine l;
            if (JournalLine::Parse(line.Bytes.chopped(1), &l, nullptr, nullptr))
                mark_ = {at,      line.Bytes.size(), l.Seq,     line.PreviousChain,
                         l.Chain, l.TakingsFen,      l.VoidsFen};
            continue;
        }
        if (started.Error.isEmpty()) started.Error = error;
        left.append(line);
    }

    const JournalCheckResult checked = JournalCheck::Tail(path_, mark_);
    nextSeq_ = checked.LastSeq + 1;
    chain_ = checked.LastSeq > 0 ? checked.LastChain : start;
    takingsFen_ = checked.TakingsFen;
    voidsFen_ = checked.VoidsFen;
    if (checked.Last.Valid() && !checked.Last.PreviousChain.isEmpty()) mark_ = checked.Last;
    size_ = std::max<qint64>(checked.Size, size);
    if (!checked.Read && started.Ok) {
        started.Ok = false;
        started.Error = checked.Error;
    }
    // Lines kept but not written stay ahead of every new one.
    QString lastKind = checked.LastKind;
    if (state_) left = Unwritten();
    for (const KeptJournalLine& line : left) {
        JournalLine l;
        if (!JournalLine::Parse(line.Bytes.chopped(1), &l, nullptr, nullptr) || l.Seq < nextSeq_)
            continue;
        lastKind = l.Kind;
        if (!state_) unwritten_.append(line);
        nextSeq_ = l.Seq + 1;
        chain_ = l.Chain;
        takingsFen_ = l.TakingsFen;
        voidsFen_ = l.VoidsFen;
        size_ += line.Bytes.size();
    }
    // Every run ends its lines with 关机, the end by a signal included: the last line of
    // the run before, whether in the journal or still kept, tells whether it was cut off.
    // Decided before this start writes anything (a 账本问题 line, 开机).
    if (LastSeq() > 0 && !lastKind.isEmpty() && lastKind != JournalKinds::kProgramEnd)
        started.EndedWithoutClose = LastSeq();
    opened_ = true;
    started.Faults = checked.Faults;
    RecordFaults(checked.Faults, checked.MoreFaults, now);
    return started;
}

QDate Books::BusinessDayOf(const QDateTime& when) const {
    return BusinessDay::Of(when, businessDayStart_);
}

JournalLine Books::lineOf(const JournalEvent& event, const QDateTime& when) const {
    JournalLine line;
    line.Seq = nextSeq_;
    line.When = QDateTime(when.date(),
                          QTime(when.time().hour(), when.time().minute(), when.time().second()));
    line.BusinessDay = BusinessDay::Text(BusinessDayOf(when));
    line.Kind = event.Kind;
    line.Operator = event.Operator.isEmpty() ? Operator() : event.Operator;
    line.Table = event.Table;
    line.Amount = event.Amount;
    line.AmountFen = event.AmountFen;
    qint64 takings = takingsFen_, voids = voidsFen_;
    if (JournalKinds::IsSale(event.Kind)) takings += event.AmountFen;
    if (event.Kind == JournalKinds::kVoid) voids += event.AmountFen;
    line.TakingsFen = takings;
    line.VoidsFen = voids;
    line.Details = event.Details;
    return line;
}

KeptJournalLine Books::Prepare(const JournalEvent& event, const QDateTime& when) {
    JournalLine line = lineOf(event, when);
    const qint64 takings = line.TakingsFen, voids = line.VoidsFen;
    KeptJournalLine kept;
    kept.Seq = line.Seq;
    kept.At = size_;
    kept.PreviousChain = chain_;
    kept.Bytes = line.Seal(chain_);
    ++nextSeq_;
    chain_ = line.Chain;
    takingsFen_ = takings;
    voidsFen_ = voids;
    size_ += kept.Bytes.size();
    // With a state file, the line waits there (the caller keeps it by Keeping()).
    if (!state_) unwritten_.append(kept);
    last_ = kept;
    return kept;
}

bool Books::Flush(QString* error) {
    if (state_) {
        QString why;
        ready();  // a kept line never starts a journal without its header
        state_->WriteKept(&why);
        if (!last_.Bytes.isEmpty() && !pendingInState(last_.Bytes)) noteWrittenAtEnd(last_);
        const bool none = !anyPendingInState();
        if (error) *error = none ? QString() : why;
        return none;
    }
    JournalFile file(path_);
    QString why;
    while (!unwritten_.isEmpty()) {
        const KeptJournalLine& line = unwritten_.first();
        qint64 at = -1;
        if (file.Append(line.Bytes, line.At, &at, &why) == JournalFile::Outcome::Failed) {
            if (error) *error = why;
            return false;
        }
        JournalLine l;
        if (JournalLine::Parse(line.Bytes.chopped(1), &l, nullptr, nullptr))
            mark_ = {at,      line.Bytes.size(), l.Seq,     line.PreviousChain,
                     l.Chain, l.TakingsFen,      l.VoidsFen};
        // The file moved under the line (changed by someone else): the later lines follow
        // it at their real place.
        const qint64 shift = at - line.At;
        unwritten_.removeFirst();
        if (shift != 0) {
            for (KeptJournalLine& later : unwritten_) later.At += shift;
            size_ += shift;
        }
    }
    if (error) error->clear();
    return true;
}

bool Books::keep() { return keeper_ && keeper_(); }

bool Books::keep(const KeptJournalLine& line) {
    StateFile::Change change = Keeping(line);
    const bool kept = state_->Keep(change);
    return kept || state_->OnDisk(change.Appends.first().Seq);
}

bool Books::RecordUnflushed(const JournalEvent& event, const QDateTime& when) {
    flushNext_ = KeptFirst(event);
    const bool recorded = Record(event, when);
    flushNext_ = true;
    return recorded;
}

bool Books::TakeOwedSync() { return std::exchange(syncOwed_, false); }

bool Books::Fits(const JournalEvent& event, const QDateTime& when, QString* error) const {
    JournalLine line = lineOf(event, when);
    // The chain value and the LF follow the body.
    if (line.Body().size() + JournalLine::kChainChars + 1 <= JournalLine::kMaxBytes) return true;
    if (error) {
        *error = QStringLiteral(
                     "这条记录超过账本一行的上限（%1 KB），没有记入账本；请缩短所填的文字后再试。")
                     .arg(JournalLine::kMaxBytes / 1024);
    }
    return false;
}

bool Books::Record(const JournalEvent& event, const QDateTime& when, QString* error) {
    // A line longer than the journal's readers take would be skipped by them unseen: it is
    // refused before it is numbered.
    if (!Fits(event, when, error)) {
        lastInJournal_ = false;
        return false;
    }
    const KeptJournalLine line = Prepare(event, when);
    if (state_) {
        QString why;
        // Any other event, with no journal line waiting before it, is one append and no
        // state-file write.
        if (!KeptFirst(event) && !anyPendingInState() && ready()) {
            qint64 at = -1;
            if (JournalFile(path_).Append(line.Bytes, line.At, &at, &why, flushNext_) !=
                JournalFile::Outcome::Failed) {
                if (!flushNext_) syncOwed_ = true;
                noteWritten(line, at);
                lastInJournal_ = true;
                if (error) error->clear();
                return true;
            }
        }
        const bool kept = keep(line);
        QString flushError;
        Flush(&flushError);
        lastInJournal_ = !pendingInState(line.Bytes);
        if (error) *error = lastInJournal_ ? QString() : !flushError.isEmpty() ? flushError : why;
        return lastInJournal_ || kept;
    }
    bool kept = false;
    if (KeptFirst(event) || unwritten_.size() > 1) kept = keep();
    QString why;
    Flush(&why);
    lastInJournal_ = unwritten_.isEmpty() || unwritten_.first().Seq > line.Seq;
    if (!lastInJournal_ && !kept) kept = keep();
    if (error) *error = why;
    return lastInJournal_ || kept;
}

void Books::RecordFaults(const QList<JournalFault>& faults, int more, const QDateTime& when) {
    QList<JournalFault> all = faults;
    if (more > 0 && !faults.isEmpty())
        all.append(
            {faults.last().Seq, QStringLiteral("另外还有%1处问题，请检查整个账本").arg(more)});
    for (const JournalFault& fault : all) {
        JournalEvent event;
        event.Kind = JournalKinds::kProblem;
        event.Operator = JournalKinds::kNobody;
        event.Details = {{ProblemSeqDetail(), QString::number(fault.Seq)},
                         {ProblemDetail(), fault.What}};
        const qint64 seq = nextSeq_;
        Record(event, when);
        untold_.append({seq, fault.What});
    }
}

QStringList Books::TakeUntold(const QString& administrator, const QDateTime& when) {
    QStringList texts;
    for (const auto& [seq, text] : untold_) {
        texts << text;
        JournalEvent event;
        event.Kind = JournalKinds::kProblemTold;
        event.Operator = administrator;
        event.Details = {{ProblemSeqDetail(), QString::number(seq)}};
        Record(event, when);
    }
    untold_.clear();
    return texts;
}

JournalCheckResult Books::CheckWhole(const QString& path, const JournalMark& mark, qint64 limit,
                                     QList<QPair<qint64, QString>>* untold,
                                     const std::atomic_bool* stop) {
    QList<QPair<qint64, QString>> problems;
    QHash<qint64, bool> told;
    const JournalCheckResult r = JournalCheck::Whole(
        path, mark,
        [&](const JournalLine& l) {
            if (l.Kind == JournalKinds::kProblem)
                problems.append({l.Seq, l.Detail(ProblemDetail())});
            if (l.Kind == JournalKinds::kProblemTold)
                told.insert(l.Detail(ProblemSeqDetail()).toLongLong(), true);
        },
        limit, stop, false);
    if (untold) {
        untold->clear();
        for (const auto& p : problems)
            if (!told.contains(p.first)) untold->append(p);
    }
    return r;
}

JournalCheckResult Books::CheckWhole(const std::function<void(const JournalLine&)>& visit) const {
    // Up to the end of the last line known written: nothing is read half.
    return JournalCheck::Whole(path_, mark_, visit,
                               mark_.Valid() ? mark_.Offset + mark_.Length : -1);
}

void Books::TakeWholeCheck(const JournalCheckResult& result,
                           const QList<QPair<qint64, QString>>& untold, const QDateTime& when) {
    for (const auto& p : untold) {
        bool already = false;
        for (const auto& u : untold_) already = already || u.first == p.first;
        if (!already) untold_.append(p);
    }
    RecordFaults(result.Faults, result.MoreFaults, when);
}

QList<Books::CheckoutEntry> Books::RecentCheckouts(int limit) const {
    QList<CheckoutEntry> newestFirst;
    QHash<qint64, qsizetype> listed;  // a checkout's place in newestFirst, by number
    QSet<qint64> voided;              // named by a void after the lines read so far
    JournalBackReader reader;
    QString error;
    bytesRead_ = 0;
    if (limit > 0 && reader.Open(path_, writtenEnd(), &error)) {
        JournalReader::Line raw;
        while (newestFirst.size() < limit && reader.Previous(&raw)) {
            JournalLine l;
            if (raw.TooLong || !JournalLine::Parse(raw.Bytes, &l, nullptr, nullptr)) continue;
            if (l.Kind == JournalKinds::kVoid) {
                voided.insert(l.Detail(VoidedSeqDetail()).toLongLong());
            } else if (JournalKinds::IsSale(l.Kind)) {
                // A number seen twice (a line put in by hand, which the check names): the
                // one written first is the checkout.
                const auto at = listed.constFind(l.Seq);
                if (at != listed.cend()) {
                    newestFirst[*at] = {l, voided.contains(l.Seq)};
                } else {
                    listed.insert(l.Seq, newestFirst.size());
                    newestFirst.append({l, voided.contains(l.Seq)});
                }
            }
        }
        bytesRead_ = reader.BytesRead();
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

bool Books::FindCheckout(qint64 seq, CheckoutEntry* entry) const {
    bool found = false;
    bool voided = false;  // a void of it after the lines read so far
    JournalBackReader reader;
    QString error;
    bytesRead_ = 0;
    if (reader.Open(path_, writtenEnd(), &error)) {
        JournalReader::Line raw;
        while (reader.Previous(&raw)) {
            JournalLine l;
            if (raw.TooLong || !JournalLine::Parse(raw.Bytes, &l, nullptr, nullptr)) continue;
            // Numbers fall towards the start: before the first line numbered below seq, the
            // one written first with that number is the checkout.
            if (l.Seq < seq) break;
            if (JournalKinds::IsSale(l.Kind) && l.Seq == seq) {
                *entry = {l, voided};
                found = true;
            } else if (l.Kind == JournalKinds::kVoid &&
                       l.Detail(VoidedSeqDetail()).toLongLong() == seq) {
                voided = true;
            }
        }
        bytesRead_ = reader.BytesRead();
    }
    // An unwritten void counts too: it is on its way.
    for (const KeptJournalLine& kept : Unwritten()) {
        JournalLine l;
        if (found && JournalLine::Parse(kept.Bytes.chopped(1), &l, nullptr, nullptr) &&
            l.Kind == JournalKinds::kVoid && l.Detail(VoidedSeqDetail()).toLongLong() == seq)
            entry->Voided = true;
    }
    return found;
}

void Books::follow(QString* error) {
    Followed& f = *followed_;
    f.Follower.Read(
        path_, writtenEnd(),
        [&f] {
            f.Accounts = OpenAccounts();
            f.Voids = VoidsByCashier();
        },
        [&f](const JournalLine& line) {
            f.Accounts.Visit(line);
            f.Voids.Visit(line);
        },
        error);
    bytesRead_ = f.Follower.BytesRead();
}

const OpenAccounts& Books::Accounts(QString* error) {
    follow(error);
    return followed_->Accounts;
}

const VoidsByCashier& Books::VoidTotals(QString* error) {
    follow(error);
    return followed_->Voids;
}
