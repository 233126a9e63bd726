// Child of the settings kill test: rewrites one key of the settings file for ever, with a
// value that depends on the round, and prints "ok <round>" after every write that
// reported success ("failed <round>" otherwise). The parent kills it at a random moment
// and checks the file. With "read" first it reads one value, prints "read <value>" and
// ends: a read that hangs or crashes shows as a missing line. With "first-run" it makes
// the first start's file and prints "done". With "limited" it saves one value under a
// file-size limit too small for the file and prints "failed <errno>" or "ok": with
// "ignore" the way the program runs (SIGXFSZ ignored, so the write fails with EFBIG),
// with "default" as a program that does not (the kernel kills it).
//
// Usage: settings_writer [read | first-run | limited ignore | limited default] <program folder>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "KillRounds.h"
#include "SanitizerBuild.h"
#include "SettingsFile.h"

int main(int argc, char** argv) {
    const bool readOnce = argc == 3 && std::strcmp(argv[1], "read") == 0;
    const bool firstRun = argc == 3 && std::strcmp(argv[1], "first-run") == 0;
    const bool limited = argc == 4 && std::strcmp(argv[1], "limited") == 0;
    if (argc != 2 && !readOnce && !firstRun && !limited) return 2;
    SettingsFile settings{ProgramFolder(QString::fromLocal8Bit(argv[argc - 1]))};
    if (firstRun) {
        std::printf("ready\n");
        std::fflush(stdout);
        std::printf(settings.EnsureSettingsFile(KillRounds::kInitialPassword) ? "done\n" : "failed\n");
        return 0;
    }
    if (limited) {
        if (std::strcmp(argv[2], "ignore") == 0) std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{40, 40};
        ::setrlimit(RLIMIT_FSIZE, &size);
        const SettingsWriteResult r = settings.WriteSettings(
            {{SettingsKeys::kCashier, SettingsKeys::Name(1), KillRounds::SettingsValue(1)}});
        if (r.Written)
            std::printf("ok\n");
        else
            std::printf("failed %d\n", r.Errno);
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
