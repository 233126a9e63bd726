/*
 * Opens files without blocking and checks the opened descriptor, not the path, to be a regular
 * file before any data is read or handed on for writing. The reader collects the content in a
 * buffer bounded by the caller's cap and reports failures as a FileReadError. The writer returns a
 * descriptor that the caller must close, or -1 with errno set. Two further functions turn those
 * errors into the sentences shown to the operator.
 */
#include "RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <new>

namespace {

// A signal can interrupt open before it finishes; only that case is tried again, and errno is left
// for the caller.
int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool ReadRegularFile(const QString& path, qint64 cap, QByteArray* bytes, FileReadError* error,
                     bool followLinks) {
    bytes->clear();
    *error = FileReadError{};
    const int fd = OpenRetrying(
        QFile::encodeName(path).constData(),
        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW), 0);
    if (fd < 0) {
        // ELOOP has two meanings: with O_NOFOLLOW it is taken as a link in the file's place, while
        // with links followed it means a chain that never ends, which is a system error.
        error->What = errno == ENOENT                  ? FileReadError::Kind::Missing
                      : errno == ELOOP && !followLinks ? FileReadError::Kind::NotRegularFile
                                                       : FileReadError::Kind::SystemError;
        error->Errno = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error->What = FileReadError::Kind::NotRegularFile;
        return false;
    }
    // Turns away an oversized file before any buffer is allocated. The claimed size is only a
    // first check, as the file may still grow.
    if (info.st_size > cap) {
        ::close(fd);
        error->What = FileReadError::Kind::TooLarge;
        return false;
    }
    // One byte more than the cap: reading it shows the file grew past the cap.
    const qsizetype room = qsizetype(cap) + 1;
    qsizetype done = 0;
    try {
        // The extra byte lets the end of the file be seen without growing the buffer: a 40-byte
        // file gets 41 bytes, the first read fills 40 and the next returns 0.
        bytes->resize(qMin<qsizetype>(qsizetype(info.st_size) + 1, room));
        for (;;) {
            if (done == bytes->size()) {
                // With a cap of 100, room is 101. Reaching it proves the file is too large, so
                // nothing more is read.
                if (done == room) break;
                bytes->resize(qMin<qsizetype>(done + 65536, room));
            }
            const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error->What = FileReadError::Kind::SystemError;
                error->Errno = errno;
                break;
            }
            if (n == 0) break;
            done += n;
        }
    } catch (const std::bad_alloc&) {
        error->What = FileReadError::Kind::OutOfMemory;
    }
    ::close(fd);
    // An earlier read or memory error is kept and not replaced by TooLarge.
    if (!error->Failed() && done > cap) error->What = FileReadError::Kind::TooLarge;
    if (error->Failed()) {
        bytes->clear();
        // Gives the memory back too, as a large buffer may have been filled before the failure.
        bytes->squeeze();
        return false;
    }
    // Cuts off the unused tail, so the size is what was really read, even if the file shrank
    // meanwhile.
    bytes->resize(done);
    return true;
}

// mode matters only when flags let open create the file.
int OpenRegularFileForWriting(const QByteArray& path, int flags, mode_t mode) {
    const int fd = OpenRetrying(path.constData(),
                                flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which could itself change errno.
        errno = ENXIO;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The permission text speaks of writing, so code that fails to read a file has to put its own text
// in for EACCES and EPERM, as FileReadErrorReason does.
QString FileErrorReason(int err) {
    switch (err) {
        case ENOSPC:
            return QStringLiteral("磁盘空间已满");
        case EDQUOT:
            return QStringLiteral("磁盘配额已用完");
        case EFBIG:
            return QStringLiteral("文件大小超出系统限制");
        case EROFS:
            return QStringLiteral("磁盘为只读");
        case EACCES:
        case EPERM:
            return QStringLiteral("没有写入权限");
        case EISDIR:
            return QStringLiteral("该位置是一个文件夹");
        case ENOTDIR:
        case EEXIST:
            return QStringLiteral("该位置是一个文件，不是文件夹");
        case ENOENT:
            return QStringLiteral("所在文件夹不存在");
        case EIO:
            return QStringLiteral("磁盘读写出错");
        case ETXTBSY:
        case EBUSY:
            return QStringLiteral("文件被其他程序占用");
        case EBADF:
        case ENXIO:
        case ELOOP:
            return QStringLiteral("该位置不是普通文件");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("打开的文件过多");
        case ENOMEM:
            return QStringLiteral("内存不足");
        default:
            return QStringLiteral("系统错误 %1").arg(err);
    }
}

// cap should be the one given to ReadRegularFile, since the TooLarge text quotes it.
QString FileReadErrorReason(const FileReadError& error, qint64 cap) {
    switch (error.What) {
        case FileReadError::Kind::None:
            return QString();
        case FileReadError::Kind::Missing:
            return QStringLiteral("文件不存在");
        case FileReadError::Kind::NotRegularFile:
            return FileErrorReason(ENXIO);
        case FileReadError::Kind::TooLarge:
            // Whole megabytes are shown as MB, anything else in KB: 2097152 gives 2 MB and 65536
            // gives 64 KB.
            return cap % (1024 * 1024) == 0
                       ? QStringLiteral("文件大于 %1 MB，不是正常的文件").arg(cap / (1024 * 1024))
                       : QStringLiteral("文件大于 %1 KB，不是正常的文件").arg(cap / 1024);
        case FileReadError::Kind::OutOfMemory:
            return FileErrorReason(ENOMEM);
        case FileReadError::Kind::SystemError:
            return error.Errno == EACCES || error.Errno == EPERM ? QStringLiteral("没有读取权限")
                                                                 : FileErrorReason(error.Errno);
    }
    return QString();
}
