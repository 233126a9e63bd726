#include "SaveLock.h"

#include <unistd.h>

#include <QDir>

SaveLock::SaveLock(const QString& lockPath, const QString& shown, const QString& what)
    : lock_(lockPath) {
    // A copy of the program that hangs while it holds the lock must not hang this one:
    // after three seconds the write gives up and reports failure.
    for (int attempt = 0; attempt < 300; ++attempt) {
        switch (lock_.TryLock()) {
            case LockFile::Outcome::Locked:
                return;
            // No folder, a read-only one, or a file system without locks: the write goes
            // ahead unlocked (and fails by itself where it cannot be written).
            case LockFile::Outcome::Unavailable:
                return;
            case LockFile::Outcome::Refused:
                problem_ = lock_.Problem();
                return;
            case LockFile::Outcome::Busy:
                ::usleep(10000);
                break;
        }
    }
    problem_ = QStringLiteral("%1正被另一个程序使用：%2，请稍后再试")
                   .arg(what, QDir::toNativeSeparators(shown));
}
