// Child of the state kill test: a scripted evening on the program's own services (state
// file, board, day log, the start-up recovery) with a manual clock. It first resumes what
// the state file holds, then opens and settles tables at random, now and then making the
// day log unwritable for a while, and prints each step before and after it:
//   opening <n> <time>      open <n> <time> [unsaved]
//   settling <n> <token>    settled <n> <token> [unsaved]
// The parent kills it at a random moment and checks what the next start finds.
//
// Usage: hall_evening <program folder> <seed> <start ms> [<file size limit>]

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

#include "Clock.h"
#include "DayLog.h"
#include "ProcessGuards.h"
#include "ScriptedPrompter.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

void Say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    const quint32 seed = quint32(QByteArray(argv[2]).toULong());
    const qint64 startMs = QByteArray(argv[3]).toLongLong();
    ProcessGuards::Install();
    if (argc > 4) {
        const rlimit limit{rlim_t(QByteArray(argv[4]).toULongLong()), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(18, 0, 0)).addMSecs(startMs));
    clock.Reboot(QStringLiteral("7a1f0c2e-3b4d-4e5f-a6b7-c8d9e0f1a2b3"), startMs);
    StateFile state(folder.StateFilePath());
    auto* waker = new FakeWaker;
    TableBoard board(clock, waker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    ScriptedPrompter prompts;
    prompts.yesNo.enqueue(true);
    StartRecovery(state, board, log, prompts, clock).Run();
    Say(QStringLiteral("ready"));

    QRandomGenerator random(seed);
    const QString logFolder = folder.LogFolder();
    const QString parked = logFolder + QStringLiteral(".off");
    for (int step = 0;; ++step) {
        clock.Advance(random.bounded(1000, 90000));
        waker->Fire();
        if (step % 11 == 5) {
            // The day log's folder becomes a file for a few steps.
            QDir().rename(logFolder, parked);
            QFile blocker(logFolder);
            blocker.open(QIODevice::WriteOnly);
        } else if (step % 11 == 9) {
            QFile::remove(logFolder);
            QDir().rename(parked, logFolder);
        }
        const int n = int(random.bounded(1, TableBoard::kTables + 1));
        const QString unsaved = QStringLiteral(" unsaved");
        if (!board.Table(n).IsInUse()) {
            const QString time = clock.Now().time().toString(QStringLiteral("hh:mm:ss"));
            Say(QStringLiteral("opening %1 %2").arg(n).arg(time));
            board.OpenTable(n);
            Say(QStringLiteral("open %1 %2%3").arg(n).arg(time, state.Current() ? QString() : unsaved));
        } else {
            const QString token = QStringLiteral("R%1-%2").arg(seed).arg(step);
            Say(QStringLiteral("settling %1 %2").arg(n).arg(token));
            log.AppendCheckoutRecord(QStringLiteral("张三"), QString::number(n), board.Table(n).OpenTime, token,
                                     QStringLiteral("30"), n, [&board, n] { board.ResetTable(n); });
            Say(QStringLiteral("settled %1 %2%3").arg(n).arg(token, state.Current() ? QString() : unsaved));
        }
    }
}
