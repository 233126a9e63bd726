/*
 * Builds the journal events for program start and end, logins, table openings and resume answers.
 * A builder starts from an event holding kind and table number, then fills the operator or the
 * ordered name and value pairs in Details. Events about a running table share one helper for
 * opening time and minutes, and price, kept flag and goods follow behind. Nothing is written here:
 * the finished event is returned to the caller, and no state is kept between calls.
 */
#include "JournalEvents.h"

namespace JournalEvents {
const QString kClosedByOperator = QStringLiteral("关闭窗口");
const QString kEndedBySignal = QStringLiteral("系统结束");
}  // namespace JournalEvents

namespace JournalEvents {

namespace {

const QString kVersion = QStringLiteral("版本");
const QString kEndedWithoutClose = QStringLiteral("未关机末条序号");
const QString kInUse = QStringLiteral("在用球桌");
const QString kHow = QStringLiteral("方式");
const QString kOpened = QStringLiteral("开桌");
const QString kMinutes = QStringLiteral("分钟");
const QString kPrice = QStringLiteral("单价");
const QString kKept = QStringLiteral("保留");
const QString kRole = QStringLiteral("身份");
const QString kGoods = QStringLiteral("商品");

// Table 0 stands for an event that belongs to no table, such as a login.
JournalEvent Event(const QString& kind, int table = 0) {
    JournalEvent e;
    e.Kind = kind;
    e.Table = table;
    return e;
}

// Assigns Details as a whole, so callers append their own pairs only after this call.
JournalEvent TableTime(const QString& kind, int table, const QDateTime& opened, qint64 minutes) {
    JournalEvent e = Event(kind, table);
    e.Details = {{kOpened, DateTimeText(opened)}, {kMinutes, QString::number(minutes)}};
    return e;
}

// The goods on the table, named in a few words and line by line; nothing without goods, so
// such a line is as it always was.
void AddGoods(JournalEvent* e, const QList<GoodsLine>& goods) {
    if (goods.isEmpty()) return;
    e->Details.append({kGoods, GoodsListText(goods)});
    AppendGoodsDetails(&e->Details, goods);
}

}  // namespace

QString DateTimeText(const QDateTime& when) {
    // An invalid time gives empty text, and the pair built from it still stands in Details. Hours
    // run from 00 to 23, as in 2024-03-01 21:05:00.
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

JournalEvent ProgramStart(const QString& version, qint64 endedWithoutClose) {
    JournalEvent e = Event(JournalKinds::kProgramStart);
    // Set explicitly because a start takes no operator name from its caller.
    e.Operator = JournalKinds::kNobody;
    e.Details = {{kVersion, version}};
    // Zero or less leaves the pair out; 412 adds it with the text "412".
    if (endedWithoutClose > 0)
        e.Details.append({kEndedWithoutClose, QString::number(endedWithoutClose)});
    return e;
}

JournalEvent ProgramEnd(int tablesInUse, const QString& how) {
    JournalEvent e = Event(JournalKinds::kProgramEnd);
    e.Details = {{kInUse, QString::number(tablesInUse)}, {kHow, how}};
    return e;
}

JournalEvent EndedInUse(int table, const QDateTime& opened, qint64 minutes, const QString& price,
                        bool kept, const QList<GoodsLine>& goods) {
    JournalEvent e = TableTime(JournalKinds::kEndedInUse, table, opened, minutes);
    e.Details.append({kPrice, price});
    e.Details.append({kKept, kept ? QStringLiteral("是") : QStringLiteral("否")});
    AddGoods(&e, goods);
    return e;
}

JournalEvent Login(bool administrator, const QString& name) {
    JournalEvent e = Event(JournalKinds::kLogin);
    // The name goes into Operator; Details carry only the role.
    e.Operator = name;
    e.Details = {{kRole, administrator ? QStringLiteral("管理员") : QStringLiteral("收银员")}};
    return e;
}

JournalEvent Logout(const QString& name) {
    JournalEvent e = Event(JournalKinds::kLogout);
    e.Operator = name;
    return e;
}

JournalEvent TableOpened(int table, const QDateTime& opened) {
    JournalEvent e = Event(JournalKinds::kTableOpened, table);
    e.Details = {{kOpened, DateTimeText(opened)}};
    return e;
}

JournalEvent Resumed(int table, const QDateTime& opened, qint64 minutes) {
    return TableTime(JournalKinds::kResumed, table, opened, minutes);
}

JournalEvent Discarded(int table, const QDateTime& opened, qint64 minutes,
                       const QList<GoodsLine>& goods) {
    JournalEvent e = TableTime(JournalKinds::kDiscarded, table, opened, minutes);
    AddGoods(&e, goods);
    return e;
}

}  // namespace JournalEvents
