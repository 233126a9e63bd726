#pragma once
// How a checkout was paid, as the books count it. The checkout's own figures stay texts
// (the amount received is what was typed, the day file keeps it as typed); the books read
// those texts exactly and count:
// - the amount to pay: the amount due less 抹零 and 优惠, reductions the cashier grants,
//   kept apart from a shortfall;
// - per method, what it covers: a method's amount left empty covers the rest; one that
//   covers more than is left counts only what is left;
// - only cash gives change: a split counts its other method first and cash for the rest;
// - 少收 (short, by the cashier): the amount to pay less what the methods cover.
// Non-cash methods are recorded, not collected: the program takes no payment itself.

#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

#include "Money.h"

enum class PayMethod { Cash, WeChat, Alipay, Voucher, MemberCard, OnAccount, Other };
enum class VoucherPlatform { Meituan, Douyin, Dianping, Other };

// "现金", "微信", "支付宝", "团购券", "会员卡", "挂账", "其他", in this order.
QString MethodText(PayMethod method);
std::optional<PayMethod> MethodFromText(const QString& text);
QList<PayMethod> AllMethods();
// "美团", "抖音", "大众点评", "其他".
QString PlatformText(VoucherPlatform platform);
std::optional<VoucherPlatform> PlatformFromText(const QString& text);
QList<VoucherPlatform> AllPlatforms();

// What the checkout collects, all as typed.
struct PaymentInput {
    QString DueText;       // the amount due as shown
    QString ReceivedText;  // the amount received (the first method's amount)
    PayMethod Method = PayMethod::Cash;
    std::optional<PayMethod> SecondMethod;                // a split into two methods
    QString SecondText;                                   // the second method's amount
    VoucherPlatform Platform = VoucherPlatform::Meituan;  // for 团购券
    QString VoucherCode;                                  // for 团购券, optional
    QString AccountName;                                  // for 挂账, required
    QString RoundOffText;                                 // 抹零
    QString DiscountText;                                 // 优惠
    QString DiscountReason;                               // required with 优惠
};

struct PaymentPart {
    PayMethod Method = PayMethod::Cash;
    QString Typed;  // the field as typed
    Money Given;    // what the field gives: its reading, or the rest when left empty
    Money Counted;  // what the books count for this method
    std::optional<VoucherPlatform> Platform;  // 团购券 only
    QString VoucherCode;                      // 团购券 only
    QString AccountName;                      // 挂账 only
};

struct Payment {
    Money Due;
    Money RoundOff;  // 抹零
    Money Discount;  // 优惠
    QString DiscountReason;
    Money ToPay;               // Due - RoundOff - Discount
    QList<PaymentPart> Parts;  // one, or two for a split
    Money CashGiven;           // cash handed over (what cash covers plus the change)
    Money Change;              // given back in cash
    Money Paid;                // what the methods cover together
    Money Short;               // 少收: ToPay - Paid

    bool IsSplit() const { return Parts.size() == 2; }
    // The amount of one method in this payment, zero when it is not among them.
    Money CountedBy(PayMethod method) const;
};

// Why a payment cannot be settled as entered, in Chinese for the operator; the checkout
// stays open so that it can be corrected.
struct PaymentProblem {
    QString Text;
};

std::variant<Payment, PaymentProblem> Settle(const PaymentInput& input);
// The same figures without asking for what only a finish needs (the 挂账 name, the reason
// for 优惠): for showing the change while the operator is still typing.
std::variant<Payment, PaymentProblem> SettleFigures(const PaymentInput& input);

// True when the input is what a checkout where nothing was touched gives: cash, one method,
// no reduction.
bool IsPlainCash(const PaymentInput& input);
