#pragma once
// The hall's books: the one journal every event that matters to the takings goes into,
// numbered from 1 without a gap, chained, with running totals that only grow. The windows
// and the board call it; it writes only the journal file.
//
// A line is made (numbered and chained) before the change it records shows, kept on disk
// in the state file by the keeper, then appended; the state file lets it go with its next
// write. A line already in the journal is never appended twice: each kept line carries the
// journal's length when it was made, and the bytes there are compared at the next start.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "BusinessDay.h"
#include "JournalCheck.h"
#include "JournalLine.h"
#include "StateFile.h"

struct JournalEvent {
    QString Kind;      // JournalKinds
    QString Operator;  // empty: Books::Operator(), the one logged in (无 before login)
    int Table = 0;
    QString Amount;  // decimal text; empty when the event moves no money
    qint64 AmountFen = 0;
    JournalDetails Details;
};

// A line made but maybe not yet in the journal, as the state file keeps it.
struct KeptJournalLine {
    qint64 Seq = 0;
    qint64 At = -1;            // the journal's length when the line was made
    QByteArray Bytes;          // the whole line with its LF
    QByteArray PreviousChain;  // the chain value it follows
    bool operator==(const KeptJournalLine&) const = default;
};

class OpenAccounts;
class VoidsByCashier;

class Books {
public:
    explicit Books(QString journalPath);
    ~Books();

    QString Path() const { return path_; }

    // The business day a line belongs to is the calendar date of its time less this many
    // minutes after midnight (a hall open past midnight counts the small hours to the day
    // before). Stored in each line when written, never recomputed; BusinessDay::Of is the
    // one formula.
    static constexpr int kDefaultBusinessDayStart = BusinessDay::kDefaultStartMinutes;
    void SetBusinessDayStart(int minutesAfterMidnight) { businessDayStart_ = minutesAfterMidnight; }
    QDate BusinessDayOf(const QDateTime& when) const;

    // Who is logged in (the operator of every line whose event names none); empty: nobody.
    void SetOperator(const QString& name) { operator_ = name; }
    QString Operator() const { return operator_.isEmpty() ? JournalKinds::kNobody : operator_; }

    // The state file that keeps each line from before the change it records shows until
    // it is in the journal, and the mark (the last line known written) for the next
    // start's check. Without one (tests of the journal alone), unwritten lines wait in
    // memory and SetKeeper's callback stands for the state file's write.
    void SetStateFile(StateFile* state) { state_ = state; }
    void SetKeeper(std::function<bool()> keeper) { keeper_ = std::move(keeper); }
    // Where the journal lies relative to the state file's folder, and the kind of its
    // lines there.
    static QString StateTarget() { return QStringLiteral("账本/流水.txt"); }
    static QByteArray StateKind() { return QByteArrayLiteral("journal"); }
    static QByteArray StateNote() { return QByteArrayLiteral("journal"); }
    // The start value of a journal that could not be made yet, for lines already chained
    // from it.
    static QByteArray StartNote() { return QByteArrayLiteral("journal_start"); }

    // Makes the journal with its header when there is none. At start-up before the state
    // file's kept appends are made, so a kept line never starts a journal of its own.
    bool EnsureFile(QString* error);

    struct Started {
        bool Ok = false;             // the journal can be written
        QString Error;               // why not, in Chinese
        QList<JournalFault> Faults;  // found by the start-up check, recorded in the journal
        // The number of the last line of the run before, when that run ended without its
        // 关机 line (killed, crashed, a power cut); 0 when it ended with one, when the
        // journal has no line yet, or when its last line could not be read.
        qint64 EndedWithoutClose = 0;
    };
    // At start-up, before the board: the kept lines of the last run go in first, then the
    // lines after the mark are checked and the numbering goes on. Reads only the tail.
    Started Open(const JournalMark& mark, const QList<KeptJournalLine>& kept, const QDateTime& now);
    // The same with the state file's mark and kept lines, once its appends were tried.
    Started Open(const QDateTime& now);

    // Numbers and chains the next line and counts it in the totals; it is unwritten until
    // Flush() puts it in the journal.
    KeptJournalLine Prepare(const JournalEvent& event, const QDateTime& when);
    // The state file's change that keeps a prepared line (for the checkout's one write).
    StateFile::Change Keeping(const KeptJournalLine& line) const;
    // Other modules' notes that go with every change keeping a line (the goods' stock
    // snapshot names the last line it counts, so the next start reads nothing before it).
    using KeepingNotes =
        std::function<void(const KeptJournalLine& line, QMap<QByteArray, QByteArray>* notes)>;
    void SetKeepingNotes(KeepingNotes add) { keepingNotes_ = std::move(add); }
    // Appends the unwritten lines in order; true when none is left. *error says why not.
    bool Flush(QString* error = nullptr);
    // Prepare, keep (when the event moves money or closes a shift or a day, or lines
    // before it are still unwritten), Flush. False when the line is in no file at all
    // (*error says why); true when it is in the journal or kept in the state file.
    bool Record(const JournalEvent& event, const QDateTime& when, QString* error = nullptr);
    // Whether the event's line stays within JournalLine::kMaxBytes (else *error says so):
    // Record refuses a longer one, and a caller that prepares a line itself asks first.
    bool Fits(const JournalEvent& event, const QDateTime& when, QString* error = nullptr) const;
    // The same for a line that moves no money and need not hold up the start for the disk
    // (开机): when it goes straight into the journal, the wait for the disk is owed until
    // TakeOwedSync() hands it to the background check. A later line's flush covers it too.
    bool RecordUnflushed(const JournalEvent& event, const QDateTime& when);
    // Whether a line was written without its flush since the last call; clears it.
    bool TakeOwedSync();
    // What Record wrote last: whether the line reached the journal itself.
    bool LastInJournal() const { return lastInJournal_; }

    QList<KeptJournalLine> Unwritten() const;
    // The last line known to be in the journal (for the state file).
    JournalMark Mark() const { return mark_; }

    qint64 LastSeq() const { return nextSeq_ - 1; }
    qint64 TakingsFen() const { return takingsFen_; }
    qint64 VoidsFen() const { return voidsFen_; }

    // A fault found by a check, recorded as a 账本问题 line and held for the administrator.
    void RecordFaults(const QList<JournalFault>& faults, int more, const QDateTime& when);
    // The problems the administrator has not been told of yet. TakeUntold() hands them
    // over and records in the journal that they were told (问题已告知), so a restart
    // before the administrator's next login loses none: the whole check finds the ones
    // not marked told.
    QStringList TakeUntold(const QString& administrator, const QDateTime& when);
    bool HasUntold() const { return !untold_.isEmpty(); }
    // The whole check, run in the background, hands over what it found here.
    void TakeWholeCheck(const JournalCheckResult& result,
                        const QList<QPair<qint64, QString>>& untold, const QDateTime& when);
    // A snapshot for a check on another thread: the length to read up to and the mark.
    qint64 Size() const { return size_; }

    // The whole journal, streamed (background and on request).
    JournalCheckResult CheckWhole(const std::function<void(const JournalLine&)>& visit = {}) const;
    // The same on any thread, from a snapshot: *untold gets the problems not told yet.
    static JournalCheckResult CheckWhole(const QString& path, const JournalMark& mark, qint64 limit,
                                         QList<QPair<qint64, QString>>* untold,
                                         const std::atomic_bool* stop = nullptr);

    // Checkouts and counter sales (JournalKinds::IsSale), newest last, at most `limit` of
    // them, each with whether it has been voided: read from the journal's end back to the
    // oldest of them (a void always follows what it voids), so the cost is that of the
    // lines shown.
    struct CheckoutEntry {
        JournalLine Line;
        bool Voided = false;
    };
    QList<CheckoutEntry> RecentCheckouts(int limit) const;
    // Finds the checkout or counter sale numbered seq, read from the journal's end back to
    // it. False when the journal has none.
    bool FindCheckout(qint64 seq, CheckoutEntry* entry) const;

    // The accounts still owing (挂账 less 还款) and the voids by cashier over the whole
    // journal: the first call of a run reads the journal through, every later one only the
    // lines added since.
    const OpenAccounts& Accounts(QString* error = nullptr);
    const VoidsByCashier& VoidTotals(QString* error = nullptr);
    // Bytes of the journal read by the last of the four above (the tests count them).
    qint64 BytesRead() const { return bytesRead_; }

    // Names of the details the journal's own lines use.
    static QString ProblemSeqDetail() { return QStringLiteral("序号"); }
    static QString ProblemDetail() { return QStringLiteral("问题"); }
    static QString VoidedSeqDetail() { return QStringLiteral("作废序号"); }

private:
    JournalLine lineOf(const JournalEvent& event, const QDateTime& when) const;
    bool ready();
    bool keep();
    bool keep(const KeptJournalLine& line);
    bool pendingInState(const QByteArray& bytes) const;
    bool anyPendingInState() const;
    void noteWritten(const KeptJournalLine& line, qint64 at);
    // After the state file made its appends: the last line made is the journal's last.
    void noteWrittenAtEnd(const KeptJournalLine& line);

    QString path_;
    StateFile* state_ = nullptr;
    std::function<bool()> keeper_;
    KeepingNotes keepingNotes_;
    KeptJournalLine last_;    // the last line made
    QByteArray start_;        // the header's start value
    bool fileReady_ = false;  // the journal exists with its header
    int businessDayStart_ = kDefaultBusinessDayStart;
    QString operator_;
    qint64 nextSeq_ = 1;
    QByteArray chain_;
    qint64 takingsFen_ = 0;
    qint64 voidsFen_ = 0;
    qint64 size_ = 0;  // the journal's length once every unwritten line is in
    JournalMark mark_;
    QList<KeptJournalLine> unwritten_;
    QList<QPair<qint64, QString>> untold_;  // the problem line's number and text
    bool opened_ = false;
    bool syncOwed_ = false;
    bool flushNext_ = true;  // false only inside RecordUnflushed
    bool lastInJournal_ = false;
    // The whole-journal figures the windows show, followed as the journal grows.
    struct Followed;
    std::unique_ptr<Followed> followed_;
    void follow(QString* error);
    // The end of the last line known written: nothing after it is read half.
    qint64 writtenEnd() const { return mark_.Valid() ? mark_.Offset + mark_.Length : -1; }
    mutable qint64 bytesRead_ = 0;
};
