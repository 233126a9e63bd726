// Child of the day-log kill test: appends checkout records for ever, the amount received
// being the record's round, and prints "ok <round>" after every record the day log
// reported written ("failed <round>" and the end, for one that was not). The parent kills
// it at a random moment and checks the day file.
//
// Usage: daylog_writer <program folder>

#include <cstdio>

#include "Clock.h"
#include "DayLog.h"
#include "KillRounds.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    ManualClock clock;  // one fixed day and time: the parent knows the file and the records
    DayLog log(folder, clock, folder.Path() + QStringLiteral("/fallback.txt"));
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        using namespace KillRounds;
        const AppendResult r =
            log.AppendCheckoutRecord(kOperator, TableNumber(round), kOpenTime, Received(round), kDue);
        if (!r.Written) {
            std::printf("failed %d\n", round);
            return 1;
        }
        std::printf("ok %d\n", round);
        std::fflush(stdout);
    }
}
