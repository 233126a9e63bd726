#pragma once
// The day logs: one GBK text file per calendar day in 日志 beside the program, one record
// per settled checkout. Each record is one append of the whole record, flushed to disk
// before the call returns. A record that cannot be written is kept and written, in order,
// before the next one; at program end it goes to a fallback file. Nothing is dropped.

#include <QDate>
#include <QString>
#include <QStringList>

#include "ProgramFolder.h"

class Clock;

struct AppendResult {
    bool Written = false;  // this record (and every record kept before it) is in the day file
    QString RecordText;    // the record as built, for the operator when it was not written
    QString Error;         // why the write failed, in Chinese; empty when written
};

class DayLog {
public:
    DayLog(ProgramFolder folder, const Clock& clock, QString fallbackPath);

    // Reads the clock once: its date names the file, its time of day is the finish time.
    AppendResult AppendCheckoutRecord(const QString& operatorName, const QString& tableNumber,
                                      const QString& openTime, const QString& amountReceived,
                                      const QString& amountDue);

    // Records built but not yet in a day file, oldest first.
    int PendingCount() const;
    // The kept records' texts, oldest first.
    QStringList PendingRecords() const;
    // Tries the kept records again, in order; true when none is left.
    bool RetryPending();
    // Last attempt at program end: kept records go to their day file, or else to the
    // fallback file. Returns how many could be written nowhere.
    int Shutdown();

    QString FallbackPath() const { return fallbackPath_; }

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
    };
    bool append(const Kept& record, QString* error);
    // Writes the kept records oldest first, stopping at the first that fails.
    bool flush(QString* error);

    ProgramFolder folder_;
    const Clock& clock_;
    QString fallbackPath_;
    QList<Kept> pending_;
};
