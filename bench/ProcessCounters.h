#pragma once
// A process's voluntary context switches, per thread: each one is a sleep that ended, so
// their growth over a minute is the number of times the process woke up. The main thread
// runs the event loop; the others are Qt's (the X connection's reader and the like).
// Read from outside, so that the reading itself wakes nothing in the process.

#include <QMap>
#include <QtGlobal>

struct ProcessCounters {
    QMap<qint64, qint64> VoluntaryByThread;

    static ProcessCounters Read(qint64 pid);
    // Wake-ups of the main thread (pid) between two readings.
    static qint64 MainDelta(const ProcessCounters& before, const ProcessCounters& after,
                            qint64 pid);
    // Of every thread; a thread started in between counts from zero, one that ended is lost.
    static qint64 AllDelta(const ProcessCounters& before, const ProcessCounters& after);
};
