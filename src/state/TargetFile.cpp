// The hall's takings are in these files, so an append is one write() of all its bytes on
// an O_APPEND descriptor under a lock on the file, flushed with fsync before the call
// returns; a failed write cuts back its own bytes, and only while they are still the
// file's last ones.

#include "TargetFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RegularFile.h"
#include "SharedFolder.h"

namespace {

// Makes a newly created name durable too.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Against other copies of the program (and anything else that locks the file), so a cut
// after a failed write can only ever take this write's own bytes.
bool LockFile(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno == ENOLCK || errno == EINVAL;
        ::usleep(10000);
    }
    return false;
}

}  // namespace

TargetFile::TargetFile(QString path, QString name, QString folderName)
    : path_(std::move(path)), name_(std::move(name)), folderName_(std::move(folderName)) {}

TargetFile::~TargetFile() {
    if (fd_ >= 0) ::close(fd_);
}

QString TargetFile::describe(const QString& what, const QString& path, int err) const {
    return what + QStringLiteral("：") + QDir::toNativeSeparators(path) + QStringLiteral("（") +
           FileErrorReason(err) + QStringLiteral("）");
}

// A folder made here is the owner's only (mkdir with 0700, never chmod afterwards), and
// its name is flushed with its parent.
bool TargetFile::makeFolder(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (info.exists() || info.isSymLink()) {
        *error = describe(QStringLiteral("无法创建") + folderName_, path, ENOTDIR);
        return false;
    }
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    if (parent != QDir::cleanPath(path) && !QFileInfo(parent).isDir() && !makeFolder(parent, error))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), SharedFolder::FolderMode(parent)) != 0 &&
        errno != EEXIST) {
        *error = describe(QStringLiteral("无法创建") + folderName_, path, errno);
        return false;
    }
    SharedFolder::ShareFolder(path, parent);
    SyncFolder(parent);
    return true;
}

bool TargetFile::Open(QString* error) {
    if (fd_ >= 0) return true;
    if (!makeFolder(QFileInfo(path_).absolutePath(), error)) return false;
    const QByteArray native = QFile::encodeName(path_);
    created_ = ::access(native.constData(), F_OK) != 0;
    // A named pipe, a device or a link in the file's place must neither hold the program
    // nor receive the takings.
    const QString folder = QFileInfo(path_).absolutePath();
    const int fd = OpenRegularFileForWriting(native, O_RDWR | O_APPEND | O_CREAT,
                                             SharedFolder::FileMode(folder));
    if (fd < 0) {
        *error = describe(QStringLiteral("无法打开") + name_, path_, errno);
        return false;
    }
    if (created_) SharedFolder::ShareFile(fd, folder);
    struct stat info {};
    if (!LockFile(fd)) {
        ::close(fd);
        *error = describe(QStringLiteral("无法写入") + name_, path_, EBUSY);
        return false;
    }
    if (::fstat(fd, &info) != 0 ||
        !S_ISREG(info.st_mode)) {  // as it is now that no one else appends
        ::close(fd);
        *error = describe(QStringLiteral("无法打开") + name_, path_, EBADF);
        return false;
    }
    fd_ = fd;
    size_ = info.st_size;
    return true;
}

QByteArray TargetFile::ReadAt(qint64 offset, qint64 length) const {
    QByteArray bytes;
    if (fd_ < 0 || offset < 0 || offset >= size_ || length <= 0) return bytes;
    bytes.resize(qsizetype(std::min(length, size_ - offset)));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

bool TargetFile::CutTo(qint64 size) {
    if (fd_ < 0 || size > size_ || ::ftruncate(fd_, size) != 0) return false;
    size_ = size;
    return true;
}

bool TargetFile::Append(const QByteArray& bytes, QString* error, bool* leftBytes) {
    *leftBytes = false;
    if (fd_ < 0 && !Open(error)) return false;
    ssize_t written;
    do {
        written = ::write(fd_, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
    int err = 0;
    if (written < 0) {
        err = errno;
    } else if (written != ssize_t(bytes.size())) {
        // A regular file takes less than asked only at a limit: the next write names it
        // (the disk is full, or the file reached the file-size limit).
        ssize_t rest;
        do {
            rest = ::write(fd_, bytes.constData() + written, size_t(bytes.size() - written));
        } while (rest < 0 && errno == EINTR);
        err = rest < 0 ? errno : ENOSPC;
        if (rest > 0) written += rest;
    } else if (::fsync(fd_) != 0 && errno != EINVAL) {  // EINVAL: a device that cannot sync
        err = errno;
    }
    if (err == 0) {
        size_ += bytes.size();
        if (created_) SyncFolder(QFileInfo(path_).absolutePath());
        created_ = false;
        return true;
    }
    *error = describe(QStringLiteral("无法写入") + name_, path_, err);
    struct stat after {};
    if (written > 0 && ::fstat(fd_, &after) == 0) {
        // Only this write's bytes, and only while they are the file's last ones.
        const bool ours = after.st_size == size_ + written;
        const bool cut = ours && ::ftruncate(fd_, size_) == 0;
        *leftBytes = !cut;
        if (!cut) {
            *error +=
                QStringLiteral("；已写入的%1字节无法删除（%2），留在了文件末尾")
                    .arg(written)
                    .arg(ours ? QStringLiteral("文件只允许追加") : QStringLiteral("文件已被改动"));
            if (ours) size_ += written;
        } else {
            ::fsync(fd_);
        }
    }
    return false;
}

qint64 TargetFile::LengthOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
    return errno == ENOENT ? 0 : -1;
}
