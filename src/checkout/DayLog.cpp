// The day logs are the hall's only record of its takings, so a record is never half
// written, never written twice and never silently lost. The state file keeps it, with its
// day file's length before the append, from before the board changes; the append itself
// and the check of what is already there are the state file's (one write of the whole
// GBK bytes under a lock, flushed before it returns, cut back on failure).

#include "DayLog.h"

#include <QDir>

#include "Clock.h"
#include "Gbk.h"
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
const QByteArray kRecordKind = QByteArrayLiteral("record");
const QString kLogFolderName = QStringLiteral("日志");

}  // namespace

DayLog::DayLog(ProgramFolder folder, const Clock& clock, StateFile& state)
    : folder_(std::move(folder)), clock_(clock), state_(state) {}

AppendResult DayLog::AppendCheckoutRecord(const QString& operatorName, const QString& tableNumber,
                                          const QString& openTime, const QString& amountReceived,
                                          const QString& amountDue, int settledTable,
                                          const std::function<void()>& settled, StateFile::Change* alongside) {
    const QDateTime finish = clock_.Now();
    AppendResult result;
    result.RecordText =
        BuildRecord(operatorName, tableNumber, openTime,
                    finish.time().toString(QStringLiteral("hh:mm:ss")), amountReceived, amountDue);
    StateFile::Change change;
    change.RemoveTable = std::max(0, settledTable);
    change.Appends << KeptAppend{kRecordKind, 0, kLogFolderName + QLatin1Char('/') + FileNameFor(finish.date()),
                                 KeptAppend::kNotYet, Gbk::Encode(result.RecordText)};
    if (alongside) {
        change.Appends += alongside->Appends;
        for (auto it = alongside->Notes.cbegin(); it != alongside->Notes.cend(); ++it)
            change.Notes.insert(it.key(), it.value());
    }
    state_.Keep(change);
    const qint64 seq = change.Appends.first().Seq;
    if (alongside)
        for (qsizetype i = 0; i < alongside->Appends.size(); ++i) alongside->Appends[i] = change.Appends[i + 1];
    if (settled) settled();
    state_.WriteKept(&result.Error);
    bool waits = false;
    for (const KeptAppend& a : state_.Unwritten()) waits = waits || a.Seq == seq;
    result.Written = !waits;
    if (result.Written) {
        result.Error.clear();
    } else {
        result.Kept = state_.OnDisk(seq);
        if (!result.Kept) result.KeepError = state_.LastError();
    }
    return result;
}

QStringList DayLog::texts(bool inNoFileOnly) const {
    QStringList texts;
    for (const KeptAppend& a : state_.Unwritten()) {
        if (a.Kind != kRecordKind || (inNoFileOnly && state_.OnDisk(a.Seq))) continue;
        texts << a.Target.section(QLatin1Char('/'), -1) + kCrLf + Gbk::Decode(a.Bytes);
    }
    return texts;
}

int DayLog::PendingCount() const {
    int count = 0;
    for (const KeptAppend& a : state_.Unwritten()) count += a.Kind == kRecordKind ? 1 : 0;
    return count;
}

QStringList DayLog::PendingRecords() const { return texts(false); }

QStringList DayLog::RecordsInNoFile() const { return texts(true); }

bool DayLog::RetryPending() {
    QString error;
    if (state_.WriteKept(&error)) return true;
    if (!state_.Current()) state_.Save();
    return false;
}

QString DayLog::PileUpWarning() const {
    const int count = state_.UnwrittenCount();
    if (count < StateFile::kKeptWarning) return QString();
    return QStringLiteral("已有%1条结账记录未能写入日志文件（球桌状态文件最多保存%2条）。请尽快检查日志文件夹"
                          "能否写入：%3（是否被移走、换成了文件、没有写入权限或磁盘已满）。")
        .arg(count)
        .arg(StateFile::kMaxKept)
        .arg(QDir::toNativeSeparators(folder_.LogFolder()));
}

int DayLog::Shutdown() {
    RetryPending();
    return int(RecordsInNoFile().size());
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

