// What the state file costs a hall, on the real disk of the given folder:
// - a checkout (its one replacement of the state file, keeping the record and taking the
//   table out, then the one append to the day file) against its floor: one replacement
//   of a file of the same size with its folder flush, and one flushed append;
// - a start's reading of the state file and writing of what it kept, with 0, 100, 1000 and
//   3000 records kept (the day folder was blocked for a long evening) and a 100 MB day
//   file (with none kept it reads one small file and writes nothing);
// - the first checkout after such a start, once the folder can be written again (it
//   writes every kept record), against the one with none kept.
// Each figure is a median over its runs, and each ratio is given for every run.
//
// bench_state <work folder> [runs, default 5] [checkouts per run, default 200]

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AtomicFile.h"
#include "BenchStats.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

constexpr qint64 kDayFileBytes = qint64(100) << 20;
const QList<int> kKept{0, 100, 1000, 3000};

double Ms(qint64 fromNs) { return double(MonoNs() - fromNs) / 1e6; }

QByteArray Record(int i) {
    return Gbk::Encode(DayLog::BuildRecord(QStringLiteral("张三"), QString::number(i % 10 + 1),
                                           QStringLiteral("14:05:12"), QStringLiteral("16:47:30"),
                                           QString::number(i), QStringLiteral("30")));
}

struct Checkouts {
    QList<double> Checkout, Floor, Replace;  // ms
};

// Checkouts on a busy evening (five other tables in use), each beside its floor on the
// same disk: one replacement of a file of the state file's size and one flushed append.
Checkouts RunCheckouts(const QString& work, int count) {
    QTemporaryDir dir(work + QStringLiteral("/hall-XXXXXX"));
    QDir(dir.path()).mkpath(QStringLiteral("日志"));
    const ProgramFolder folder(dir.path());
    SystemClock clock;
    StateFile state(folder.StateFilePath());
    state.Load(clock.Now());
    TableBoard board(clock, new FakeWaker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    for (int n = 6; n <= 10; ++n) board.OpenTable(n);
    const QString floorFile = dir.path() + QStringLiteral("/floor.txt");
    const int floorLog =
        ::open(QFile::encodeName(dir.path() + QStringLiteral("/日志/floor.txt")).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    Checkouts f;
    for (int i = 0; i < count; ++i) {
        const int n = i % 5 + 1;
        board.OpenTable(n);
        qint64 t0 = MonoNs();
        log.AppendCheckoutRecord(QStringLiteral("张三"), QString::number(n),
                                 board.Table(n).OpenTime, QStringLiteral("50"),
                                 QStringLiteral("30"), n, [&] { board.ResetTable(n); });
        f.Checkout << Ms(t0);
        const QByteArray bytes = StateFile::Format(state.State());
        t0 = MonoNs();
        AtomicFile::Replace(floorFile, bytes, true);
        f.Replace << Ms(t0);
        const QByteArray record = Record(i);
        [[maybe_unused]] const ssize_t written =
            ::write(floorLog, record.constData(), size_t(record.size()));
        ::fsync(floorLog);
        f.Floor << Ms(t0);
    }
    ::close(floorLog);
    return f;
}

// A hall after a long evening with its day folder blocked: kept records in the state
// file, no place in the day file yet, and today's day file of 100 MB (sparse).
void MakeHall(const QString& path, int kept) {
    QDir(path).mkpath(QStringLiteral("日志"));
    QFile day(path + QStringLiteral("/日志/") + DayLog::FileNameFor(QDate::currentDate()));
    if (day.open(QIODevice::WriteOnly)) {
        const QByteArray last = Record(-1);
        day.resize(kDayFileBytes - last.size());
        day.seek(kDayFileBytes - last.size());
        day.write(last);
    }
    HallState s;
    s.CreatedMs = QDateTime::currentMSecsSinceEpoch() - 3600000;
    for (int i = 0; i < kept; ++i)
        s.Kept << KeptAppend{"record", i,
                             QStringLiteral("日志/") + DayLog::FileNameFor(QDate::currentDate()),
                             KeptAppend::kNotYet, Record(i)};
    QFile f(ProgramFolder(path).StateFilePath());
    if (f.open(QIODevice::WriteOnly)) f.write(StateFile::Format(s));
}

// The start's work on the state file: read it, write what it kept (before any window).
double TimeStart(const QString& work, int kept) {
    QTemporaryDir dir(work + QStringLiteral("/start-XXXXXX"));
    MakeHall(dir.path(), kept);
    const qint64 t0 = MonoNs();
    SystemClock clock;
    StateFile state(ProgramFolder(dir.path()).StateFilePath());
    state.Load(
        StateFile::Times{clock.Now().toMSecsSinceEpoch(), clock.BootId(), clock.ElapsedMs()});
    QString error;
    state.WriteKept(&error);
    return Ms(t0);
}

// The first checkout once the day folder can be written again.
double TimeFirstCheckout(const QString& work, int kept) {
    QTemporaryDir dir(work + QStringLiteral("/after-XXXXXX"));
    MakeHall(dir.path(), kept);
    const ProgramFolder folder(dir.path());
    const QString parked = folder.LogFolder() + QStringLiteral(".off");
    QDir().rename(folder.LogFolder(), parked);
    {
        QFile blocker(folder.LogFolder());
        blocker.open(QIODevice::WriteOnly);
    }
    SystemClock clock;
    StateFile state(folder.StateFilePath());
    state.Load(clock.Now());
    TableBoard board(clock, new FakeWaker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    log.RetryPending();  // the start, while the folder is still blocked
    board.OpenTable(3);
    QFile::remove(folder.LogFolder());
    QDir().rename(parked, folder.LogFolder());
    const qint64 t0 = MonoNs();
    log.AppendCheckoutRecord(QStringLiteral("张三"), QStringLiteral("3"), board.Table(3).OpenTime,
                             QStringLiteral("50"), QStringLiteral("30"), 3,
                             [&] { board.ResetTable(3); });
    return Ms(t0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    const int count = argc > 3 ? atoi(argv[3]) : 200;
    Checkouts all;
    QMap<int, QList<double>> starts, firsts;
    for (int r = 0; r < runs; ++r) {
        const Checkouts c = RunCheckouts(work, count);
        all.Checkout << c.Checkout;
        all.Floor << c.Floor;
        all.Replace << c.Replace;
        const QString run = QStringLiteral("state.run%1.").arg(r);
        Result(run + QStringLiteral("floor_ratio"), Median(c.Checkout) / Median(c.Floor));
        Result(run + QStringLiteral("replace_ratio"), Median(c.Checkout) / Median(c.Replace));
        // The sizes in turn within each run, so that each meets the same disk.
        QMap<int, double> start, first;
        for (int kept : kKept) {
            start[kept] = TimeStart(work, kept);
            first[kept] = TimeFirstCheckout(work, kept);
            starts[kept] << start[kept];
            firsts[kept] << first[kept];
        }
        for (int kept : kKept) {
            Result(run + QStringLiteral("start%1_ms").arg(kept), start[kept]);
            Result(run + QStringLiteral("first%1_ratio").arg(kept), first[kept] / first[0]);
        }
    }
    Result(QStringLiteral("state.checkout_median_ms"), Median(all.Checkout));
    Result(QStringLiteral("state.checkout_p99_ms"), Percentile(all.Checkout, 0.99));
    Result(QStringLiteral("state.floor_median_ms"), Median(all.Floor));
    Result(QStringLiteral("state.replace_median_ms"), Median(all.Replace));
    for (int kept : kKept) {
        Result(QStringLiteral("state.start%1_median_ms").arg(kept), Median(starts[kept]));
        Result(QStringLiteral("state.first%1_median_ms").arg(kept), Median(firsts[kept]));
    }
    Result(QStringLiteral("state.runs"), runs);
    return 0;
}
