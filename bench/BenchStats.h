#pragma once
// Small helpers shared by the bench programs: order statistics, the boot-time clock in
// nanoseconds, and the one line format run.sh collects ("RESULT <key> <value>").

#include <time.h>

#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cmath>

inline qint64 BootNs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline qint64 MonoNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// p in 0..1; nearest rank. 0 for an empty list.
inline double Percentile(QList<double> values, double p) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = qsizetype(std::ceil(p * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

inline double Median(const QList<double>& values) { return Percentile(values, 0.5); }

inline double MaxAbs(const QList<double>& values) {
    double m = 0;
    for (double v : values) m = std::max(m, std::abs(v));
    return m;
}

inline void Result(const QString& key, double value) {
    QTextStream(stdout) << "RESULT " << key << ' ' << QString::number(value, 'g', 6) << '\n';
}
