// The day logs are the hall's only record of its takings, so a record is never half
// written and never silently lost. Each record is one write() of its whole GBK bytes on an
// O_APPEND descriptor, flushed with fsync before the call returns; a short write is cut
// back so no fragment stays in the file. A record that cannot be written is kept in
// memory and written, in order, ahead of the next one; at program end what is still kept
// goes to a fallback file.

#include "DayLog.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Clock.h"
#include "Gbk.h"
#include "RegularFile.h"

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

bool MakeFolder(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (info.exists() || info.isSymLink()) {
        *error = Describe(QStringLiteral("无法创建日志文件夹"), path, ENOTDIR);
        return false;
    }
    if (QDir().mkpath(path)) return true;
    // mkpath gives no reason; one more mkdir does.
    const QByteArray native = QFile::encodeName(path);
    const int err = ::mkdir(native.constData(), 0755) == 0 ? 0 : errno;
    if (err == 0) return true;
    *error = Describe(QStringLiteral("无法创建日志文件夹"), path, err);
    return false;
}

// Makes a newly created file's name durable too.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Appends bytes to path in one write, durable before it returns; on failure the file is
// as it was.
bool AppendWhole(const QString& path, const QByteArray& bytes, mode_t mode, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    const bool existed = ::access(native.constData(), F_OK) == 0;
    // A named pipe, a device or a link in the file's place must neither hold the checkout
    // nor receive the takings.
    const int fd = OpenRegularFileForWriting(native, O_WRONLY | O_APPEND | O_CREAT, mode);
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

    ssize_t written;
    do {
        written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
    int err = 0;
    if (written < 0)
        err = errno;
    else if (written != ssize_t(bytes.size()))
        err = ENOSPC;  // a regular file takes less than asked only when the disk is full
    else if (::fsync(fd) != 0 && errno != EINVAL)  // EINVAL: a device that cannot sync
        err = errno;

    if (err != 0) {
        if (written > 0 && S_ISREG(before.st_mode)) {
            if (::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
        }
        ::close(fd);
        *error = Describe(QStringLiteral("无法写入日志文件"), path, err);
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
                                          const QString& amountDue) {
    const QDateTime finish = clock_.Now();
    AppendResult result;
    result.RecordText =
        BuildRecord(operatorName, tableNumber, openTime,
                    finish.time().toString(QStringLiteral("hh:mm:ss")), amountReceived, amountDue);
    pending_.append({finish.date(), result.RecordText});
    result.Written = flush(&result.Error);
    return result;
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
        pending_.removeFirst();
    }
    error->clear();
    return true;
}

int DayLog::Shutdown() {
    if (RetryPending()) return 0;
    QString error;
    const QString fallbackFolder = QFileInfo(fallbackPath_).absolutePath();
    QDir().mkpath(fallbackFolder);
    QList<Kept> unwritten;
    for (const Kept& record : pending_) {
        const QString text = kFallbackDayLabel + FileNameFor(record.Date) + kCrLf + record.Text;
        if (fallbackPath_.isEmpty() || !AppendWhole(fallbackPath_, Gbk::Encode(text), 0600, &error))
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

bool DayLog::append(const Kept& record, QString* error) {
    const QString folder = folder_.LogFolder();
    if (!MakeFolder(folder, error)) return false;
    return AppendWhole(folder + QLatin1Char('/') + FileNameFor(record.Date),
                       Gbk::Encode(record.Text), 0644, error);
}
