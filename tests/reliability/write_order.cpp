// Child of the write-order test, run under strace: one change of each file the program
// replaces or appends to. The state file gets a table, the settings file a value, the day
// log a record (a new day file).
//
// Usage: write_order <program folder>

#include "Clock.h"
#include "DayLog.h"
#include "SettingsFile.h"
#include "StateFile.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    ManualClock clock;
    StateFile state(folder.StateFilePath());
    state.Load(clock.Now());
    if (!state.AddTable({3, QStringLiteral("14:05:12"), 1, clock.BootId(), 1})) return 1;
    if (!SettingsFile(folder).WriteSetting(SettingsKeys::kDanJia, SettingsKeys::DanJia(4), QStringLiteral("12")))
        return 1;
    DayLog log(folder, clock, QString());
    if (!log.AppendCheckoutRecord(QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("14:05:12"),
                                  QStringLiteral("50"), QStringLiteral("30"))
             .Written)
        return 1;
    return 0;
}
