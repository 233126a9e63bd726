/*
 * Hands out a journal's lines newest first by reading blocks from the file's end into one buffer.
 * Open settles where the last finished line ends, fill puts the block before start_ in front of
 * the buffer, and Previous cuts the last line off its tail, calling fill until that line's start
 * is in view. An error in fill stays in error_ and ends further reading.
 */
#include "JournalBackReader.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "JournalLine.h"
#include "RegularFile.h"

namespace {

constexpr qint64 kBlock = 64 * 1024;

}  // namespace

JournalBackReader::~JournalBackReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool JournalBackReader::Open(const QString& path, qint64 limit, QString* error) {
    qint64 size = 0;
    fd_ = JournalFile::OpenToRead(path, &size, &error_);
    if (fd_ < 0) {
        if (error) *error = error_;
        return false;
    }
    end_ = limit >= 0 ? std::min<qint64>(size, limit) : size;
    start_ = end_;
    buffer_.clear();
    // A last line still being written is left for later.
    char last = '\n';
    while (end_ > 0) {
        const ssize_t n = ::pread(fd_, &last, 1, end_ - 1);
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (end_ > 0 && last != '\n') {
        start_ = end_;
        for (;;) {
            buffer_.clear();  // the unfinished line's bytes are not kept
            if (!fill()) {
                start_ = end_ = 0;
                break;
            }
            const qsizetype eol = buffer_.lastIndexOf('\n');
            if (eol >= 0) {
                end_ = start_ + eol + 1;
                buffer_.truncate(eol + 1);
                break;
            }
        }
    }
    return error_.isEmpty();
}

bool JournalBackReader::fill() {
    // Reads the block before what the buffer holds.
    if (start_ <= 0) return false;
    // Steps back one block, cut short at the file's start: 150000 bytes are read from 84464, then
    // 18928, then 0.
    const qint64 from = std::max<qint64>(0, start_ - kBlock);
    QByteArray block(qsizetype(start_ - from), '\0');
    qint64 done = 0;
    while (done < block.size()) {
        const ssize_t n =
            ::pread(fd_, block.data() + done, size_t(block.size() - done), from + done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means the file ends before bytes it had at Open, so it is reported as EIO.
        if (n <= 0) {
            error_ = QStringLiteral("读取账本出错（%1）").arg(FileErrorReason(n < 0 ? errno : EIO));
            return false;
        }
        done += n;
    }
    bytesRead_ += done;
    buffer_.prepend(block);
    start_ = from;
    return true;
}

bool JournalBackReader::Previous(JournalReader::Line* line) {
    if (fd_ < 0 || end_ <= 0 || !error_.isEmpty()) return false;
    // buffer_ ends with the LF of the line wanted.
    for (;;) {
        const qsizetype lf = buffer_.size() - 1;  // this line's LF
        // With lf at 0, lf - 1 would be -1, which lastIndexOf takes as the last byte, and the
        // line's own LF would be found.
        const qsizetype before = lf > 0 ? buffer_.lastIndexOf('\n', lf - 1) : -1;
        if (before >= 0 || start_ == 0) {
            const qsizetype from = before + 1;
            line->Offset = start_ + from;
            line->Complete = true;
            line->TooLong = lf - from > JournalLine::kMaxBytes;
            line->Bytes = line->TooLong ? buffer_.mid(from, 256) : buffer_.mid(from, lf - from);
            buffer_.truncate(from);
            end_ = start_ + from;
            return true;
        }
        if (buffer_.size() > JournalLine::kMaxBytes + 1 + kBlock) {
            // Not one of the program's lines: its end is dropped while its start is sought.
            const qsizetype keep = JournalLine::kMaxBytes + 1;
            // The front kMaxBytes + 1 bytes and the LF stay, so the line still measures as too
            // long once its start is found.
            buffer_.remove(keep, buffer_.size() - keep - 1);
        }
        if (!fill()) return false;
    }
}
