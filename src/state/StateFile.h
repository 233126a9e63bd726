#pragma once
// The state file 球桌状态.txt in the data folder, beside set/: the tables in use, the
// appends to the hall's append-only files (checkout records for their day file) not yet
// made, and other modules' small state. Every change is written before the board shows
// it, by replacing the whole file atomically (owner-only), so any end of the program, a
// kill or a power cut included, leaves the last state whole on disk for the next start.
//
// The in-memory state is what the file should hold; a failed write leaves the old file
// and is repaired by the next write that succeeds. An append that reached its file is
// taken out of the memory state at once and out of the file by the next replacement: until
// then the file still names it with its target's length before the append, and the bytes
// at that offset show it is there.

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "HallState.h"

class StateFile {
public:
    // The most appends kept at once, and their bytes together: the program never writes
    // a larger file, so any file it reads is at most kMaxBytes.
    static constexpr int kMaxKept = 10000;
    static constexpr qint64 kMaxKeptBytes = qint64(32) << 20;
    static constexpr qint64 kMaxEntryBytes = qint64(256) << 10;
    static constexpr qint64 kMaxBytes =
        kMaxKeptBytes / 3 * 4 + qint64(kMaxKept) * 1024 + (qint64(1) << 20);
    // From this many kept appends on, the operator is told the count and what to do.
    static constexpr int kKeptWarning = 100;

    explicit StateFile(QString path);

    // What a start knows of the clocks, to refuse opening times the program cannot have
    // written. Zero or empty fields are not checked.
    struct Times {
        qint64 NowMs = 0;   // wall clock now, ms since 1970
        QString BootId;     // this boot's id
        qint64 BootMs = 0;  // boot-time clock now
    };

    struct Loaded {
        bool Found = false;    // there was a file (whole or not)
        QStringList Problems;  // what could not be read, in Chinese; empty when all was
        QString KeptAside;     // where a copy of an unreadable file was kept, if it was
        // A file with problems is replaced by one of what could be read; empty when that
        // was written (or not needed), else why it was not.
        QString RepairError;
    };
    // Reads the file once at start-up and takes what it holds as the current state. A
    // file with any problem is kept under a dated name (a second name of it, or a copy;
    // never moved away) and replaced by a complete file of what could be read. Never
    // throws.
    Loaded Load(const Times& times);
    Loaded Load(const QDateTime& now);

    const HallState& State() const { return state_; }
    QString Path() const { return path_; }
    // The folder the kept appends' targets are relative to.
    QString Folder() const;
    // Why the last write failed, in Chinese; empty after a write that succeeded.
    QString LastError() const { return lastError_; }
    // Whether the file on disk holds everything the current state needs: every table in
    // use and every kept append (it may still name appends already made).
    bool Current() const { return current_; }

    // Each change writes the file; false when the write failed (the change is kept in
    // memory all the same and goes to disk with the next write that succeeds).
    bool AddTable(const OpenTableEntry& table);
    bool RemoveTable(int number);
    bool SetTables(const QList<OpenTableEntry>& tables);
    bool Save();

    // A change of the board and the appends it makes, in one replacement of the file:
    // after any end either the table is still in use and no append made, or the appends
    // are kept (or made) and the table gone. Each append gets its Seq here, and its
    // Offset: the target's length now, when no earlier kept append of the same target
    // waits. Seq and Offset as given are ignored.
    struct Change {
        int RemoveTable = 0;                 // 1..10, or 0: the table and its goods
        // 1..10, or 0: that table's goods become Goods (each entry's Table is set to it);
        // refused (Keep false, nothing changed) when the table is not in use.
        int GoodsTable = 0;
        QList<TableGoodsEntry> Goods;
        QList<KeptAppend> Appends;           // Kind, Target, Bytes
        QMap<QByteArray, QByteArray> Notes;  // set with the same write
    };
    // False when the write failed, or an append could not be kept (the most kept reached,
    // or too large): LastError says which. The appends are in memory all the same, and
    // WriteKept still makes them. The Seq and Offset given to each are written back into
    // change.Appends.
    bool Keep(Change& change);

    // The goods on a table in use, in the order they were put on.
    QList<TableGoodsEntry> TableGoods(int number) const;

    // Makes every kept append, oldest first, each exactly once: one that its target holds
    // already at its offset is not made again, the remains of one a kill cut short are
    // replaced, and those whose offset the file on disk does not hold yet get it with one
    // replacement for the whole batch before any of them is made. One write per target.
    // True when none is left; else *error says why, and what is left stays kept.
    bool WriteKept(QString* error);

    // Every append not yet made, oldest first (those past the most kept included).
    QList<KeptAppend> Unwritten() const;
    int UnwrittenCount() const { return int(state_.Kept.size() + overflow_.size()); }
    // Whether the file on disk holds the append (else it is in memory only).
    bool OnDisk(qint64 seq) const;
    // Other modules' small state; SetNote's value goes to disk with the next write.
    QByteArray Note(const QByteArray& name) const { return state_.Notes.value(name); }
    void SetNote(const QByteArray& name, const QByteArray& value);

    // Asked before every write: false stops that write, which then fails with the reason
    // the check gives (the hall lock uses it: a copy whose lock file was removed or
    // replaced writes no more, so one state file never has two writers).
    void SetWriteCheck(std::function<bool(QString*)> check) { writeCheck_ = std::move(check); }

    static QByteArray Format(const HallState& state);
    // Every line that can be read; each one that cannot is named in problems. times:
    // what the clocks say now (nothing is checked against an empty field).
    static HallState Parse(const QByteArray& bytes, QStringList* problems, const Times& times);
    static HallState Parse(const QByteArray& bytes, QStringList* problems);

private:
    bool replace();
    void dropGoodsOfGoneTables();
    QString keptFullError() const;
    qint64 nextSeq() const;
    qint64 lengthOf(const KeptAppend& append, const QSet<QString>& waiting) const;

    QString path_;
    HallState state_;
    QString lastError_;
    bool current_ = true;
    qint64 nowMs_ = 0;  // the wall clock at the last Load, for a new file's creation time
    // Per kept append (by Seq): the offset the file on disk holds for it. An append is
    // made only at that offset, or when the file on disk does not name it at all.
    QMap<qint64, qint64> onDisk_;
    // Appends past the most the file holds: in memory only, made after those kept.
    QList<KeptAppend> overflow_;
    std::function<bool(QString*)> writeCheck_;
};
