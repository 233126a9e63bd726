#pragma once
// The state file 球桌状态.txt in the data folder, beside set/: the tables in use and the
// records not yet in their day file. Every change is written before the board shows it,
// by replacing the whole file atomically (owner-only), so any end of the program, a kill
// or a power cut included, leaves the last state whole on disk for the next start.
//
// The in-memory state is what the file should hold; a failed write leaves the old file
// and is repaired by the next write that succeeds.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "HallState.h"

class StateFile {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    explicit StateFile(QString path);

    struct Loaded {
        bool Found = false;    // there was a file (whole or not)
        QStringList Problems;  // what could not be read, in Chinese; empty when all was
        QString KeptAside;     // where an unreadable file was moved, if it was
    };
    // Reads the file once at start-up and takes what it holds as the current state. A
    // file with any problem is moved aside under a dated name (never deleted) and what
    // could be read of it is written afresh. Never throws.
    Loaded Load(const QDateTime& now);

    const HallState& State() const { return state_; }
    QString Path() const { return path_; }
    // Why the last write failed, in Chinese; empty after a write that succeeded.
    QString LastError() const { return lastError_; }
    // Whether the file on disk holds the current state.
    bool Current() const { return current_; }

    // Each change writes the file; false when the write failed (the change is kept in
    // memory all the same and goes to disk with the next write that succeeds).
    bool AddTable(const OpenTableEntry& table);
    bool RemoveTable(int number);
    bool SetTables(const QList<OpenTableEntry>& tables);
    // One write that takes the table away and adds its record: a crash leaves either the
    // table in use and no record, or the record and no table.
    bool Settle(int number, const PendingRecord& record);
    bool AddRecord(const PendingRecord& record);
    bool RemoveRecord(qint64 seq);
    bool Save();
    qint64 NextSeq() const;

    // Asked before every write: false stops that write, which then fails with the reason
    // the check gives (the hall lock uses it: a copy whose lock file was removed or
    // replaced writes no more, so one state file never has two writers).
    void SetWriteCheck(std::function<bool(QString*)> check) { writeCheck_ = std::move(check); }

    static QByteArray Format(const HallState& state);
    // Every line that can be read; each one that cannot is named in problems.
    static HallState Parse(const QByteArray& bytes, QStringList* problems);

private:
    QString path_;
    HallState state_;
    QString lastError_;
    bool current_ = true;
    std::function<bool(QString*)> writeCheck_;
};
