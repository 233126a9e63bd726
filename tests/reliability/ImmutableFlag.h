#pragma once
// Makes a file or folder immutable (chattr +i) for the life of the object. The tests run
// as root, for whom a chmod to read-only stops nothing; the immutable flag stops root too.
// Not every file system has it: Set() then fails and the test skips.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QString>

class ImmutableFlag {
public:
    ImmutableFlag() = default;
    ~ImmutableFlag() { Clear(); }
    ImmutableFlag(const ImmutableFlag&) = delete;
    ImmutableFlag& operator=(const ImmutableFlag&) = delete;

    bool Set(const QString& path) {
        Clear();
        if (!change(path, true)) return false;
        path_ = path;
        return true;
    }
    void Clear() {
        if (!path_.isEmpty()) change(path_, false);
        path_.clear();
    }

private:
    static bool change(const QString& path, bool on) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path_;
};
