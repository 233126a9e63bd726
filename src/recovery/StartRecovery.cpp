// Resumed tables count from their original opening: the board is told how long ago that
// was, and the state file gets the opening carried over to this boot's clock, so a second
// end of the program in the same boot is again resumed exactly.

#include "StartRecovery.h"

#include <QCoreApplication>
#include <QStringList>

#include "Books.h"
#include "JournalEvents.h"

#include "Clock.h"
#include "DayLog.h"
#include "Prompter.h"
#include "StateFile.h"
#include "TableBoard.h"

namespace {

QString Duration(qint64 ms) {
    const qint64 minutes = std::max<qint64>(0, ms) / TableBoard::kMinuteMs;
    return QStringLiteral("%1小时%2分").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace

StartRecovery::StartRecovery(StateFile& state, TableBoard& board, DayLog& log,
                             Prompter& prompter, const Clock& clock, std::function<bool()> ending)
    : state_(state), board_(board), log_(log), prompter_(prompter), clock_(clock),
      ending_(std::move(ending)) {}

QString StartRecovery::Title() { return QStringLiteral("恢复球桌"); }

bool StartRecovery::SameBoot(const OpenTableEntry& table, const Clock& clock) {
    return !table.BootId.isEmpty() && table.BootId == clock.BootId();
}

qint64 StartRecovery::ElapsedMs(const OpenTableEntry& table, const Clock& clock) {
    // The state file refuses times far enough out that no difference overflows; checked
    // all the same, since a table may come from elsewhere.
    qint64 elapsed = 0;
    const bool overflow = SameBoot(table, clock)
                              ? __builtin_sub_overflow(clock.ElapsedMs(), table.BootMs, &elapsed)
                              : __builtin_sub_overflow(clock.Now().toMSecsSinceEpoch(), table.WallMs, &elapsed);
    return overflow ? 0 : elapsed;
}

void StartRecovery::Run() {
    const StateFile::Loaded loaded =
        state_.Load(StateFile::Times{clock_.Now().toMSecsSinceEpoch(), clock_.BootId(), clock_.ElapsedMs()});
    if (!loaded.Problems.isEmpty()) {
        QString text = QStringLiteral("球桌状态文件有内容无法读取：\n") +
                       loaded.Problems.join(QStringLiteral("\n")) +
                       QStringLiteral("\n\n能读取的球桌和结账记录已经取回。");
        if (!loaded.KeptAside.isEmpty())
            text += QStringLiteral("原文件没有删除，已另存为：\n%1").arg(loaded.KeptAside);
        else
            text += QStringLiteral("原文件无法另存。");
        if (!loaded.RepairError.isEmpty())
            text += QStringLiteral("\n\n修复后的球桌状态文件无法写入：%1\n原文件仍在原处：%2\n"
                                   "下次启动时将再次读取它。请尽快检查磁盘。")
                        .arg(loaded.RepairError, state_.Path());
        prompter_.ShowMessage(text, Title());
    }

    // The journal's header comes before any kept line of it is made.
    QString journalError;
    const bool journalReady = !books_ || books_->EnsureFile(&journalError);

    if (log_.PendingCount() > 0 && !log_.RetryPending()) {
        const QStringList nowhere = log_.RecordsInNoFile();
        const QString where =
            nowhere.isEmpty()
                ? QStringLiteral("已保存在球桌状态文件中，将在下一次结账记录之前再次写入")
                : QStringLiteral("其中%1条也无法保存到球桌状态文件（%2），没有保存在任何文件中，请立即抄录")
                      .arg(nowhere.size())
                      .arg(state_.LastError());
        // The oldest few: the rest are in the state file, and the count says how many.
        constexpr int kShown = 20;
        QStringList records = log_.PendingRecords();
        const qsizetype more = records.size() - kShown;
        if (more > 0) records.resize(kShown);
        QString shown = records.join(QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (more > 0) shown += QStringLiteral("……另有%1条未列出。").arg(more);
        const QString warning = log_.PileUpWarning();
        prompter_.ShowMessage(
            QStringLiteral("上次未写入日志文件的%1条结账记录仍然无法写入，%2：\n\n%3%4")
                .arg(log_.PendingCount())
                .arg(where)
                .arg(shown, warning.isEmpty() ? QString() : QStringLiteral("\n\n") + warning),
            QStringLiteral("日志写入失败"));
    }

    if (books_) openJournal(journalReady ? QString() : journalError);

    const QList<OpenTableEntry> tables = state_.State().Tables;
    if (tables.isEmpty()) return;
    const bool resume = prompter_.AskYesNo(question(), Title());
    if (ending_ && ending_()) return;
    if (!resume) {
        state_.SetTables({});
        recordAnswer(tables, false);
        return;
    }
    QList<OpenTableEntry> resumed;
    for (const OpenTableEntry& t : tables) {
        board_.ResumeTable(t, ElapsedMs(t, clock_));
        resumed << board_.Entry(t.Number);
    }
    state_.SetTables(resumed);
    recordAnswer(tables, true);
}

void StartRecovery::openJournal(const QString& error) {
    const QDateTime now = clock_.Now();
    // The lines the last run kept were made with the day records; only the tail is read.
    Books::Started started = books_->Open(now);
    if (!error.isEmpty()) {
        started.Ok = false;
        started.Error = error;
    }
    books_->Record(JournalEvents::ProgramStart(QCoreApplication::applicationVersion()), now);
    if (!started.Ok) {
        prompter_.ShowMessage(QStringLiteral("账本无法写入：%1\n\n球桌照常使用；账本的记录保存在球桌状态文件中，"
                                             "问题解决后自动写入。请尽快检查磁盘和文件夹。")
                                  .arg(started.Error),
                              QStringLiteral("账本"));
    }
}

void StartRecovery::recordAnswer(const QList<OpenTableEntry>& tables, bool resumed) {
    if (!books_) return;
    const QDateTime now = clock_.Now();
    for (const OpenTableEntry& t : tables) {
        const QDateTime opened = QDateTime::fromMSecsSinceEpoch(t.WallMs);
        const qint64 minutes = std::max<qint64>(0, ElapsedMs(t, clock_)) / TableBoard::kMinuteMs;
        books_->Record(resumed ? JournalEvents::Resumed(t.Number, opened, minutes)
                               : JournalEvents::Discarded(t.Number, opened, minutes),
                       now);
    }
}

QString StartRecovery::question() const {
    QStringList lines;
    bool anySameBoot = false;
    bool anyRestarted = false;
    bool anyAhead = false;
    for (const OpenTableEntry& t : state_.State().Tables) {
        const qint64 elapsed = ElapsedMs(t, clock_);
        const bool same = SameBoot(t, clock_);
        anySameBoot = anySameBoot || same;
        anyRestarted = anyRestarted || !same;
        anyAhead = anyAhead || elapsed < 0;
        lines << QStringLiteral("%1号桌　开桌时间：%2　至今已用：%3")
                     .arg(t.Number)
                     .arg(t.OpenTime, Duration(elapsed));
    }
    QString text = QStringLiteral("上次程序结束时，以下球桌仍在使用中：\n\n") + lines.join(QStringLiteral("\n")) +
                   QStringLiteral("\n\n");
    if (anySameBoot)
        text += QStringLiteral("电脑自开桌以来未重新启动：按开机以来的计时算起，睡眠的时间也计算在内。\n");
    if (anyRestarted)
        text += QStringLiteral("电脑自开桌以来重新启动过：只能按系统时钟算起，关机的时间也计算在内。\n");
    if (anyAhead)
        text += QStringLiteral("开桌时间晚于现在系统时间的球桌（时钟可能被调过）从现在起计时。\n");
    text += QStringLiteral("\n是否恢复这些球桌，从原来的开桌时间继续计时？\n选“否”则所有球桌都成为空闲。");
    return text;
}
