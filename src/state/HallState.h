#pragma once
// What must outlive the program: the tables in use and the checkout records not yet in
// their day file. Held by StateFile, which keeps it on disk.

#include <QDate>
#include <QList>
#include <QString>

struct OpenTableEntry {
    int Number = 0;          // 1..10
    QString OpenTime;        // hh:mm:ss, as the panel shows it
    qint64 WallMs = 0;       // wall clock at the opening, ms since 1970 (UTC)
    QString BootId;          // the kernel's boot id at the opening
    qint64 BootMs = 0;       // boot-time clock at the opening (may lie before this boot)

    bool operator==(const OpenTableEntry&) const = default;
};

struct PendingRecord {
    qint64 Seq = 0;          // unique within the file, in the order the records were made
    QDate Day;               // names the day file
    QString Text;            // the record's text, CR LF line ends

    bool operator==(const PendingRecord&) const = default;
};

struct HallState {
    QList<OpenTableEntry> Tables;
    QList<PendingRecord> Pending;

    bool operator==(const HallState&) const = default;
};
