// A day of minute ticks at compressed scale, the program's board beside plain repeating
// QTimers of the same (scaled) minute, in one event loop. Halfway through the day the
// loop is stalled for a few minutes, as a busy machine or a long-running handler would.
// Each tick's error is its real arrival minus opening + k * minute; the drift is where
// the last tick of the day stands against where it should, in milliseconds.
//
// bench_ticks [factor=1000] [minutes=1440] [tables=10] [stall minutes=2.5] [key=ticks]

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <array>

#include "BenchStats.h"
#include "ScaledClock.h"
#include "ScaledWaker.h"
#include "TableBoard.h"

namespace {

struct Series {
    qint64 StartNs = 0;    // real time of tick 0
    QList<qint64> TickNs;  // real arrival of ticks 1, 2, ...
};

struct Summary {
    QList<double> Errors;  // ms, ticks not owed through the stall
    int Owed = 0;          // ticks that fell due inside the stall
    int Delivered = 0;
    int Expected = 0;
    double DriftMs = 0;      // last tick against opening + k * minute
    double WorstMinute = 0;  // minute of the day of the worst tick
    int Over1Ms = 0;         // ticks more than 1 ms off
};

Summary Summarise(const QList<Series>& all, double minuteNs, qint64 stallFrom, qint64 stallTo,
                  qint64 endNs) {
    Summary s;
    double worst = -1;
    for (const Series& t : all) {
        s.Expected += int((endNs - t.StartNs) / qint64(minuteNs));
        s.Delivered += int(std::count_if(t.TickNs.begin(), t.TickNs.end(),
                                         [endNs](qint64 ns) { return ns <= endNs; }));
        for (qsizetype k = 0; k < t.TickNs.size(); ++k) {
            const double ideal = double(t.StartNs) + double(k + 1) * minuteNs;
            if (ideal > double(endNs)) break;
            if (ideal >= double(stallFrom) && ideal <= double(stallTo)) {
                ++s.Owed;
                continue;
            }
            const double error = (double(t.TickNs[k]) - ideal) / 1e6;
            if (std::abs(error) > worst) {
                worst = std::abs(error);
                s.WorstMinute = double(k + 1);
            }
            if (std::abs(error) > 1) ++s.Over1Ms;
            s.Errors << error;
        }
        const auto last = std::upper_bound(t.TickNs.begin(), t.TickNs.end(), endNs);
        if (last != t.TickNs.begin()) {
            const auto k = last - t.TickNs.begin();
            const double ideal = double(t.StartNs) + double(k) * minuteNs;
            s.DriftMs = std::max(s.DriftMs, std::abs(double(*(last - 1)) - ideal) / 1e6);
        }
    }
    return s;
}

void Report(const QString& name, const Summary& s, double minuteMs) {
    Result(name + QStringLiteral(".error_median_ms"), Median(s.Errors));
    Result(name + QStringLiteral(".error_p99_ms"), Percentile(s.Errors, 0.99));
    Result(name + QStringLiteral(".error_max_ms"), MaxAbs(s.Errors));
    Result(name + QStringLiteral(".worst_tick_minute"), s.WorstMinute);
    Result(name + QStringLiteral(".ticks_over_1ms"), s.Over1Ms);
    Result(name + QStringLiteral(".ticks_expected"), s.Expected);
    Result(name + QStringLiteral(".ticks_delivered"), s.Delivered);
    Result(name + QStringLiteral(".ticks_owed_by_stall"), s.Owed);
    Result(name + QStringLiteral(".drift_ms"), s.DriftMs);
    Result(name + QStringLiteral(".drift_minutes"), s.DriftMs / minuteMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 factor = args.size() > 1 ? args[1].toLongLong() : 1000;
    const int minutes = args.size() > 2 ? args[2].toInt() : 1440;
    const int tables = std::clamp(args.size() > 3 ? args[3].toInt() : 10, 1, 10);
    const double stallMinutes = args.size() > 4 ? args[4].toDouble() : 2.5;
    const QString prefix = args.size() > 5 ? args[5] : QStringLiteral("ticks");
    const double minuteNs = double(TableBoard::kMinuteMs) * 1e6 / double(factor);

    ScaledClock clock(factor);
    auto* waker = new ScaledWaker(clock);
    TableBoard board(clock, waker);

    QList<Series> boardTicks(tables), timerTicks(tables);
    std::array<int, TableBoard::kTables + 1> counted{};
    QObject::connect(&board, &TableBoard::TableChanged, [&](int n) {
        const TableState& t = board.Table(n);
        const int count = int(t.Hours.toUInt() * 60 + t.Minutes.toUInt());
        const qint64 now = BootNs();
        for (; counted[n] < count; ++counted[n]) boardTicks[n - 1].TickNs << now;
    });

    QList<QTimer*> timers;
    for (int i = 0; i < tables; ++i) {
        auto* timer = new QTimer(&app);
        timer->setInterval(int(TableBoard::kMinuteMs / factor));
        QObject::connect(timer, &QTimer::timeout,
                         [&timerTicks, i] { timerTicks[i].TickNs << BootNs(); });
        timers << timer;
    }

    // Tables open a few (scaled) seconds apart, as a hall's do; the board's opening is
    // taken on a whole real millisecond so its deadlines are exact.
    for (int i = 0; i < tables; ++i) {
        QTimer::singleShot(5 + 7 * i, Qt::PreciseTimer, &app, [&, i] {
            qint64 before = 0;
            do {
                before = clock.ElapsedMs();
                board.OpenTable(i + 1);
                if (clock.ElapsedMs() == before) break;
                board.ResetTable(i + 1);
                counted[i + 1] = 0;
            } while (true);
            boardTicks[i].StartNs = qint64(clock.RealMs(before)) * 1000000;
            timerTicks[i].StartNs = BootNs();
            timers[i]->start();
        });
    }

    const qint64 t0 = BootNs();
    const qint64 stallFrom = t0 + qint64(minuteNs * (minutes / 2 + 0.5));
    const qint64 stallNs = qint64(minuteNs * stallMinutes);
    QTimer::singleShot(int((stallFrom - t0) / 1000000), Qt::PreciseTimer, &app,
                       [stallNs] { ::usleep(useconds_t(stallNs / 1000)); });
    const qint64 endNs = t0 + qint64(minuteNs * (minutes + 0.5)) + 100000000;
    QTimer::singleShot(int((endNs - t0) / 1000000), Qt::PreciseTimer, &app, [&] {
        for (QTimer* t : timers) t->stop();
        app.quit();
    });
    app.exec();

    // Real-time counts from the boot clock; the boot-time offset of the board's series is
    // that of SystemClock, which is CLOCK_BOOTTIME in milliseconds.
    const qint64 stallTo = stallFrom + stallNs;
    Result(prefix + QStringLiteral(".factor"), double(factor));
    Result(prefix + QStringLiteral(".minute_real_ms"), minuteNs / 1e6);
    const double minuteMs = minuteNs / 1e6;
    Report(prefix + QStringLiteral(".board"),
           Summarise(boardTicks, minuteNs, stallFrom, stallTo, endNs), minuteMs);
    Report(prefix + QStringLiteral(".qtimer"),
           Summarise(timerTicks, minuteNs, stallFrom, stallTo, endNs), minuteMs);
    // The first half of the day, before the stall: the timers' own accuracy.
    Report(prefix + QStringLiteral(".board.before_stall"),
           Summarise(boardTicks, minuteNs, stallFrom, stallTo, stallFrom), minuteMs);
    Report(prefix + QStringLiteral(".qtimer.before_stall"),
           Summarise(timerTicks, minuteNs, stallFrom, stallTo, stallFrom), minuteMs);
    Result(prefix + QStringLiteral(".board.waker_firings"), waker->Firings());
    return 0;
}
