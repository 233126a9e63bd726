#pragma once
// A lock file of the program: an flock on a regular file the hall's user owns, which the
// kernel releases however the holder ends. Only such a file is used. A link or a folder in
// its place, a file another account owns, a file that cannot be opened: the lock is
// refused with a sentence naming the file and its owner, never skipped, since a lock that
// anyone else can hold or replace would let a stranger stall the program or two copies
// run on one folder.
//
// A folder shared by a group on purpose (group-writable, not writable by all) is the one
// exception: there the lock file is made group-readable (flock needs no write), and a
// member's lock file of the folder's group serves every member in turn.

#include <sys/types.h>

#include <QString>

class LockFile {
public:
    enum class Outcome {
        Locked,       // held by this object until it is destroyed
        Busy,         // another open file of it holds the lock now
        Refused,      // no lock of ours can stand there; Problem() says why
        Unavailable,  // the file is missing and cannot be made (no folder, read-only)
    };

    explicit LockFile(QString path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens the file (making it when missing) and tries the exclusive lock once, without
    // waiting. Again after Busy: tries once more.
    Outcome TryLock();
    QString Path() const { return path_; }
    // Why the last TryLock refused or found the file unavailable, in Chinese, naming the
    // file (and its owner where it has one).
    QString Problem() const { return problem_; }
    // The errno behind an unavailable file.
    int Errno() const { return errno_; }

    // While Locked: true when the file at the path is still the one locked (same device
    // and inode). A lock file removed or replaced while held locks nothing any more.
    bool StillAtPath() const;
    // After Busy: the user id of the process holding the lock, read from /proc/locks; -1
    // when it cannot be told.
    qint64 HolderUid() const;

    // The account's name for a user id (the number when it has none).
    static QString UserName(qint64 uid);
    // Whether a folder is shared by its group on purpose: group-writable, not by all.
    static bool SharedByGroup(const QString& folder);

private:
    bool open();
    bool refuse(const QString& problem);  // false

    QString path_;
    int fd_ = -1;
    bool locked_ = false;
    QString problem_;
    int errno_ = 0;
};
