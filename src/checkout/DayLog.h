#pragma once
// The day logs: one GBK text file per calendar day in 日志 beside the program, one record
// per settled checkout. A record is kept in the state file from the moment it is made
// (with the write that takes its table out) until it is in its day file, so it survives
// any end of the program; it is appended in one write, flushed to disk before the call
// returns, and a record that cannot be written stays kept and is written, in order,
// before the next one and at the next start.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "ProgramFolder.h"
#include "StateFile.h"

class Clock;

struct AppendResult {
    bool Written = false;  // this record (and every record kept before it) is in the day file
    // Not written: whether the state file on disk holds it (it is then written at the
    // next chance, at the latest at the next start). When it does not, the record is in
    // no file: KeepError says why, and the operator must copy it by hand.
    bool Kept = false;
    QString RecordText;    // the record as built, for the operator when it was not written
    QString Error;         // why the day file was not written, in Chinese; empty when it was
    QString KeepError;     // why the state file does not hold it; empty when it does
};

class DayLog {
public:
    DayLog(ProgramFolder folder, const Clock& clock, StateFile& state);

    // Reads the clock once: its date names the file, its time of day is the finish time.
    // settledTable (1..10, or 0): the table whose checkout this is, taken out of the state
    // file by the same write that keeps the record there. settled runs once the record is
    // kept and before it is appended (the board resets the table). alongside: more appends
    // (another file's line for the same checkout) and notes kept by the same write, after
    // the record; their Seq and Offset are written back into it.
    AppendResult AppendCheckoutRecord(const QString& operatorName, const QString& tableNumber,
                                      const QString& openTime, const QString& amountReceived,
                                      const QString& amountDue, int settledTable = 0,
                                      const std::function<void()>& settled = {},
                                      StateFile::Change* alongside = nullptr);

    // Records built but not yet in a day file, oldest first.
    int PendingCount() const;
    // The kept records' texts, each under its day file's name, oldest first.
    QStringList PendingRecords() const;
    // Those the state file on disk does not hold either: in no file at all.
    QStringList RecordsInNoFile() const;
    // Tries the kept records again, in order (and the state file, when it does not hold
    // them all); true when none is left.
    bool RetryPending();
    // From StateFile::kKeptWarning records kept on: their count, the most the state file
    // keeps and what to do, for the operator. Empty below.
    QString PileUpWarning() const;
    // Last attempt at program end: kept records go to their day file, or else stay in the
    // state file. Returns how many are in no file.
    int Shutdown();

    // "yyyy-m-d.txt": 2024-3-7.txt, 2024-12-25.txt.
    static QString FileNameFor(const QDate& date);
    // The eight lines and the empty line, each ending in CR LF.
    static QString BuildRecord(const QString& operatorName, const QString& tableNumber,
                               const QString& openTime, const QString& finishTime,
                               const QString& amountReceived, const QString& amountDue);

private:
    QStringList texts(bool inNoFileOnly) const;

    ProgramFolder folder_;
    const Clock& clock_;
    StateFile& state_;
};
