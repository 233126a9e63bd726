#pragma once
// Where the books stand for a shift or day close, read from the journal in one pass: the
// open shift (every line after the last shift close, by sequence number), the tables in
// use after the last line, the last close and whether its hand-over float is still to be
// confirmed, the business days that have lines and those closed. And the lines a close
// writes: the shift close with the count typed, the day close, the float confirmed.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <atomic>
#include <optional>

#include "Books.h"
#include "BooksTally.h"
#include "BusinessDay.h"
#include "Money.h"

// What the operator typed at the close, after the blind count.
struct ShiftCount {
    QMap<QString, qint64> CountedFen;  // by method; cash always, the others when counted
    qint64 HandedOverFen = 0;          // 上交
};

struct CountLine {
    QString Method;
    qint64 ExpectedFen = 0;
    bool Counted = false;
    qint64 CountedFen = 0;
    qint64 DifferenceFen = 0;  // counted − expected: above zero 长款, below 短款
};

class ShiftState {
public:
    explicit ShiftState(int dayStartMinutes = BusinessDay::kDefaultStartMinutes);

    void Visit(const JournalLine& line);
    // The journal, streamed; false with *error when it cannot be read. Lines that do not
    // parse are skipped: the check names them. Called again, it reads on from where it
    // stopped (the journal only grows), so a login or a close costs the new lines only;
    // a journal shorter than what was read, or whose next line does not follow the last
    // one read, is read again from its start.
    bool Read(const QString& journalPath, QString* error = nullptr);
    // Bytes of the journal read by the last Read (the tests count them).
    qint64 BytesRead() const { return bytesRead_; }

    // The lines since the last shift close.
    const BooksTally& Shift() const { return shift_; }
    std::optional<JournalLine> LastClose() const { return lastClose_; }
    // Tables in use after the last line, by table number.
    QList<TableAtEnd> InUse() const { return inUse_.values(); }
    // The last close handed over cash and no float has been confirmed since.
    bool FloatPending() const { return floatPending_; }
    // Counted cash of the last close minus what was handed over.
    qint64 ProposedFloatFen() const { return proposedFloatFen_; }
    qint64 LastSeq() const { return lastSeq_; }
    // Nothing happened since the last close but what the program writes by itself (its
    // start and end, logins, tables resumed or discarded at a start, problems found, day
    // closes): closing now would record the same count again, as after a close whose
    // window a kill or a lost display took away before it said "saved".
    bool NothingToClose() const { return lastClose_.has_value() && !business_; }

    // Business days with a line that have no day close, before `today`.
    QList<QDate> UnclosedDays(const QDate& today) const;
    bool DayClosed(const QDate& day) const { return closedDays_.contains(day); }

    // Expected against counted, method by method, cash first.
    QList<CountLine> Compare(const ShiftCount& count) const;
    // Whether a difference is larger than the limit (either way).
    static bool NeedsAdministrator(const QList<CountLine>& lines, qint64 limitFen);

    // The shift close line: covered sequence numbers, the chain value's start of the last
    // covered line, float, expected and counted per method, handed over, tables carried
    // over. Moves no takings.
    JournalEvent CloseEvent(const QString& operatorName, const ShiftCount& count,
                            const QDateTime& now) const;

    static QString FirstSeqDetail() { return QStringLiteral("起始序号"); }
    static QString LastSeqDetail() { return QStringLiteral("截止序号"); }
    static QString ChainDetail() { return QStringLiteral("末行校验"); }
    static QString HandedOverDetail() { return QStringLiteral("上交"); }
    static QString CountedDetail() { return QStringLiteral("实点"); }
    static QString ExpectedDetail() { return QStringLiteral("应有"); }
    static QString CarriedDetail() { return QStringLiteral("结转"); }
    static QString DayDetail() { return QStringLiteral("营业日"); }

private:
    int dayStart_;
    qint64 readTo_ = 0;  // the journal's bytes already visited, whole lines
    qint64 bytesRead_ = 0;
    BooksTally shift_;
    bool business_ = false;  // a line since the last close that the operator's work made
    std::optional<JournalLine> lastClose_;
    QMap<int, TableAtEnd> inUse_;
    bool floatPending_ = false;
    qint64 proposedFloatFen_ = 0;
    qint64 lastSeq_ = 0;
    QSet<QDate> days_;
    QSet<QDate> closedDays_;
};

// The float confirmed at the next login after a close: a 备用金 line marked as the float.
JournalEvent FloatEvent(const QString& operatorName, Money amount);

// The day close of one business day, with the sequence numbers its lines cover.
JournalEvent DayCloseEvent(const QString& administrator, const QDate& day, qint64 firstSeq,
                           qint64 lastSeq, const QByteArray& lastChain);

// The figures of one business day: every line whose stored business date is `day`.
bool ReadDay(const QString& journalPath, const QDate& day, int dayStartMinutes, BooksTally* out,
             QString* error = nullptr);

// One shift's takings in a range of days: the lines between two shift closes.
struct ShiftTakings {
    qint64 CloseSeq = 0;  // 0: the shift still open
    QString Operator;     // who closed it
    QDateTime Closed;
    qint64 TakingsFen = 0;  // checkouts and counter sales
    qint64 VoidsFen = 0;
    int Checkouts = 0;
    qint64 TableFen = 0;  // 台费 of the checkouts
    qint64 GoodsFen = 0;  // goods of the checkouts and the counter sales
    int CounterSales = 0;
};

// The figures of the business days from..to (stored dates), and the takings shift by shift.
// stop, when given and set (from another thread), ends the read before the next line:
// false, with no error.
bool ReadDays(const QString& journalPath, const QDate& from, const QDate& to, int dayStartMinutes,
              BooksTally* out, QList<ShiftTakings>* shifts, QString* error = nullptr,
              const std::atomic_bool* stop = nullptr);
