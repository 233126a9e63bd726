// The day logs are the hall's only record of its takings, so a record is never half
// written, never written twice and never silently lost. Each record is one write() of its
// whole GBK bytes on an O_APPEND descriptor, under a lock on the file, flushed with fsync
// before the call returns; a failed write cuts back its own bytes. Before it, the end of
// the file is checked: a record always starts on a line of its own, and the remains of
// an attempt a kill cut short are replaced by the whole record. A record that cannot be
// written is kept (in the state file, when there is one) and written, in order, ahead of
// the next one.

#include "DayLog.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Clock.h"
#include "Gbk.h"
#include "RegularFile.h"
#include "StateFile.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTopRule = QStringLiteral("=====================结账======================");
const QString kBottomRule = QStringLiteral("===============================================");
const QString kOperatorLabel = QStringLiteral("收银员  ：");
const QString kTableLabel = QStringLiteral("桌    号：");
const QString kOpenTimeLabel = QStringLiteral("开桌时间：");
const QString kFinishTimeLabel = QStringLiteral("结账时间：");
const QString kReceivedLabel = QStringLiteral("接收金额：");
const QString kDueLabel = QStringLiteral("应付金额：");
// Heads each record in the fallback file, which holds records of several days.
const QString kFallbackDayLabel = QStringLiteral("日志文件：");

QString Reason(int err) { return FileErrorReason(err); }

QString Describe(const QString& what, const QString& path, int err) {
    return what + QStringLiteral("：") + QDir::toNativeSeparators(path) + QStringLiteral("（") +
           Reason(err) + QStringLiteral("）");
}

// Makes a newly created name durable too.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The day logs hold the takings: a folder made here is the owner's only (mkdir with
// 0700, never chmod afterwards), and its name is flushed with its parent.
bool MakeFolder(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (info.exists() || info.isSymLink()) {
        *error = Describe(QStringLiteral("无法创建日志文件夹"), path, ENOTDIR);
        return false;
    }
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    if (parent != QDir::cleanPath(path) && !QFileInfo(parent).isDir() && !MakeFolder(parent, error))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = Describe(QStringLiteral("无法创建日志文件夹"), path, errno);
        return false;
    }
    SyncFolder(parent);
    return true;
}

const QByteArray& RecordEnd() {
    static const QByteArray end = Gbk::Encode(kBottomRule + kCrLf + kCrLf);
    return end;
}

// Where a record written before the one now due ends, or what is left of an attempt cut
// short (a kill inside the write): the bytes the file must get before the record so that
// the record starts on a line of its own. *cutTo is set when the file ends with the first
// bytes of this very record, which the whole record then replaces.
QByteArray Joint(const QByteArray& tail, qint64 size, const QByteArray& record, qint64* cutTo) {
    *cutTo = -1;
    if (size == 0 || tail.endsWith(RecordEnd())) return QByteArray();
    for (qsizetype k = std::min<qsizetype>(tail.size(), record.size() - 1); k > 0; --k) {
        if (!tail.endsWith(record.left(k))) continue;
        const qint64 start = size - k;
        if (start == 0 || (tail.size() > k && tail[tail.size() - k - 1] == '\n')) {
            *cutTo = start;
            return QByteArray();
        }
    }
    return tail.endsWith('\n') ? QByteArray() : QByteArrayLiteral("\r\n");
}

// Whether the file already holds the whole record on lines of its own: at its end, or
// (anywhere) at any place in the part read.
bool Holds(const QByteArray& tail, qint64 size, const QByteArray& record, bool anywhere) {
    auto onItsOwnLines = [&](qsizetype at) {
        return (at == 0 && tail.size() == size) || (at > 0 && tail[at - 1] == '\n');
    };
    if (!anywhere) return tail.endsWith(record) && onItsOwnLines(tail.size() - record.size());
    for (qsizetype at = tail.indexOf(record); at >= 0; at = tail.indexOf(record, at + 1))
        if (onItsOwnLines(at)) return true;
    return false;
}

QByteArray ReadTail(int fd, qint64 size, qint64 most) {
    const qint64 from = std::max<qint64>(0, size - most);
    QByteArray tail(qsizetype(size - from), '\0');
    qsizetype done = 0;
    while (done < tail.size()) {
        const ssize_t n = ::pread(fd, tail.data() + done, size_t(tail.size() - done), from + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    tail.resize(done);
    return tail;
}

// Holds the day file for one append against other copies of the program (and anything
// else that locks it), so a cut after a failed write can only ever take this write's
// own bytes.
bool LockFile(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno == ENOLCK || errno == EINVAL;
        ::usleep(10000);
    }
    return false;
}

// Whether an earlier attempt may have written the record already.
enum class Earlier {
    None,
    // Its cut was refused: the file may end with it.
    AtTheEnd,
    // It comes from the state file of a run that ended between the append and the state
    // file's write that takes it out (or whose write failed, so later records may follow
    // it). Its bytes name its table, opening and finish to the second: a second record
    // with the same bytes in the same day file cannot be another checkout.
    Anywhere,
};

// Appends one whole record (bytes) to path in one write, durable before it returns. On
// failure the file is as it was, or the message says what is left and *leftBytes is set.
// A record an earlier attempt wrote whole is not written again.
bool AppendWhole(const QString& path, const QByteArray& bytes, Earlier earlier, QString* error,
                 bool* leftBytes = nullptr) {
    const QByteArray native = QFile::encodeName(path);
    const bool existed = ::access(native.constData(), F_OK) == 0;
    // A named pipe, a device or a link in the file's place must neither hold the checkout
    // nor receive the takings. Read too: the end of the file is checked before the append.
    const int fd = OpenRegularFileForWriting(native, O_RDWR | O_APPEND | O_CREAT, 0600);
    if (fd < 0) {
        *error = Describe(QStringLiteral("无法打开日志文件"), path, errno);
        return false;
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        ::close(fd);
        *error = Describe(QStringLiteral("无法打开日志文件"), path, EBADF);
        return false;
    }
    if (!LockFile(fd)) {
        ::close(fd);
        *error = Describe(QStringLiteral("无法写入日志文件"), path, EBUSY);
        return false;
    }
    ::fstat(fd, &before);  // as it is now that no one else appends
    qint64 size = before.st_size;
    QByteArray tail;
    try {
        tail = ReadTail(fd, size, earlier == Earlier::Anywhere ? 16 * 1024 * 1024 : bytes.size() + 2);
    } catch (const std::bad_alloc&) {
        // Out of memory is a failed append, kept and tried again, never an abort.
        ::close(fd);
        *error = Describe(QStringLiteral("无法写入日志文件"), path, ENOMEM);
        return false;
    }
    if (earlier != Earlier::None && Holds(tail, size, bytes, earlier == Earlier::Anywhere)) {
        ::fsync(fd);
        ::close(fd);
        return true;
    }
    qint64 cutTo = -1;
    QByteArray out = Joint(tail, size, bytes, &cutTo);
    if (cutTo >= 0) {
        if (::ftruncate(fd, cutTo) == 0)
            size = cutTo;
        else
            out = QByteArrayLiteral("\r\n");  // an append-only file keeps the fragment
    }
    out += bytes;

    ssize_t written;
    do {
        written = ::write(fd, out.constData(), size_t(out.size()));
    } while (written < 0 && errno == EINTR);
    int err = 0;
    if (written < 0)
        err = errno;
    else if (written != ssize_t(out.size()))
        err = ENOSPC;  // a regular file takes less than asked only when the disk is full
    else if (::fsync(fd) != 0 && errno != EINVAL)  // EINVAL: a device that cannot sync
        err = errno;

    if (err != 0) {
        *error = Describe(QStringLiteral("无法写入日志文件"), path, err);
        struct stat after {};
        if (written > 0 && ::fstat(fd, &after) == 0) {
            // Only this write's bytes, and only while they are the file's last ones.
            const bool ours = after.st_size == size + written;
            const bool cut = ours && ::ftruncate(fd, size) == 0;
            if (leftBytes) *leftBytes = !cut;
            if (!cut)
                *error += QStringLiteral("；已写入的%1字节无法删除（%2），留在了文件末尾")
                              .arg(written)
                              .arg(ours ? QStringLiteral("文件只允许追加") : QStringLiteral("文件已被改动"));
            else
                ::fsync(fd);
        }
        ::close(fd);
        return false;
    }
    ::close(fd);
    if (!existed) SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace

DayLog::DayLog(ProgramFolder folder, const Clock& clock, QString fallbackPath)
    : folder_(std::move(folder)), clock_(clock), fallbackPath_(std::move(fallbackPath)) {}

AppendResult DayLog::AppendCheckoutRecord(const QString& operatorName, const QString& tableNumber,
                                          const QString& openTime, const QString& amountReceived,
                                          const QString& amountDue, int settledTable,
                                          const std::function<void()>& settled) {
    const QDateTime finish = clock_.Now();
    AppendResult result;
    result.RecordText =
        BuildRecord(operatorName, tableNumber, openTime,
                    finish.time().toString(QStringLiteral("hh:mm:ss")), amountReceived, amountDue);
    Kept kept{finish.date(), result.RecordText};
    if (state_) {
        kept.Seq = state_->NextSeq();
        const PendingRecord record{kept.Seq, kept.Date, kept.Text};
        if (settledTable > 0)
            state_->Settle(settledTable, record);
        else
            state_->AddRecord(record);
    }
    pending_.append(kept);
    if (settled) settled();
    result.Written = flush(&result.Error);
    return result;
}

void DayLog::AdoptPending(const QList<PendingRecord>& records) {
    for (const PendingRecord& r : records) pending_.append({r.Day, r.Text, r.Seq, false, true});
}

void DayLog::noteWritten(const Kept& record) {
    // A failed write here leaves the record in the file on disk; the next start finds it
    // whole in its day file and does not write it again.
    if (state_ && record.Seq >= 0) state_->RemoveRecord(record.Seq);
}

int DayLog::PendingCount() const { return int(pending_.size()); }

QStringList DayLog::PendingRecords() const {
    QStringList texts;
    for (const Kept& record : pending_) texts << FileNameFor(record.Date) + kCrLf + record.Text;
    return texts;
}

bool DayLog::RetryPending() {
    QString error;
    return flush(&error);
}

bool DayLog::flush(QString* error) {
    while (!pending_.isEmpty()) {
        if (!append(pending_.first(), error)) return false;
        noteWritten(pending_.first());
        pending_.removeFirst();
    }
    error->clear();
    return true;
}

int DayLog::Shutdown() {
    if (RetryPending()) return 0;
    // Kept in the state file, they are written at the next start; a second copy in
    // another file could be written twice.
    if (state_ && (state_->Current() || state_->Save())) return 0;
    QString error;
    if (!fallbackPath_.isEmpty()) MakeFolder(QFileInfo(fallbackPath_).absolutePath(), &error);
    QList<Kept> unwritten;
    for (const Kept& record : pending_) {
        const QString text = kFallbackDayLabel + FileNameFor(record.Date) + kCrLf + record.Text;
        if (fallbackPath_.isEmpty() || !AppendWhole(fallbackPath_, Gbk::Encode(text), Earlier::None, &error))
            unwritten.append(record);
    }
    pending_ = unwritten;
    return int(pending_.size());
}

QString DayLog::FileNameFor(const QDate& date) {
    return QStringLiteral("%1-%2-%3.txt").arg(date.year()).arg(date.month()).arg(date.day());
}

namespace {
// A value stays on its label's line: the amount received is free text, and a pasted line
// break would otherwise let it add lines, even a whole forged record, to the takings.
QString OneLine(QString value) {
    for (QChar& c : value)
        if (c == u'\r' || c == u'\n') c = u' ';
    return value;
}
}  // namespace

QString DayLog::BuildRecord(const QString& operatorName, const QString& tableNumber,
                            const QString& openTime, const QString& finishTime,
                            const QString& amountReceived, const QString& amountDue) {
    return kTopRule + kCrLf + kOperatorLabel + OneLine(operatorName) + kCrLf + kTableLabel +
           OneLine(tableNumber) + kCrLf + kOpenTimeLabel + OneLine(openTime) + kCrLf +
           kFinishTimeLabel + OneLine(finishTime) + kCrLf + kReceivedLabel +
           OneLine(amountReceived) + kCrLf + kDueLabel + OneLine(amountDue) + kCrLf +
           kBottomRule + kCrLf + kCrLf;
}

bool DayLog::append(Kept& record, QString* error) {
    const QString folder = folder_.LogFolder();
    if (!MakeFolder(folder, error)) return false;
    bool left = false;
    const Earlier earlier = record.Adopted ? Earlier::Anywhere
                            : record.Retry ? Earlier::AtTheEnd
                                           : Earlier::None;
    const bool written = AppendWhole(folder + QLatin1Char('/') + FileNameFor(record.Date),
                                     Gbk::Encode(record.Text), earlier, error, &left);
    record.Retry = record.Retry || left;
    return written;
}
