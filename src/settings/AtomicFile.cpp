// The copy has one fixed name, so a write cut short by a crash leaves at most one stale
// copy, which the next write replaces (a copy of the settings file holds the stored
// passwords, so copies must not pile up). Whatever else stands under the copy's name (a
// named pipe, a device, a link, a second name of another file) is left alone and fails
// the write: writing to it could hang the program or hand the passwords to whoever reads
// it.

#include "AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "RegularFile.h"
#include "SharedFolder.h"

namespace AtomicFile {

void SyncFolderOf(const QString& filePath) {
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

// 0 on success, else the errno of the first step that failed.
int ReplaceFile(const QString& path, const QByteArray& bytes, bool creating, bool* atCopy) {
    const QString resolved = creating ? QString() : QFileInfo(path).canonicalFilePath();
    const QByteArray target = QFile::encodeName(resolved.isEmpty() ? path : resolved);
    const QByteArray temporary = target + ".tmp";

    struct stat old {};
    const bool hadFile = !creating && ::stat(target.constData(), &old) == 0;
    const QString folder = QFileInfo(QFile::decodeName(target)).absolutePath();
    const mode_t mode = hadFile ? (old.st_mode & 07777) : SharedFolder::FileMode(folder);

    *atCopy = true;
    // No O_TRUNC: a second name of another file must be refused before it is emptied.
    const int fd = OpenRegularFileForWriting(temporary, O_WRONLY | O_CREAT, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno;
    struct stat copy {};
    if (::fstat(fd, &copy) != 0 || copy.st_nlink != 1) {
        ::close(fd);
        return ENXIO;
    }
    *atCopy = false;
    int err = 0;
    auto check = [&err](bool ok) {
        if (!ok && err == 0) err = errno != 0 ? errno : EIO;
    };
    check(::ftruncate(fd, 0) == 0);
    if (err == 0) check(::fchmod(fd, mode) == 0);
    if (err == 0 && hadFile && (copy.st_uid != old.st_uid || copy.st_gid != old.st_gid)) {
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (err == 0 && !hadFile) SharedFolder::ShareFile(fd, folder);
    for (qsizetype done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        check(n > 0);
        if (n > 0) done += n;
    }
    if (err == 0) check(::fsync(fd) == 0);
    check(::close(fd) == 0);
    if (err == 0) check(::rename(temporary.constData(), target.constData()) == 0);
    if (err != 0) {
        ::unlink(temporary.constData());
        return err;
    }
    SyncFolderOf(QFile::decodeName(target));
    return 0;
}

}  // namespace

bool Replace(const QString& path, const QByteArray& bytes, bool creating, int* err, bool* atCopy) {
    bool copyFailed = false;
    const int result = ReplaceFile(path, bytes, creating, &copyFailed);
    if (err) *err = result;
    if (atCopy) *atCopy = copyFailed;
    errno = result;  // the callers that name the reason read it here
    return result == 0;
}

}  // namespace AtomicFile
