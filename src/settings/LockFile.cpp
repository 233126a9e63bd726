// The file is made with O_EXCL, so a name that already exists is looked at (lstat) before
// it is opened, and what is opened is checked to be what was looked at: a link, a folder
// or a stranger's file swapped in between is never taken for the lock.

#include "LockFile.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RegularFile.h"

namespace {

// QString::arg gets all its values in one call for these texts, so a path that itself contains
// "%2" is not substituted a second time.
const QString kIsLink = QStringLiteral("%1 是一个符号链接，不是程序的锁文件（由用户 %2 建立）");
const QString kIsFolder = QStringLiteral("%1 是一个文件夹，不是程序的锁文件（属于用户 %2）");
const QString kNotRegular = QStringLiteral("%1 不是普通文件（属于用户 %2）");
const QString kForeign = QStringLiteral("%1 属于另一个用户（%2），不是本用户的锁文件");
const QString kCannotOpen = QStringLiteral("无法打开 %1（%2），该文件属于用户 %3");
const QString kCannotCreate = QStringLiteral("无法创建 %1（%2）");
const QString kCannotLock = QStringLiteral("无法锁定 %1（%2）");
const QString kNoLocks = QStringLiteral("该处的文件系统不支持文件锁");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// An inode number is unique only within one file system, so the device has to match as well.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// stat follows links, so a folder reached through a symbolic link is judged by its target. *st is
// meaningful only when this returns true.
bool FolderStat(const QString& folder, struct stat* st) {
    return ::stat(QFile::encodeName(folder).constData(), st) == 0 && S_ISDIR(st->st_mode);
}

// Reads a /proc file whole (their sizes read as 0, so not through the capped reader).
QByteArray ReadProcFile(const char* path) {
    // A failed open or read gives whatever was collected so far, possibly nothing. Appending stops
    // once more than 4 MiB is held, so the result is at most 4 MiB plus one 8192-byte chunk.
    QByteArray bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.size() > (4 << 20)) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

LockFile::LockFile(QString path) : path_(std::move(path)) {}

LockFile::~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// A negative id, an id without an account and a failed lookup all fall through to the number, so
// HolderUid's -1 comes back as "-1". The name is copied into a QString before the local buffer it
// points into goes away.
QString LockFile::UserName(qint64 uid) {
    if (uid >= 0) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_name && *found->pw_name)
            return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

// Mode 0775 counts as shared; 0755 does not (no group write), nor does 0777 (everyone may write).
// A folder that cannot be examined is not shared.
bool LockFile::SharedByGroup(const QString& folder) {
    struct stat st {};
    return FolderStat(folder, &st) && (st.st_mode & S_IWGRP) && !(st.st_mode & S_IWOTH);
}

// Leaves errno_ at the 0 that open() set, which is how TryLock tells Refused from Unavailable.
// With fd_ back at -1, the next TryLock starts over with open().
bool LockFile::refuse(const QString& problem) {
    problem_ = problem;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

// On true, fd_ is a descriptor that is not locked yet; on false, fd_ is -1 and problem_ holds the
// reason.
bool LockFile::open() {
    const QByteArray name = QFile::encodeName(path_);
    const QString folder = QFileInfo(path_).absolutePath();
    struct stat folderStat {};
    const bool shared = SharedByGroup(folder) && FolderStat(folder, &folderStat);
    problem_.clear();
    errno_ = 0;
    // A few rounds for a name that is removed or replaced while it is looked at.
    for (int round = 0; round < 3; ++round) {
        fd_ = ::open(name.constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                     S_IRUSR | S_IWUSR);
        if (fd_ >= 0) {
            if (shared) {
                // The folder's group, whatever the maker's own group, so every member can
                // open it; flock needs only read access.
                struct stat made {};
                // The group is changed before the mode is widened to 0640, so once the change
                // succeeds the read bit goes to the folder's group and not to the maker's own.
                // Failure is tolerated: the maker can still lock the file.
                if (::fstat(fd_, &made) == 0 && made.st_gid != folderStat.st_gid) [[maybe_unused]]
                    const int ignored = ::fchown(fd_, uid_t(-1), folderStat.st_gid);
                ::fchmod(fd_, S_IRUSR | S_IWUSR | S_IRGRP);
            }
            return true;
        }
        if (errno != EEXIST) {
            // Saved first, because the calls that build the message may change errno.
            errno_ = errno;
            problem_ = kCannotCreate.arg(Native(path_), FileErrorReason(errno_));
            return false;
        }
        struct stat seen {};
        if (::lstat(name.constData(), &seen) != 0) continue;  // gone again: make it
        const QString owner = UserName(seen.st_uid);
        if (S_ISLNK(seen.st_mode)) return refuse(kIsLink.arg(Native(path_), owner));
        if (S_ISDIR(seen.st_mode)) return refuse(kIsFolder.arg(Native(path_), owner));
        if (!S_ISREG(seen.st_mode)) return refuse(kNotRegular.arg(Native(path_), owner));
        const bool ours = seen.st_uid == ::geteuid();
        // Another account's file is accepted only if it carries the folder's group, which is the
        // group the creating branch above tries to give it.
        const bool members = shared && seen.st_gid == folderStat.st_gid;
        if (!ours && !members) return refuse(kForeign.arg(Native(path_), owner));
        // Read-only is enough for flock: a lock file its owner made read-only still locks.
        fd_ = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // flock works on a descriptor of any access mode, so a file that may be written but not
        // read can still be locked.
        if (fd_ < 0 && errno == EACCES)
            fd_ = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            // The name vanished between lstat and open, so the next round tries to create it.
            if (errno == ENOENT) continue;
            if (errno == ELOOP) return refuse(kIsLink.arg(Native(path_), owner));
            const QString reason = errno == EACCES || errno == EPERM
                                       ? QStringLiteral("没有读取权限")
                                       : FileErrorReason(errno);
            return refuse(kCannotOpen.arg(Native(path_), reason, owner));
        }
        struct stat opened {};
        // The descriptor, unlike the name, can no longer be swapped. If it is not the file that
        // lstat saw, the owner checks above say nothing about it, so it is closed and the round
        // repeated.
        if (::fstat(fd_, &opened) == 0 && SameFile(opened, seen) && S_ISREG(opened.st_mode))
            return true;
        ::close(fd_);
        fd_ = -1;
    }
    // A non-zero value makes TryLock report Unavailable rather than Refused.
    errno_ = EAGAIN;
    problem_ = kCannotLock.arg(Native(path_), QStringLiteral("文件正被反复删除或替换"));
    return false;
}

// Once locked, later calls answer Locked without looking at the path again; StillAtPath does that
// check.
LockFile::Outcome LockFile::TryLock() {
    if (locked_) return Outcome::Locked;
    if (fd_ < 0 && !open()) return errno_ != 0 ? Outcome::Unavailable : Outcome::Refused;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // fd_ stays open, so the next call goes straight to flock on the same file.
        if (errno == EWOULDBLOCK) return Outcome::Busy;
        errno_ = errno;
        problem_ =
            kCannotLock.arg(Native(path_), errno_ == ENOLCK ? kNoLocks : FileErrorReason(errno_));
        return Outcome::Unavailable;
    }
    locked_ = true;
    return Outcome::Locked;
}

// lstat does not follow links, so a link put at the path is not accepted even if it leads to the
// locked file.
bool LockFile::StillAtPath() const {
    if (!locked_) return false;
    struct stat held {};
    struct stat atPath {};
    return ::fstat(fd_, &held) == 0 &&
           ::lstat(QFile::encodeName(path_).constData(), &atPath) == 0 && S_ISREG(atPath.st_mode) &&
           SameFile(held, atPath);
}

// Matches the open file by device and inode against /proc/locks, then takes the owner of the
// holder's /proc entry. Device 8:1 with inode 5678 is looked up as "08:01:5678", the device
// numbers in hexadecimal and the inode in decimal.
qint64 LockFile::HolderUid() const {
    struct stat held {};
    if (fd_ < 0 || ::fstat(fd_, &held) != 0) return -1;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters' lines carry "->".
    const QByteArray device = QByteArray::number(major(held.st_dev), 16).rightJustified(2, '0') +
                              ':' +
                              QByteArray::number(minor(held.st_dev), 16).rightJustified(2, '0') +
                              ':' + QByteArray::number(quint64(held.st_ino));
    for (const QByteArray& line : ReadProcFile("/proc/locks").split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // In a waiter's line "->" takes the place of "FLOCK" in f[1], so only holders pass. f[4]
        // is the process id and f[5] the file.
        if (f.size() < 6 || f[1] != "FLOCK" || f[5] != device) continue;
        const QByteArray proc = "/proc/" + f[4];
        struct stat process {};
        // A holder that has ended since the list was read has no /proc entry, and the search goes
        // on.
        if (::stat(proc.constData(), &process) == 0) return process.st_uid;
    }
    return -1;
}
