// Child of the day-log kill test: appends checkout records for ever, the amount received
// being the record's round, and prints "ok <round>" after every record the day log
// reported written ("failed <round>" and the end, for one that was not). The parent kills
// it at a random moment and checks the day file.
//
// Usage: daylog_writer <program folder> [<operator> <state file name>]
// (a second writer on the same folder needs a state file and records of its own).

#include <cstdio>

#include "Clock.h"
#include "DayLog.h"
#include "KillRounds.h"
#include "StateFile.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    const QString name = argc == 4 ? QString::fromUtf8(argv[2]) : KillRounds::kOperator;
    ManualClock clock;  // one fixed day and time: the parent knows the file and the records
    StateFile state(argc == 4 ? folder.Path() + QLatin1Char('/') + QString::fromUtf8(argv[3]) : folder.StateFilePath());
    DayLog log(folder, clock, state);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        using namespace KillRounds;
        const AppendResult r =
            log.AppendCheckoutRecord(name, TableNumber(round), kOpenTime, Received(round), kDue);
        if (!r.Written) {
            std::printf("failed %d\n", round);
            return 1;
        }
        std::printf("ok %d\n", round);
        std::fflush(stdout);
    }
}
