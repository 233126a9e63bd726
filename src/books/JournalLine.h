#pragma once
// One line of the hall's journal (账本/流水.txt): a numbered, chained event. The line is
// UTF-8, thirteen tab-separated fields, ending in LF:
//
//   序号 日期 时间 营业日 事件 操作员 桌号 金额 金额分 累计收款分 累计作废分 详情 校验
//
// 营业日 is the business day the line counts in (yyyy-MM-dd), fixed when it is written.
// 详情 holds 名=值 pairs joined by ";". Free text is escaped: \\ \t \n \r, and
// \; inside 详情. Every amount is a decimal text and, beside it, a whole number of fen, so
// a spreadsheet or sqlite3 sums it exactly. 校验 is the chain value: the lowercase hex
// SHA-256 of the previous line's chain value (64 hex characters; for the first line the
// random start value in the header) followed by this line's bytes up to and including
// the tab before 校验.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace JournalKinds {
extern const QString kProgramStart;  // 开机
extern const QString kProgramEnd;    // 关机
// One per table still in use when the program ended, written just before 关机.
extern const QString kEndedInUse;   // 未结账关闭
extern const QString kLogin;        // 登录
extern const QString kLogout;       // 注销
extern const QString kTableOpened;  // 开桌
extern const QString kCheckout;     // 结账
extern const QString kVoid;         // 作废
extern const QString kResumed;      // 恢复球桌
extern const QString kDiscarded;    // 放弃球桌
extern const QString kCashIn;       // 备用金
extern const QString kCashOut;      // 支出
extern const QString kRepayment;    // 还款
extern const QString kProblem;      // 账本问题
// The administrator was shown a 账本问题 line (its number in 序号).
extern const QString kProblemTold;  // 问题已告知
// Goods: put on a table in use, taken off it before its checkout, sold at the counter
// (paid at once), delivered, counted.
extern const QString kGoodsAdded;    // 加商品
extern const QString kGoodsRemoved;  // 撤销商品
extern const QString kCounterSale;   // 零售
extern const QString kDelivery;      // 入库
extern const QString kStockTake;     // 盘点
// The sales whose amount grows 累计收款分, each of which a 作废 line can void.
inline bool IsSale(const QString& kind) { return kind == kCheckout || kind == kCounterSale; }
// The operator of lines written while nobody is logged in.
extern const QString kNobody;  // 无
}  // namespace JournalKinds

using JournalDetails = QList<QPair<QString, QString>>;

struct JournalLine {
private:
    QByteArray bodyWith(const QByteArray& dateText, const QByteArray& timeText) const;

public:
    static constexpr int kFields = 13;
    static constexpr int kChainChars = 64;
    // Longer lines are not the program's own (a checkout line is a few hundred bytes).
    static constexpr qint64 kMaxBytes = 64 * 1024;

    qint64 Seq = 0;
    QDateTime When;       // local date and time of writing, to the second
    QString BusinessDay;  // yyyy-MM-dd
    QString Kind;         // JournalKinds
    QString Operator;
    int Table = 0;   // 1..10, 0 for none
    QString Amount;  // decimal text, empty for none
    qint64 AmountFen = 0;
    qint64 TakingsFen = 0;  // running totals after this line, never shrinking
    qint64 VoidsFen = 0;
    JournalDetails Details;
    QByteArray Chain;  // 64 lowercase hex characters

    QString Detail(const QString& name) const;

    // Fields 1..12 and the tab before 校验: what the chain value covers after the
    // previous one.
    QByteArray Body() const;
    static QByteArray ChainOf(const QByteArray& previousChain, const QByteArray& body);
    // Sets Chain from previousChain and returns the whole line with its LF.
    QByteArray Seal(const QByteArray& previousChain);
    QByteArray Bytes() const;

    // One line without its LF. False when it is not a line of this format (the reason in
    // *why); *body gets what the chain value covers.
    // withTime false: When is left empty (the check of years of lines skips the time zone).
    static bool Parse(const QByteArray& line, JournalLine* out, QByteArray* body, QString* why,
                      bool withTime = true);

    // A local date and time as the lines hold them, made without a look at the system's
    // time zone for each (years of lines are read at a close): one offset per day.
    static QDateTime LocalTime(const QDate& date, const QTime& time);

    static QByteArray Escape(const QString& text, bool inDetails = false);
    static bool Unescape(const QByteArray& bytes, QString* out, bool inDetails = false);
};

// The file's first line: format name, version, and the random value the first line's
// chain value starts from.
namespace JournalHeader {
extern const QByteArray kName;
constexpr int kVersion = 1;
QByteArray Build(const QByteArray& startChain);
// The start value, or empty when line is no header of this format and version.
QByteArray StartOf(const QByteArray& line, QString* why);
QByteArray NewStartValue();
}  // namespace JournalHeader
