#pragma once
// Makes a file or folder unwritable for the life of the object. The tests run as root
// here and in CI, for whom a read-only mode stops nothing; the immutable flag (chattr +i)
// stops root too. Where the file system has no such flag or the user may not set it, a
// folder of a user other than root gets a read-only mode instead, which stops that user
// from adding, replacing or removing anything in it. A read-only mode on a file is no
// stand-in (the file can still be replaced whole), so there Set() fails and the test
// skips, as it does for root without the flag.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
        const QByteArray native = QFile::encodeName(path);
        if (changeFlag(native, true)) {
            path_ = native;
            return true;
        }
        struct stat st {};
        if (::geteuid() == 0 || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (::chmod(native.constData(), st.st_mode & 07555) != 0) return false;
        path_ = native;
        oldMode_ = st.st_mode & 07777;
        return true;
    }
    void Clear() {
        if (path_.isEmpty()) return;
        if (oldMode_ >= 0)
            ::chmod(path_.constData(), mode_t(oldMode_));
        else
            changeFlag(path_, false);
        path_.clear();
        oldMode_ = -1;
    }

private:
    static bool changeFlag(const QByteArray& path, bool on) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

    QByteArray path_;
    int oldMode_ = -1;  // the mode to give back, when a mode stood in for the flag
};
