// What the state file costs the two changes it is written for: opening a table (the file
// replaced before the board shows the table) and finishing a checkout (one replacement that
// takes the table out and keeps the record, the append to the day file, one replacement
// that drops the record). Each is timed with and without the state file, on the real disk
// of the given folder, over several runs; the ratios are given for every run.
//
// bench_state <work folder> [runs, default 5] [operations per run, default 200]

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchStats.h"
#include "Clock.h"
#include "DayLog.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

struct Figures {
    QList<double> Open, Finish;  // ms
};

Figures Run(const QString& work, bool withState, int operations) {
    QTemporaryDir dir(work + QStringLiteral("/hall-XXXXXX"));
    QDir(dir.path()).mkpath(QStringLiteral("日志"));
    const ProgramFolder folder(dir.path());
    SystemClock clock;
    StateFile state(folder.StateFilePath());
    state.Load(clock.Now());
    TableBoard board(clock, new FakeWaker);
    DayLog log(folder, clock, state);
    if (withState) board.SetStateFile(&state);
    // Five tables stay in use throughout, as on a busy evening, so the file is not empty.
    for (int n = 6; n <= 10; ++n) board.OpenTable(n);
    Figures f;
    for (int i = 0; i < operations; ++i) {
        const int n = i % 5 + 1;
        qint64 t0 = MonoNs();
        board.OpenTable(n);
        f.Open << double(MonoNs() - t0) / 1e6;
        t0 = MonoNs();
        log.AppendCheckoutRecord(QStringLiteral("张三"), QString::number(n), board.Table(n).OpenTime,
                                 QStringLiteral("50"), QStringLiteral("30"), n, [&] { board.ResetTable(n); });
        f.Finish << double(MonoNs() - t0) / 1e6;
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    const int operations = argc > 3 ? atoi(argv[3]) : 200;
    QList<double> openWith, finishWith, openWithout, finishWithout;
    for (int r = 0; r < runs; ++r) {
        // Alternating, so both see the same disk.
        const Figures without = Run(work, false, operations);
        const Figures with = Run(work, true, operations);
        openWith << with.Open;
        finishWith << with.Finish;
        openWithout << without.Open;
        finishWithout << without.Finish;
        const QString run = QStringLiteral("state.run%1.").arg(r);
        Result(run + QStringLiteral("open_ratio"), Median(with.Open) / Median(without.Open));
        Result(run + QStringLiteral("finish_ratio"), Median(with.Finish) / Median(without.Finish));
    }
    Result(QStringLiteral("state.open_median_ms"), Median(openWith));
    Result(QStringLiteral("state.open_p99_ms"), Percentile(openWith, 0.99));
    Result(QStringLiteral("state.finish_median_ms"), Median(finishWith));
    Result(QStringLiteral("state.finish_p99_ms"), Percentile(finishWith, 0.99));
    Result(QStringLiteral("state.nostate.open_median_ms"), Median(openWithout));
    Result(QStringLiteral("state.nostate.open_p99_ms"), Percentile(openWithout, 0.99));
    Result(QStringLiteral("state.nostate.finish_median_ms"), Median(finishWithout));
    Result(QStringLiteral("state.nostate.finish_p99_ms"), Percentile(finishWithout, 0.99));
    Result(QStringLiteral("state.runs"), runs);
    return 0;
}
