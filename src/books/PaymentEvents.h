#pragma once
// The journal lines about money that the windows record: a checkout with how it was paid,
// a void, a 挂账 repaid, cash put in or taken out. Every amount goes in twice, as the
// books' decimal text and in fen, so a spreadsheet or sqlite3 sums the fen exactly. And
// what is read back from those lines: a checkout's payment in a few words, the accounts
// still owing, the voids by cashier.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "Books.h"
#include "GoodsLine.h"
#include "Money.h"
#include "Payment.h"

// Names of the details the money lines use, in one place for writers and readers.
namespace MoneyDetails {
extern const QString kOpened;            // 开桌
extern const QString kMinutes;           // 分钟
extern const QString kUnitPrice;         // 单价
extern const QString kDue;               // 应付
extern const QString kDueShown;          // 应付显示
extern const QString kRoundOff;          // 抹零
extern const QString kDiscount;          // 优惠
extern const QString kDiscountReason;    // 优惠原因
extern const QString kToPay;             // 应收
extern const QString kMethod;            // 方式: 方式1, 方式2
extern const QString kAmount;            // 金额: 金额1, 金额2
extern const QString kPlatform;          // 平台
extern const QString kVoucherCode;       // 券号
extern const QString kAccountName;       // 挂账人
extern const QString kCashGiven;         // 现金收
extern const QString kChange;            // 找零
extern const QString kShort;             // 少收
extern const QString kReceived;          // 接收
extern const QString kFen;               // 分: suffix of every amount's fen twin
extern const QString kReason;            // 原因
extern const QString kRefunded;          // 退款
extern const QString kRefundMethod;      // 退款方式
extern const QString kCheckoutOperator;  // 原操作员
extern const QString kOnAccount;         // 挂账: a void's 挂账 taken back
extern const QString kYes;               // 是
extern const QString kNo;                // 否
}  // namespace MoneyDetails

// What the checkout knows of the table besides the payment.
struct CheckoutFacts {
    QString Operator;
    int Table = 0;
    QDateTime Opened;  // local date and time of the opening; invalid when not known
    int Minutes = 0;   // time in use, hours and minutes together
    QString UnitPrice;
    QString DueText;  // the amount due as the checkout showed it
};

JournalEvent CheckoutEvent(const CheckoutFacts& facts, const Payment& payment);
// A checkout with the goods on its table: payment settled on the grand total (the input
// through OnGrandTotal), facts.DueText the table's charge as shown. The details add, after
// the payment's: 台费/台费分, per goods line i = 1..n 商品i, 商品i编号, 商品i类别, 商品i单位,
// 商品i单价, 商品i单价分, 商品i数量, 商品i金额, 商品i金额分, then 商品行数, 商品合计/商品合计分 and
// 总计/总计分. Without goods: the same line as CheckoutEvent(facts, payment).
JournalEvent CheckoutEvent(const CheckoutFacts& facts, const Payment& payment,
                           const QList<GoodsLine>& goods);

// A counter sale (零售), paid at once: table 0; payment settled on GoodsTotal(lines); 金额
// is what the methods cover, like a checkout's. Details: the payment's (应付 … 接收, as a
// checkout's without 开桌, 分钟, 单价), then the goods (AppendGoodsDetails) and 总计/总计分.
JournalEvent CounterSaleEvent(const QString& operatorName, const QList<GoodsLine>& lines,
                              const Payment& payment);

// A void of the checkout (or counter sale) line given: its amount is what it counted. A voided
// 挂账 names its account and amount again, so that the accounts need no look-back.
JournalEvent VoidEvent(const QString& administrator, const JournalLine& checkout,
                       const QString& reason, bool refunded, PayMethod refundMethod);

// 挂账 repaid: who, how much, how.
JournalEvent RepaymentEvent(const QString& operatorName, const QString& name, Money amount,
                            PayMethod method);

// Cash put in (备用金) or taken out (支出), with its reason; kind is JournalKinds::kCashIn
// or kCashOut.
JournalEvent CashMoveEvent(const QString& kind, const QString& operatorName, Money amount,
                           const QString& reason);

// "现金 50（找零 0.8）", "团购券·美团 30 + 现金 19.2", "挂账·王五 30", with 少收, 抹零, 优惠.
QString PaymentSummary(const JournalLine& checkout);

// The accounts still owing, built from the journal in one pass: 挂账 of checkouts not
// voided, less 还款.
class OpenAccounts {
public:
    void Visit(const JournalLine& line);

    struct Account {
        QString Name;
        Money Charged;
        Money Repaid;
        Money Owed() const { return Charged - Repaid; }
    };
    // By name, those that still owe something (or were repaid more than they owed).
    QList<Account> Owing() const;
    Money Owed(const QString& name) const;

private:
    QMap<QString, Account> accounts_;
};

// Voids by the cashier whose checkout was voided, built in one pass.
class VoidsByCashier {
public:
    void Visit(const JournalLine& line);
    QMap<QString, Money> Totals() const { return totals_; }
    int Count() const { return count_; }

private:
    QMap<QString, Money> totals_;
    int count_ = 0;
};
