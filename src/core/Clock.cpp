// The system's two clocks. The elapsed clock is CLOCK_BOOTTIME so that a table left open
// across a suspend still owes the minutes the hall was asleep, and a wall-clock change by
// the operator or NTP never moves a table's count.

#include "Clock.h"

#include <time.h>

#include <QFile>

QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::ElapsedMs() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QString SystemClock::BootId() const {
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.read(64).trimmed()) : QString();
    }();
    return id;
}
