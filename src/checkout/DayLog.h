#pragma once
// The day logs: one GBK text file per calendar day in 日志 beside the program, one record
// per settled checkout. Each record is one append of the whole record, flushed to disk
// before the call returns. A record that cannot be written is kept and written, in order,
// before the next one. With a state file, a record is in it from the moment it is made
// until it is in its day file, so it survives any end of the program and is written at the
// next start; without one, what is still kept at the end goes to a fallback file.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "ProgramFolder.h"

class Clock;
class StateFile;
struct PendingRecord;

struct AppendResult {
    bool Written = false;  // this record (and every record kept before it) is in the day file
    QString RecordText;    // the record as built, for the operator when it was not written
    QString Error;         // why the write failed, in Chinese; empty when written
};

class DayLog {
public:
    DayLog(ProgramFolder folder, const Clock& clock, QString fallbackPath);

    // The file that keeps records until they are in their day file; none by default.
    void SetStateFile(StateFile* state) { state_ = state; }
    // Records the state file held at start-up, written ahead of any new one.
    void AdoptPending(const QList<PendingRecord>& records);

    // Reads the clock once: its date names the file, its time of day is the finish time.
    // settledTable (1..10, or 0): the table whose checkout this is, taken out of the state
    // file by the same write that keeps the record there. settled runs once the record is
    // kept and before it is appended (the board resets the table).
    AppendResult AppendCheckoutRecord(const QString& operatorName, const QString& tableNumber,
                                      const QString& openTime, const QString& amountReceived,
                                      const QString& amountDue, int settledTable = 0,
                                      const std::function<void()>& settled = {});

    // Records built but not yet in a day file, oldest first.
    int PendingCount() const;
    // The kept records' texts, oldest first.
    QStringList PendingRecords() const;
    // Tries the kept records again, in order; true when none is left.
    bool RetryPending();
    // Last attempt at program end: kept records go to their day file, or else stay in the
    // state file (or, without one, go to the fallback file). Returns how many could be
    // written nowhere.
    int Shutdown();

    // Empty with a state file, which keeps unwritten records instead.
    QString FallbackPath() const { return state_ ? QString() : fallbackPath_; }

    // "yyyy-m-d.txt": 2024-3-7.txt, 2024-12-25.txt.
    static QString FileNameFor(const QDate& date);
    // The eight lines and the empty line, each ending in CR LF.
    static QString BuildRecord(const QString& operatorName, const QString& tableNumber,
                               const QString& openTime, const QString& finishTime,
                               const QString& amountReceived, const QString& amountDue);

private:
    struct Kept {
        QDate Date;
        QString Text;
        qint64 Seq = -1;
        // A failed append could not cut its bytes back.
        bool Retry = false;
        // From the state file at start-up: the last run may have appended it.
        bool Adopted = false;
    };
    bool append(Kept& record, QString* error);
    void noteWritten(const Kept& record);
    // Writes the kept records oldest first, stopping at the first that fails.
    bool flush(QString* error);

    ProgramFolder folder_;
    const Clock& clock_;
    QString fallbackPath_;
    QList<Kept> pending_;
    StateFile* state_ = nullptr;
};
