// The journal follows the day log's append discipline: O_APPEND on a regular file opened
// without following links or blocking, a lock for the one write, fsync before returning,
// and a failed write takes back only its own bytes. Reads go through a fixed buffer.

#include "JournalFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>

#include "AtomicFile.h"
#include "JournalLine.h"
#include "RegularFile.h"
#include "SharedFolder.h"

namespace {

// Unit of one read. fill() puts this much behind the unread rest, and readLine() stops collecting
// once more than kMaxBytes is unread, so the buffer stays within kMaxBytes plus 64 KiB however
// long a line is.
constexpr qsizetype kBuffer = 64 * 1024;

QString Describe(const QString& what, const QString& path, int err) {
    return what + QStringLiteral("：") + QDir::toNativeSeparators(path) + QStringLiteral("（") +
           FileErrorReason(err) + QStringLiteral("）");
}

// Another copy of the program, or anything else that locks the file, holds it only for
// one append; a lock that cannot be had in two seconds fails the write, never hangs it.
bool LockFile(int fd) {
    // 200 attempts with a pause of 10 ms after each make the two seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        // A held lock or an interrupted call is tried again. ENOLCK and EINVAL count as success,
        // so the write goes on without a lock; any other error fails at once.
        if (errno != EWOULDBLOCK && errno != EINTR) return errno == ENOLCK || errno == EINVAL;
        ::usleep(10000);
    }
    return false;
}

// True only when the whole length was read; reaching the end of the file earlier is a failure. The
// descriptor's own position is not moved.
bool PreadAll(int fd, char* into, qint64 length, qint64 at) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, into + done, size_t(length - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// written is kept up to date even on failure, because the callers need it to decide whether there
// are bytes to take back. On false, errno holds the reason.
bool WriteAll(int fd, const QByteArray& bytes, ssize_t* written) {
    *written = 0;
    while (*written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + *written, size_t(bytes.size() - *written));
        if (n < 0 && errno == EINTR) continue;
        // A short write is followed by one that names the reason (a full disk, a file-size
        // limit, a quota).
        if (n < 0) return false;
        // A write of nothing sets no errno, so one is supplied; without it the loop would spin or
        // the caller would report a stale reason.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        *written += n;
    }
    return true;
}

// The folder holds the hall's books: made owner-only, its name flushed with its parent.
bool MakeFolder(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    // exists() follows links and is false for a dangling one, hence the separate link test. A link
    // to a folder has already passed as a folder above.
    if (info.exists() || info.isSymLink()) {
        *error = Describe(QStringLiteral("无法创建账本文件夹"), path, ENOTDIR);
        return false;
    }
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    // EEXIST is accepted because another process may have made the folder since the check above.
    if (::mkdir(QFile::encodeName(path).constData(), SharedFolder::FolderMode(parent)) != 0 &&
        errno != EEXIST) {
        *error = Describe(QStringLiteral("无法创建账本文件夹"), path, errno);
        return false;
    }
    SharedFolder::ShareFolder(path, parent);
    AtomicFile::SyncFolderOf(path);
    return true;
}

}  // namespace

JournalFile::JournalFile(QString path) : path_(std::move(path)) {}

qint64 JournalFile::Size(QString* error) const {
    qint64 size = -1;
    const int fd = OpenToRead(path_, &size, error);
    if (fd < 0) return -1;
    ::close(fd);
    return size;
}

// Makes the folder and file where needed and hands back the chain's start value and the file's
// length. presetStart counts only for an empty file and only at the exact chain length; otherwise
// a new value is made. A journal with content keeps the start its own header names.
bool JournalFile::Ensure(QByteArray* startChain, qint64* size, QString* error,
                         const QByteArray& presetStart) {
    if (!MakeFolder(QFileInfo(path_).absolutePath(), error)) return false;
    const QByteArray native = QFile::encodeName(path_);
    // Asked before the open, since O_CREAT would make the answer always yes. Sharing the file and
    // flushing its folder entry depend on it.
    const bool existed = ::access(native.constData(), F_OK) == 0;
    const QString folder = QFileInfo(path_).absolutePath();
    const int fd = OpenRegularFileForWriting(native, O_RDWR | O_APPEND | O_CREAT,
                                             SharedFolder::FileMode(folder));
    if (fd < 0) {
        *error = Describe(QStringLiteral("无法打开账本"), path_, errno);
        return false;
    }
    if (!existed) SharedFolder::ShareFile(fd, folder);
    if (!LockFile(fd)) {
        ::close(fd);
        *error = Describe(QStringLiteral("无法打开账本"), path_, EBUSY);
        return false;
    }
    struct stat info {};
    ::fstat(fd, &info);
    bool ok = true;
    // Tested under the lock, so two copies starting together cannot both write a header.
    if (info.st_size == 0) {
        // A new journal, or one whose header a kill cut off before anything followed it.
        *startChain = presetStart.size() == JournalLine::kChainChars
                          ? presetStart
                          : JournalHeader::NewStartValue();
        const QByteArray header = JournalHeader::Build(*startChain);
        ssize_t written = 0;
        ok = WriteAll(fd, header, &written) && ::fsync(fd) == 0;
        if (!ok) {
            *error = Describe(QStringLiteral("无法写入账本"), path_, errno);
            if (written > 0 && ::ftruncate(fd, 0) == 0) ::fsync(fd);
        }
        *size = ok ? header.size() : 0;
    } else {
        // The header line must end within the first 256 bytes. No newline there, an empty first
        // line or a header that does not parse all leave startChain empty, which is the failure
        // tested below.
        QByteArray head(qsizetype(std::min<qint64>(info.st_size, 256)), '\0');
        const qsizetype eol = PreadAll(fd, head.data(), head.size(), 0) ? head.indexOf('\n') : -1;
        QString why;
        *startChain = eol > 0 ? JournalHeader::StartOf(head.left(eol), &why) : QByteArray();
        if (startChain->isEmpty()) {
            *error = QStringLiteral("账本的第一行不是账本标题（%1）：%2")
                         .arg(why.isEmpty() ? QStringLiteral("没有标题行") : why,
                              QDir::toNativeSeparators(path_));
            ok = false;
        }
        *size = info.st_size;
    }
    ::close(fd);
    if (ok && !existed) AtomicFile::SyncFolderOf(path_);
    return ok;
}

// at is the offset the lines were made for; a negative one skips the comparison at that place.
// start receives where they really stand, for Written and AlreadyThere alike, so an append can be
// repeated after an unclear failure without doubling its lines.
JournalFile::Outcome JournalFile::Append(const QByteArray& bytes, qint64 at, qint64* start,
                                         QString* error, bool flush) {
    const QByteArray native = QFile::encodeName(path_);
    // O_CREAT is not passed: Ensure makes the file, because a journal has to begin with its
    // header.
    const int fd = OpenRegularFileForWriting(native, O_RDWR | O_APPEND, 0600);
    if (fd < 0) {
        *error = Describe(QStringLiteral("无法打开账本"), path_, errno == ELOOP ? ENXIO : errno);
        return Outcome::Failed;
    }
    // Closing the descriptor releases the lock, so every way out below closes it.
    if (!LockFile(fd)) {
        ::close(fd);
        *error = Describe(QStringLiteral("无法写入账本"), path_, EBUSY);
        return Outcome::Failed;
    }
    struct stat info {};
    ::fstat(fd, &info);
    qint64 size = info.st_size;
    QByteArray out;
    try {
        // With at 1000 and 200 bytes to write, a size of 1120 leaves 120 to compare. If they equal
        // the first 120, the file is cut back to 1000 and the lines are written whole; at size
        // 1200 or more, 200 equal bytes mean they are there already.
        if (at >= 0 && size > at) {
            // Constant work: only the bytes at the place the lines were made for.
            const qint64 there = std::min<qint64>(size - at, bytes.size());
            QByteArray found(qsizetype(there), '\0');
            if (PreadAll(fd, found.data(), there, at) && bytes.startsWith(found)) {
                if (there == bytes.size()) {
                    ::close(fd);
                    *start = at;
                    return Outcome::AlreadyThere;
                }
                // The end of the file is the first part of these very lines.
                if (::ftruncate(fd, at) == 0) size = at;
            }
        }
        // Skipped when the end is the very place compared above. With 200 bytes and a size of
        // 1500, bytes 1300 to 1499 are compared and 1300 becomes the start.
        if (size >= bytes.size() && size - bytes.size() != at) {
            // Written at another place than it was made for (the file changed under it):
            // the line numbers and chain values make its bytes unique, so the same bytes at
            // the end are this very line.
            QByteArray end(bytes.size(), '\0');
            if (PreadAll(fd, end.data(), bytes.size(), size - bytes.size()) && end == bytes) {
                ::close(fd);
                *start = size - bytes.size();
                return Outcome::AlreadyThere;
            }
        }
        // An unfinished last line gets its newline first, or the new line would merge with it. The
        // start then lies one further: size 500 gives 501.
        if (size > 0) {
            char last = '\n';
            if (PreadAll(fd, &last, 1, size - 1) && last != '\n') out = "\n";
        }
        out += bytes;
    } catch (const std::bad_alloc&) {
        ::close(fd);
        *error = Describe(QStringLiteral("无法写入账本"), path_, ENOMEM);
        return Outcome::Failed;
    }
    ssize_t written = 0;
    int err = 0;
    if (!WriteAll(fd, out, &written))
        err = errno;
    else if (flush && ::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (err != 0) {
        *error = Describe(QStringLiteral("无法写入账本"), path_, err);
        struct stat after {};
        // Cut back only if the file grew by exactly what was written here: from 1000 with 40
        // written it must be 1040. Any other length means the file was changed by something else
        // too, and cutting could remove foreign bytes.
        if (written > 0 && ::fstat(fd, &after) == 0 && after.st_size == size + written &&
            ::ftruncate(fd, size) == 0)
            ::fsync(fd);
        ::close(fd);
        return Outcome::Failed;
    }
    ::close(fd);
    *start = size + (out.size() - bytes.size());
    return Outcome::Written;
}

// For lines appended with flush off. fsync works on the file rather than the descriptor, so a
// newly opened one covers them.
bool JournalFile::Sync() const {
    const int fd = OpenRegularFileForWriting(QFile::encodeName(path_), O_RDWR | O_APPEND, 0600);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

JournalReader::~JournalReader() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller owns the returned descriptor. O_NONBLOCK keeps the open from waiting on a pipe, and
// whatever is not a regular file is refused as ENXIO. size is set only on success.
int JournalFile::OpenToRead(const QString& path, qint64* size, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    const int err = fd < 0                    ? errno
                    : ::fstat(fd, &info) != 0 ? errno
                    : S_ISREG(info.st_mode)   ? 0
                                              : ENXIO;
    if (err != 0) {
        if (error)
            *error = Describe(QStringLiteral("无法读取账本"), path, err == ELOOP ? ENXIO : err);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    *size = info.st_size;
    return fd;
}

bool JournalReader::Open(const QString& path, qint64 from, QString* error, qint64 limit) {
    qint64 size = 0;
    fd_ = JournalFile::OpenToRead(path, &size, &error_);
    if (fd_ < 0) {
        if (error) *error = error_;
        return false;
    }
    // Fixes the end for the whole reading: with limit 5000 a file of 8000 bytes is read to 5000,
    // and later appends stay unseen.
    size_ = limit >= 0 ? std::min<qint64>(size, limit) : size;
    fileOffset_ = std::max<qint64>(0, from);
    buffer_.clear();
    at_ = 0;
    eof_ = fileOffset_ >= size_;
    return true;
}

// fileOffset_ is the file position of the buffer's first byte and at_ the index of the next unread
// one, so their sum is the reading position. Moving the rest forward must change both: 1000 and
// 300 become 1300 and 0. False means the end or a read error; only the error sets error_.
bool JournalReader::fill() {
    // Keeps the unread rest and reads up to the buffer's size behind it.
    if (at_ > 0) {
        buffer_.remove(0, at_);
        fileOffset_ += at_;
        at_ = 0;
    }
    if (eof_) return false;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kBuffer);
    ssize_t n;
    const qint64 room = std::min<qint64>(kBuffer, size_ - (fileOffset_ + had));
    if (room <= 0) {
        buffer_.resize(had);
        eof_ = true;
        return false;
    }
    do {
        n = ::pread(fd_, buffer_.data() + had, size_t(room), fileOffset_ + had);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = QStringLiteral("读取账本出错（%1）").arg(FileErrorReason(errno));
        buffer_.resize(had);
        eof_ = true;
        return false;
    }
    buffer_.resize(had + n);
    bytesRead_ += n;
    if (n == 0) eof_ = true;
    return n > 0;
}

// Returns false only when nothing is left. Text after the last newline comes back as a line with
// Complete false, so a cut-off end is seen by the caller.
bool JournalReader::readLine(Line* line) {
    if (fd_ < 0) return false;
    for (;;) {
        const qsizetype eol = buffer_.indexOf('\n', at_);
        if (eol >= 0 && eol - at_ <= JournalLine::kMaxBytes) {
            line->Bytes = buffer_.mid(at_, eol - at_);
            line->Offset = fileOffset_ + at_;
            line->Complete = true;
            line->TooLong = false;
            at_ = eol + 1;
            return true;
        }
        // Reached with no newline yet or with one too far away. Offset is taken before the
        // skipping, because fill() moves the position.
        if (buffer_.size() - at_ > JournalLine::kMaxBytes) {
            // Not one of the program's lines: its start is kept, the rest skipped.
            line->Bytes = buffer_.mid(at_, 256);
            line->Offset = fileOffset_ + at_;
            line->Complete = true;
            line->TooLong = true;
            for (;;) {
                const qsizetype end = buffer_.indexOf('\n', at_);
                if (end >= 0) {
                    at_ = end + 1;
                    return true;
                }
                // Marking everything as read lets fill() drop it, so even a huge line needs no
                // more memory.
                at_ = buffer_.size();
                if (!fill()) {
                    line->Complete = false;
                    return true;
                }
            }
        }
        if (!fill()) {
            if (at_ >= buffer_.size()) return false;
            line->Bytes = buffer_.mid(at_);
            line->Offset = fileOffset_ + at_;
            line->Complete = false;
            line->TooLong = false;
            at_ = buffer_.size();
            return true;
        }
    }
}

bool JournalReader::Next(Line* line) {
    if (peeked_) {
        peeked_ = false;
        *line = std::move(peek_);
        return true;
    }
    return readLine(line);
}

// Reads one line ahead and holds it until Next hands it over; repeated calls give the same line.
bool JournalReader::Peek(Line* line) {
    if (!peeked_) {
        if (!readLine(&peek_)) return false;
        peeked_ = true;
    }
    *line = peek_;
    return true;
}
