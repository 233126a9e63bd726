// Child of the settings kill test: rewrites one key of the settings file for ever, with a
// value that depends on the round, and prints "ok <round>" after every write that
// reported success ("failed <round>" otherwise). The parent kills it at a random moment
// and checks the file.
//
// Usage: settings_writer <program folder>

#include <cstdio>

#include "KillRounds.h"
#include "SettingsFile.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    SettingsFile settings{ProgramFolder(QString::fromLocal8Bit(argv[1]))};
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        const bool ok =
            settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1), KillRounds::SettingsValue(round));
        std::printf("%s %d\n", ok ? "ok" : "failed", round);
        std::fflush(stdout);
    }
}
