/*
 * Replays journal lines into the state a shift or day close needs, and builds the lines such a
 * close writes. Read streams whole lines into Visit, and Compare and CloseEvent work from the
 * state that leaves, so the reading must come first. A later Read resumes at the stored byte
 * offset and uses the last sequence number to tell whether it is still the same journal. ReadDays
 * keeps no such state: it streams from the start and cuts a range of days into shifts.
 */
#include "ShiftClose.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "JournalFile.h"
#include "Payment.h"
#include "PaymentEvents.h"

namespace {

const QString kOpenedDetail = QStringLiteral("开桌");
const QString kMinutesDetail = QStringLiteral("分钟");

// The lines the program writes without anybody's work at the till.
bool ByItself(const QString& kind) {
    // Any kind not listed here counts as business, so a new automatic line must be added or it
    // makes NothingToClose false.
    return kind == JournalKinds::kProgramStart || kind == JournalKinds::kProgramEnd ||
           kind == JournalKinds::kLogin || kind == JournalKinds::kLogout ||
           kind == JournalKinds::kResumed || kind == JournalKinds::kDiscarded ||
           kind == JournalKinds::kProblem || kind == JournalKinds::kProblemTold ||
           kind == ClosingKinds::kDayClose;
}

// Writes the amount twice: as text under the name, and as whole fen under the name plus kFen, so
// 1250 fen is also stored as "1250".
void AddMoney(JournalDetails* d, const QString& name, qint64 fen) {
    d->append({name, Money::FromFen(fen).Text()});
    d->append({name + MoneyDetails::kFen, QString::number(fen)});
}

// Visits the whole lines from `from` on; false (with *error) when the journal cannot be
// read. visit returns false to stop before a line. *end gets where the whole lines visited
// end, *bytes what was read.
bool Stream(const QString& path, qint64 from, const std::function<bool(const JournalLine&)>& visit,
            QString* error, qint64* end = nullptr, qint64* bytes = nullptr) {
    JournalReader reader;
    if (!reader.Open(path, from, error)) return false;
    JournalReader::Line raw;
    qint64 to = from;
    while (reader.Next(&raw)) {
        if (!raw.Complete) break;  // a line still being written: read it next time
        JournalLine line;
        // A line that is too long or does not parse is passed over without ending the read. When
        // visit refuses a line, the offset stays before it.
        if (!raw.TooLong && JournalLine::Parse(raw.Bytes, &line, nullptr, nullptr) &&
            !visit(line)) {
            break;
        }
        // The 1 is the line break: a line of 99 bytes at offset 200 puts the next start at 300. A
        // line that is too long does not move the offset itself; the next normal line carries it
        // past.
        to = raw.TooLong ? to : raw.Offset + raw.Bytes.size() + 1;
    }
    if (bytes) *bytes = reader.BytesRead();
    if (end) *end = to;
    if (!reader.Error().isEmpty()) {
        if (error) *error = reader.Error();
        return false;
    }
    return true;
}

}  // namespace

ShiftState::ShiftState(int dayStartMinutes) : dayStart_(dayStartMinutes), shift_(dayStartMinutes) {}

void ShiftState::Visit(const JournalLine& line) {
    lastSeq_ = line.Seq;
    days_.insert(BusinessDay::OfLine(line, dayStart_));
    const QString& kind = line.Kind;
    if (kind == ClosingKinds::kShiftClose) {
        lastClose_ = line;
        // The close returns before shift_.Visit, so the new tally begins with the line after it.
        // Tables in use are left alone and carry over into the next shift.
        shift_ = BooksTally(dayStart_);
        const qint64 counted = BooksTally::Fen(line, CountedDetail() + BooksTally::CashMethod());
        // What stays in the drawer: 80000 fen counted and 60000 handed over propose a float of
        // 20000.
        proposedFloatFen_ = counted - BooksTally::Fen(line, HandedOverDetail());
        floatPending_ = true;
        business_ = false;
        return;
    }
    // Once set, this stays set until the next shift close; later automatic lines do not clear it.
    business_ = business_ || !ByItself(kind);
    shift_.Visit(line);
    if (kind == ClosingKinds::kDayClose) {
        const QDate day = BusinessDay::ParseDate(line.Detail(DayDetail()));
        if (day.isValid()) closedDays_.insert(day);
    } else if (kind == JournalKinds::kCashIn &&
               line.Detail(ClosingKinds::kFloatDetail) == MoneyDetails::kYes) {
        floatPending_ = false;
    } else if (kind == JournalKinds::kTableOpened || kind == JournalKinds::kResumed) {
        QDate date;
        QTime time;
        const QDateTime opened =
            BusinessDay::ParseDateTime(line.Detail(kOpenedDetail), &date, &time)
                ? JournalLine::LocalTime(date, time)
                : QDateTime();
        // Without a readable opening time in the details, the line's own time stands in. Insert
        // replaces the entry of the same table, so a table opened and later resumed is listed
        // once.
        inUse_.insert(line.Table, {line.Table, opened.isValid() ? opened : line.When, 0,
                                   line.Operator, line.Seq, QString(), false});
    } else if (kind == JournalKinds::kCheckout || kind == JournalKinds::kEndedInUse ||
               kind == JournalKinds::kDiscarded) {
        inUse_.remove(line.Table);
    }
}

// Reads on from readTo_. If the journal proves to be a different one, the state is replaced by a
// fresh one and Read calls itself; with readTo_ at 0 neither test of sameness can fail, so it does
// not recurse again.
bool ShiftState::Read(const QString& journalPath, QString* error) {
    // A journal shorter than what was read, or one whose next line does not follow the
    // last line read, is not the journal read before.
    bool same = readTo_ == 0 || QFileInfo(journalPath).size() >= readTo_;
    bool first = true;
    qint64 end = readTo_;
    if (same && !Stream(
                    journalPath, readTo_,
                    [&](const JournalLine& l) {
                        // Only the first new line is tested: after sequence number 41 it must be
                        // 42. The test stands before Visit so that a line which does not follow is
                        // not added to the old state.
                        if (first && readTo_ > 0 && l.Seq != lastSeq_ + 1) {
                            same = false;
                            return false;
                        }
                        first = false;
                        Visit(l);
                        return true;
                    },
                    error, &end, &bytesRead_)) {
        return false;
    }
    if (same) {
        readTo_ = end;
        return true;
    }
    *this = ShiftState(dayStart_);
    return Read(journalPath, error);
}

QList<QDate> ShiftState::UnclosedDays(const QDate& today) const {
    QList<QDate> out;
    for (const QDate& d : days_) {
        if (d < today && !closedDays_.contains(d)) out.append(d);
    }
    // QSet has no order of its own; sorting puts the oldest unclosed day first.
    std::sort(out.begin(), out.end());
    return out;
}

// Covers the methods of the shift and those typed in the count, so money counted for a method
// without takings still gets its line.
QList<CountLine> ShiftState::Compare(const ShiftCount& count) const {
    QList<CountLine> out;
    QStringList methods = shift_.Methods();
    for (auto it = count.CountedFen.cbegin(); it != count.CountedFen.cend(); ++it) {
        if (!methods.contains(it.key())) methods.append(it.key());
    }
    for (const QString& method : methods) {
        // On account leaves no money in hand to count, so it gets no line.
        if (method == MethodText(PayMethod::OnAccount)) continue;
        CountLine line;
        line.Method = method;
        line.ExpectedFen = shift_.ExpectedFen(method);
        line.Counted = count.CountedFen.contains(method);
        line.CountedFen = count.CountedFen.value(method);
        // Expected 50000 and counted 49500 give -500. A method not counted gets 0 and so cannot
        // call for the administrator; Counted tells it from a true match.
        line.DifferenceFen = line.Counted ? line.CountedFen - line.ExpectedFen : 0;
        out.append(line);
    }
    return out;
}

bool ShiftState::NeedsAdministrator(const QList<CountLine>& lines, qint64 limitFen) {
    return std::any_of(lines.cbegin(), lines.cend(), [limitFen](const CountLine& l) {
        // Each method is judged alone, so a surplus in one does not offset a shortage in another.
        // With a limit of 1000, both 1000 and -1000 pass, while 1001 and -1001 do not.
        return l.DifferenceFen > limitFen || -l.DifferenceFen > limitFen;
    });
}

JournalEvent ShiftState::CloseEvent(const QString& operatorName, const ShiftCount& count,
                                    const QDateTime& now) const {
    JournalEvent e;
    e.Kind = ClosingKinds::kShiftClose;
    e.Operator = operatorName;
    JournalDetails& d = e.Details;
    // A shift without lines writes 0 for both sequence numbers.
    d.append({FirstSeqDetail(), QString::number(shift_.Lines() ? shift_.FirstSeq() : 0)});
    d.append({LastSeqDetail(), QString::number(shift_.Lines() ? shift_.LastSeq() : 0)});
    d.append({ChainDetail(), QString::fromLatin1(shift_.LastChain().left(8))});
    AddMoney(&d, JournalKinds::kCashIn, shift_.FloatFen());
    for (const CountLine& l : Compare(count)) {
        AddMoney(&d, ExpectedDetail() + l.Method, l.ExpectedFen);
        // A method that was not counted has no counted entry at all, which keeps it apart from one
        // counted as zero.
        if (l.Counted) AddMoney(&d, CountedDetail() + l.Method, l.CountedFen);
    }
    AddMoney(&d, HandedOverDetail(), count.HandedOverFen);
    QStringList carried;
    for (const TableAtEnd& t : inUse_) {
        // Whole minutes, rounded down: 119 seconds give 1. An opening time later than now, as
        // after the clock was set back, gives 0 instead of a negative number.
        const qint64 minutes =
            t.Opened.isValid() ? std::max<qint64>(0, t.Opened.secsTo(now) / 60) : 0;
        carried.append(QStringLiteral("%1@%2/%3")
                           .arg(t.Table)
                           .arg(t.Opened.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                           .arg(minutes));
    }
    d.append({CarriedDetail(), carried.join(QLatin1Char(','))});
    return e;
}

JournalEvent FloatEvent(const QString& operatorName, Money amount) {
    JournalEvent e =
        CashMoveEvent(JournalKinds::kCashIn, operatorName, amount, QStringLiteral("接班备用金"));
    // Visit looks for this mark to clear floatPending_; an ordinary cash-in lacks it and leaves
    // the float pending.
    e.Details.append({ClosingKinds::kFloatDetail, MoneyDetails::kYes});
    return e;
}

JournalEvent DayCloseEvent(const QString& administrator, const QDate& day, qint64 firstSeq,
                           qint64 lastSeq, const QByteArray& lastChain) {
    JournalEvent e;
    e.Kind = ClosingKinds::kDayClose;
    e.Operator = administrator;
    // Visit parses the day back from this detail to mark it closed, so the text must stay readable
    // by BusinessDay::ParseDate.
    e.Details = {{ShiftState::DayDetail(), BusinessDay::Text(day)},
                 {ShiftState::FirstSeqDetail(), QString::number(firstSeq)},
                 {ShiftState::LastSeqDetail(), QString::number(lastSeq)},
                 {ShiftState::ChainDetail(), QString::fromLatin1(lastChain.left(8))}};
    return e;
}

bool ReadDay(const QString& journalPath, const QDate& day, int dayStartMinutes, BooksTally* out,
             QString* error) {
    return ReadDays(journalPath, day, day, dayStartMinutes, out, nullptr, error);
}

bool ReadDays(const QString& journalPath, const QDate& from, const QDate& to, int dayStartMinutes,
              BooksTally* out, QList<ShiftTakings>* shifts, QString* error,
              const std::atomic_bool* stop) {
    *out = BooksTally(dayStartMinutes);
    ShiftTakings current;
    // Ends the current shift. A stretch without sales, voids or a close is dropped, but the
    // figures start anew either way.
    auto flush = [&] {
        if (shifts &&
            (current.Checkouts || current.CounterSales || current.VoidsFen || current.CloseSeq)) {
            shifts->append(current);
        }
        current = ShiftTakings();
    };
    bool stopped = false;
    const bool read = Stream(
        journalPath, 0,
        [&](const JournalLine& l) {
            // Relaxed order is enough because the flag only asks for an end and guards no other
            // data.
            if (stop && stop->load(std::memory_order_relaxed)) {
                stopped = true;
                return false;
            }
            const QDate day = BusinessDay::OfLine(l, dayStartMinutes);
            // Every line is tested by its own date, so a shift close dated outside the range is
            // skipped and does not end a stretch.
            if (day < from || day > to) return true;
            // The shift's figures are the tally's own, taken as its lines go by.
            const qint64 table = out->TableFen(), goods = out->GoodsFen();
            const int checkouts = out->Checkouts(), counter = out->CounterSales();
            out->Visit(l);
            if (JournalKinds::IsSale(l.Kind)) {
                current.TakingsFen += l.AmountFen;
                // The growth of the tally over Visit is this line's share: 3000 before and 4200
                // after add 1200 to the shift.
                current.TableFen += out->TableFen() - table;
                current.GoodsFen += out->GoodsFen() - goods;
                current.Checkouts += out->Checkouts() - checkouts;
                current.CounterSales += out->CounterSales() - counter;
            } else if (l.Kind == JournalKinds::kVoid) {
                current.VoidsFen += l.AmountFen;
            } else if (l.Kind == ClosingKinds::kShiftClose) {
                current.CloseSeq = l.Seq;
                current.Operator = l.Operator;
                current.Closed = l.When;
                flush();
            }
            return true;
        },
        error);
    // Lines after the last close in the range form a final entry with CloseSeq 0.
    flush();
    // Stream ends normally when visit refuses a line, so only this flag turns a stopped read into
    // false.
    return read && !stopped;
}
