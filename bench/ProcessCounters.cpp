/*
 * Snapshots /proc into a map from thread id to switch count, then subtracts two such maps.
 */
#include "ProcessCounters.h"

#include <QDir>
#include <QFile>

namespace {

qint64 Voluntary(const QString& statusPath) {
    QFile f(statusPath);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Matching at the line's start keeps out nonvoluntary_ctxt_switches, which contains the same
    // text.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return 0;
}

}  // namespace

ProcessCounters ProcessCounters::Read(qint64 pid) {
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    ProcessCounters c;
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        c.VoluntaryByThread.insert(
            tid.toLongLong(), Voluntary(base + QLatin1Char('/') + tid + QStringLiteral("/status")));
    return c;
}

qint64 ProcessCounters::MainDelta(const ProcessCounters& before, const ProcessCounters& after,
                                  qint64 pid) {
    // On Linux the main thread's id equals the process id, so pid is its key.
    return after.VoluntaryByThread.value(pid) - before.VoluntaryByThread.value(pid);
}

qint64 ProcessCounters::AllDelta(const ProcessCounters& before, const ProcessCounters& after) {
    qint64 sum = 0;
    // With {10: 5, 11: 3} before and {10: 9, 12: 2} after, the sum is 4 + 2 = 6; thread 11 is not
    // visited.
    for (auto it = after.VoluntaryByThread.begin(); it != after.VoluntaryByThread.end(); ++it)
        sum += it.value() - before.VoluntaryByThread.value(it.key(), 0);
    return sum;
}
