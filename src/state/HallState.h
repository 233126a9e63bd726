#pragma once
// What must outlive the program: the tables in use, the appends to the hall's append-only
// files (a checkout's record for its day file) not yet in their file, and the small state
// other modules keep beside them. Held by StateFile, which keeps it on disk.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct OpenTableEntry {
    int Number = 0;     // 1..10
    QString OpenTime;   // hh:mm:ss, as the panel shows it
    qint64 WallMs = 0;  // wall clock at the opening, ms since 1970 (UTC)
    QString BootId;     // the kernel's boot id at the opening
    qint64 BootMs = 0;  // boot-time clock at the opening (may lie before this boot)

    bool operator==(const OpenTableEntry&) const = default;
};

// One append to one of the hall's append-only files, kept from the write that makes it
// part of the hall's state (before the board shows the change) until it is in its file.
// Offset makes "is it there already?" one comparison: the bytes are only ever written at
// the offset the file on disk holds for them.
struct KeptAppend {
    // The target's length before the append is not known yet: never written anywhere.
    static constexpr qint64 kNotYet = -1;
    // Kept by an older version, which did not note the length: it may be anywhere in the
    // last part of the target.
    static constexpr qint64 kSomewhere = -2;

    QByteArray Kind;  // the state file's line kind: "record" for a day file's record
    qint64 Seq = 0;   // unique within the file, in the order the appends were made
    QString Target;   // the file, relative to the state file's folder: "日志/2024-3-7.txt"
    qint64 Offset = kNotYet;  // the target's length before the append
    QByteArray Bytes;         // exactly what is appended

    bool operator==(const KeptAppend&) const = default;
};

// One goods line on a table in use (a drink, a snack), kept with the table until its
// checkout takes both, or it is taken off. The names and the price are those it was put on
// with: a later change of the catalogue changes nothing on the bill.
struct TableGoodsEntry {
    int Table = 0;       // 1..10, a table in use
    qint64 Seq = 0;      // the number of the journal line that put it on (unique)
    qint64 ItemId = 0;   // the catalogue's number of the item (>= 1)
    QString Name;        // as the catalogue named it then
    QString Category;
    QString Unit;
    qint64 PriceFen = 0;  // the price it is sold at, per unit (>= 0)
    int Quantity = 0;     // 1..kMaxQuantity

    static constexpr int kMaxQuantity = 9999;
    // The most goods lines on one bill: the checkout's journal line holds them all and stays
    // well below the longest line the journal takes (a real bill has a handful).
    static constexpr int kMaxLines = 100;
    bool operator==(const TableGoodsEntry&) const = default;
};

struct HallState {
    // When the first file of this state was written, ms since 1970; carried over every
    // replacement. 0: not known (a file of the older version).
    qint64 CreatedMs = 0;
    QList<OpenTableEntry> Tables;
    QList<KeptAppend> Kept;
    // The goods on the tables in use, in the order they were put on; only of tables in
    // Tables (a table taken out takes its goods with it).
    QList<TableGoodsEntry> Goods;
    // Other modules' own small state, by name ([a-z0-9_]+): written with every replacement.
    QMap<QByteArray, QByteArray> Notes;

    bool operator==(const HallState&) const = default;
};
