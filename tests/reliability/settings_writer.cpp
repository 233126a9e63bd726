// Child of the settings kill test: rewrites one key of the settings file for ever, with a
// value that depends on the round, and prints "ok <round>" after every write that
// reported success ("failed <round>" otherwise). The parent kills it at a random moment
// and checks the file. With "read" first it reads one value, prints "read <value>" and
// ends: a read that hangs or crashes shows as a missing line. With "first-run" it makes
// the first start's file and prints "done".
//
// Usage: settings_writer [read | first-run] <program folder>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "KillRounds.h"
#include "SanitizerBuild.h"
#include "SettingsFile.h"

int main(int argc, char** argv) {
    const bool readOnce = argc == 3 && std::strcmp(argv[1], "read") == 0;
    const bool firstRun = argc == 3 && std::strcmp(argv[1], "first-run") == 0;
    if (argc != 2 && !readOnce && !firstRun) return 2;
    SettingsFile settings{ProgramFolder(QString::fromLocal8Bit(argv[argc - 1]))};
    if (firstRun) {
        std::printf("ready\n");
        std::fflush(stdout);
        std::printf(settings.EnsureSettingsFile(KillRounds::kInitialPassword) ? "done\n" : "failed\n");
        return 0;
    }
    if (readOnce) {
#ifndef QINVAR_UNDER_ASAN
        // A read that never ends (a device in the file's place) must not take the machine
        // down with it: the child may use half a gigabyte, then its allocation fails.
        const rlimit memory{512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        const QString value = settings.ReadSetting(SettingsKeys::kCashier, SettingsKeys::Name(1), SettingsKeys::kNameBuffer);
        std::printf("read %s\n", value.toUtf8().constData());
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        const bool ok =
            settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1), KillRounds::SettingsValue(round));
        std::printf("%s %d\n", ok ? "ok" : "failed", round);
        std::fflush(stdout);
    }
}
