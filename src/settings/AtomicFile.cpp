// The copy has one fixed name, so a write cut short by a crash leaves at most one stale
// copy, which the next write replaces (a copy of the settings file holds the stored
// passwords, so copies must not pile up).

#include "AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace AtomicFile {

void SyncFolderOf(const QString& filePath) {
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// An existing file keeps its owner and group where the system allows it (an
// administrator running the program).
bool Replace(const QString& path, const QByteArray& bytes, bool creating) {
    const QString resolved = creating ? QString() : QFileInfo(path).canonicalFilePath();
    const QByteArray target = QFile::encodeName(resolved.isEmpty() ? path : resolved);
    const QByteArray temporary = target + ".tmp";

    struct stat old {};
    const bool hadFile = !creating && ::stat(target.constData(), &old) == 0;
    const mode_t mode = hadFile ? (old.st_mode & 07777) : (S_IRUSR | S_IWUSR);

    // O_NOFOLLOW: a link planted under the copy's name must not redirect the write;
    // O_NONBLOCK: a named pipe there must not hold the program.
    const int fd = ::open(temporary.constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat copy {};
    if (::fstat(fd, &copy) != 0 || !S_ISREG(copy.st_mode)) {
        ::close(fd);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && hadFile) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
    }
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0) {
        const int err = errno;  // the caller names the reason
        ::unlink(temporary.constData());
        errno = err;
        return false;
    }
    SyncFolderOf(QFile::decodeName(target));
    return true;
}

}  // namespace AtomicFile
