#pragma once
// The journal lines of the hall's own events that move no money: the program's start and
// end, logins, openings and the answer to the resume question. One place for their kinds
// and detail names (the money events are built in BooksEvents).

#include <QDateTime>
#include <QString>

#include "Books.h"
#include "GoodsLine.h"

namespace JournalEvents {

// endedWithoutClose: the last line of the run before, when that run ended without 关机
// (未关机末条序号); 0 notes nothing.
JournalEvent ProgramStart(const QString& version, qint64 endedWithoutClose = 0);
// how: why the program ended (the operator closed it, or a signal of the desktop).
JournalEvent ProgramEnd(int tablesInUse, const QString& how);
// One per table in use when the program ended. kept: it stays in the state file, for the
// resume question of the next start; otherwise it ended without a checkout.
// goods: those on the table, named in the line (商品: "可乐×2、薯片×1", and per line the
// details a checkout gives them, 商品合计).
JournalEvent EndedInUse(int table, const QDateTime& opened, qint64 minutes, const QString& price,
                        bool kept, const QList<GoodsLine>& goods = {});
JournalEvent Login(bool administrator, const QString& name);
JournalEvent Logout(const QString& name);
JournalEvent TableOpened(int table, const QDateTime& opened);
// The resume question's answer, one line per table.
JournalEvent Resumed(int table, const QDateTime& opened, qint64 minutes);
JournalEvent Discarded(int table, const QDateTime& opened, qint64 minutes,
                       const QList<GoodsLine>& goods = {});

// How the program ended, as ProgramEnd records it.
extern const QString kClosedByOperator;  // 关闭窗口
extern const QString kEndedBySignal;     // 系统结束

// "yyyy-MM-dd hh:mm:ss", the form every date and time in 详情 takes.
QString DateTimeText(const QDateTime& when);

}  // namespace JournalEvents
