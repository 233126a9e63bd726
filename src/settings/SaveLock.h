#pragma once
// Holds an exclusive lock for one read-modify-write of a file in the set folder (the
// settings file, the goods catalogue), so two copies of the program on one hall folder
// never interleave their rewrites (each would lose the other's change, or both would
// write the one temporary copy at once). Readers take no lock: they always see one whole
// file, old or new. The lock is a file of its own beside the set folder (not the folder
// itself, which another account may be able to open and hold).

#include <QString>

#include "LockFile.h"

class SaveLock {
public:
    // shown: the file being saved; what: how the message names it ("设置文件").
    SaveLock(const QString& lockPath, const QString& shown,
             const QString& what = QStringLiteral("设置文件"));
    // Empty when the write may go ahead; otherwise why not, in Chinese.
    QString Problem() const { return problem_; }

private:
    LockFile lock_;
    QString problem_;
};
