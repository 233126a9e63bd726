// Resumed tables count from their original opening: the board is told how long ago that
// was, and the state file gets the opening carried over to this boot's clock, so a second
// end of the program in the same boot is again resumed exactly.

#include "StartRecovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QTimeZone>

#include "AtomicFile.h"
#include "Books.h"
#include "ChargeRule.h"
#include "Goods.h"
#include "Clock.h"
#include "DayLog.h"
#include "GoodsLine.h"
#include "JournalEvents.h"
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
    const bool overflow =
        SameBoot(table, clock)
            ? __builtin_sub_overflow(clock.ElapsedMs(), table.BootMs, &elapsed)
            : __builtin_sub_overflow(clock.Now().toMSecsSinceEpoch(), table.WallMs, &elapsed);
    return overflow ? 0 : elapsed;
}

void StartRecovery::Run() {
    const StateFile::Loaded loaded = state_.Load(
        StateFile::Times{clock_.Now().toMSecsSinceEpoch(), clock_.BootId(), clock_.ElapsedMs()});
    if (!loaded.Problems.isEmpty()) {
        QString text = QStringLiteral("球桌状态文件有内容无法读取：\n") +
                       loaded.Problems.join(QStringLiteral("\n")) +
                       QStringLiteral("\n\n能读取的球桌和结账记录已经取回。");
        if (!loaded.KeptAside.isEmpty())
            text += QStringLiteral("原文件没有删除，已另存为：\n%1").arg(loaded.KeptAside);
        else
            text += QStringLiteral("原文件无法另存。");
        if (!loaded.RepairError.isEmpty())
            text += QStringLiteral(
                        "\n\n修复后的球桌状态文件无法写入：%1\n原文件仍在原处：%2\n"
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
                : QStringLiteral(
                      "其中%1条也无法保存到球桌状态文件（%2），没有保存在任何文件中，请立即抄录")
                      .arg(nowhere.size())
                      .arg(state_.LastError());
        // The oldest few, so that the message fits the screen: the rest are where they are,
        // and the count says how many.
        constexpr int kShown = 3;
        QStringList records = log_.PendingRecords();
        const qsizetype more = records.size() - kShown;
        if (more > 0) records.resize(kShown);
        QString shown = records.join(QStringLiteral("\n"))
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                            .trimmed();
        if (more > 0) shown += QStringLiteral("\n……另有%1条未列出。").arg(more);
        QString text = QStringLiteral("上次未写入日志文件的%1条结账记录仍然无法写入，%2。")
                           .arg(log_.PendingCount())
                           .arg(where);
        if (const QString warning = log_.PileUpWarning(); !warning.isEmpty())
            text += QStringLiteral("\n\n") + warning;
        text += (more > 0 ? QStringLiteral("\n\n最早的%1条：\n\n").arg(kShown) : QStringLiteral("\n\n")) + shown;
        prompter_.ShowMessage(text,
            QStringLiteral("日志写入失败"));
    }

    if (books_) openJournal(journalReady ? QString() : journalError);

    const QList<OpenTableEntry> tables = state_.State().Tables;
    if (tables.isEmpty()) return;
    // Only a Yes to the question, or a Yes to the second question that names the loss,
    // decides: the close box and Escape ask again, and Enter never discards.
    using Answer = Prompter::Answer;
    for (;;) {
        const Answer answer = prompter_.AskCarefully(question(), Title(), Answer::Yes);
        if (ending_ && ending_()) return;
        if (answer == Answer::Yes) break;
        if (answer == Answer::Closed) continue;
        const Answer sure =
            prompter_.AskCarefully(DiscardQuestion(int(tables.size())), Title(), Answer::No);
        if (ending_ && ending_()) return;
        if (sure == Answer::Yes) {
            discardTables(tables);
            return;
        }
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
    // Moves no money: the board need not wait for the disk (the background check does).
    // It names the last line of a run before that ended without 关机.
    books_->RecordUnflushed(JournalEvents::ProgramStart(QCoreApplication::applicationVersion(),
                                                        started.EndedWithoutClose),
                            now);
    QString goodsError;
    if (goods_ && !goods_->Open(&goodsError)) {
        prompter_.ShowMessage(goodsError + QStringLiteral("\n\n商品目录暂时为空；文件没有改动。"
                                                          "管理员保存商品目录时，原文件将改名保留。"),
                              QStringLiteral("商品"));
    }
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
        const QList<GoodsLine> goods = goods_ ? goods_->OnTable(t.Number) : QList<GoodsLine>();
        books_->Record(resumed ? JournalEvents::Resumed(t.Number, opened, minutes)
                               : JournalEvents::Discarded(t.Number, opened, minutes, goods),
                       now);
    }
}

QString StartRecovery::DiscardQuestion(int tables) {
    return QStringLiteral(
               "%1张球桌的计时将被丢弃，无法撤销。\n\n确定丢弃吗？选“否”回到上一个问题。")
        .arg(tables);
}

QString StartRecovery::DiscardedPath(const QString& statePath, const QDateTime& now) {
    return statePath + QStringLiteral(".已丢弃-") +
           now.toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
}

// The one place a discard of the tables happens. The tables go first to a dated file
// beside the state file (written whole, owner-only, never overwriting an earlier one), so
// an answer given by mistake can still be looked up; the books' record of the discard
// joins here too.
void StartRecovery::discardTables(const QList<OpenTableEntry>& tables) {
    HallState discarded;
    discarded.Tables = tables;
    const QByteArray bytes = StateFile::Format(discarded);
    const QDateTime now = clock_.Now();
    QString aside;
    for (int attempt = 0; attempt < 100 && aside.isEmpty(); ++attempt) {
        const QString candidate = DiscardedPath(state_.Path(), now.addSecs(attempt));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) continue;
        if (AtomicFile::Replace(candidate, bytes, true))
            aside = candidate;
        else
            break;
    }
    recordAnswer(tables, false);
    if (!state_.SetTables({})) {
        prompter_.ShowMessage(QStringLiteral("球桌已全部成为空闲，但球桌状态文件无法写入：%1\n"
                                             "下次启动时可能再次询问这些球桌。")
                                  .arg(state_.LastError()),
                              Title());
    }
    if (aside.isEmpty()) {
        prompter_.ShowMessage(QStringLiteral("丢弃的球桌无法另存到文件，请抄录：\n\n%1")
                                  .arg(tableLines(tables).join(QStringLiteral("\n"))),
                              Title());
    }
}

QStringList StartRecovery::tableLines(const QList<OpenTableEntry>& tables) const {
    QStringList lines;
    const QDate today = clock_.Now().date();
    for (const OpenTableEntry& t : tables) {
        const qint64 elapsed = ElapsedMs(t, clock_);
        const QDate openDay =
            QDateTime::fromMSecsSinceEpoch(t.WallMs, clock_.Now().timeZone()).date();
        // An opening on another day says which day.
        const QString since = openDay.isValid() && openDay != today
                                  ? openDay.toString(QStringLiteral("M月d日 ")) + t.OpenTime
                                  : t.OpenTime;
        QString line = QStringLiteral("%1号桌　开桌时间：%2　至今已用：%3")
                           .arg(t.Number)
                           .arg(since, Duration(elapsed));
        if (elapsed < 0) {
            line += QStringLiteral("　（开桌时间晚于现在的时间，将从现在起计时）");
        } else {
            const QString price = board_.Table(t.Number).UnitPrice;
            const qint64 minutes = elapsed / TableBoard::kMinuteMs;
            if (IsNumberText(price))
                line +=
                    QStringLiteral("　到现在应付：%1元")
                        .arg(FormatAmount(ComputeCharge(
                            unsigned(minutes / 60), unsigned(minutes % 60), ReadNumber(price))));
            else
                line += QStringLiteral("　（本桌没有有效的单价）");
        }
        lines << line;
        // The goods on the table come back with it, or go with it.
        QList<GoodsLine> goods;
        for (const TableGoodsEntry& entry : state_.State().Goods)
            if (entry.Table == t.Number) goods << GoodsLine::FromEntry(entry);
        if (!goods.isEmpty())
            lines << QStringLiteral("　　商品：%1　商品合计：%2元")
                         .arg(GoodsListText(goods), GoodsTotal(goods).Text());
    }
    return lines;
}

QString StartRecovery::question() const {
    return QStringLiteral("上次程序没有正常关闭，当时以下球桌仍在使用中：\n\n") +
           tableLines(state_.State().Tables).join(QStringLiteral("\n")) +
           QStringLiteral(
               "\n\n选“是”：这些球桌继续计时，从原来的开桌时间算起。\n"
               "选“否”：丢弃这些球桌的计时，所有球桌都成为空闲（还会再确认一次）。");
}
