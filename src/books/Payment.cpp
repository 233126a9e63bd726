/*
 * Turns the texts of a checkout into exact figures in fen, or into a Chinese message saying what
 * to correct. Settle and SettleFigures both run SettleAs, which reads and checks the amounts,
 * takes the reductions off the amount due, works out what each method gives and counts, and adds
 * up change and shortfall from the parts. It returns at the first problem found, so no half-filled
 * payment comes out. Two small tables map methods and platforms to their Chinese names and back.
 */
#include "Payment.h"

#include <array>

namespace {

struct MethodName {
    PayMethod Method;
    const char16_t* Text;
};
// One table serves both directions and also fixes the order of AllMethods. A method without an
// entry would read as an empty text in MethodText, and MethodFromText could not find it, so a new
// enum value needs a row here and a larger array size.
constexpr std::array<MethodName, 7> kMethods{{
    {PayMethod::Cash, u"现金"},
    {PayMethod::WeChat, u"微信"},
    {PayMethod::Alipay, u"支付宝"},
    {PayMethod::Voucher, u"团购券"},
    {PayMethod::MemberCard, u"会员卡"},
    {PayMethod::OnAccount, u"挂账"},
    {PayMethod::Other, u"其他"},
}};

struct PlatformName {
    VoucherPlatform Platform;
    const char16_t* Text;
};
constexpr std::array<PlatformName, 4> kPlatforms{{
    {VoucherPlatform::Meituan, u"美团"},
    {VoucherPlatform::Douyin, u"抖音"},
    {VoucherPlatform::Dianping, u"大众点评"},
    {VoucherPlatform::Other, u"其他"},
}};

const QString kDueOutOfRange = QStringLiteral("应付金额超出可记账的范围，无法记账。");
const QString kDueNegative =
    QStringLiteral("应付金额为负数，无法记账。该桌的单价设置有误，请管理员改正单价。");
const QString kReceivedOutOfRange =
    QStringLiteral("接收金额超出可记账的范围（一百亿元以下），请改正接收金额。");
const QString kSecondNotANumber = QStringLiteral("第二种支付方式的金额不是数字，请改正。");
const QString kSameMethodTwice = QStringLiteral("两种支付方式不能相同，请另选第二种支付方式。");
const QString kRoundOffNotANumber = QStringLiteral("抹零金额不是数字，请改正。");
const QString kDiscountNotANumber = QStringLiteral("优惠金额不是数字，请改正。");
const QString kReductionsTooLarge = QStringLiteral("抹零与优惠合计不能超过应付金额，请改正。");
const QString kDiscountNeedsReason = QStringLiteral("给予优惠时必须填写优惠原因。");
const QString kAccountNeedsName = QStringLiteral("挂账必须填写挂账人姓名。");

// An amount field of the new controls: empty is zero; anything else must be a number of
// at least zero, in range.
std::optional<Money> ReadField(const QString& text) {
    // An untouched field is a valid zero, while nullopt means it must be corrected; callers have
    // to keep the two apart.
    if (text.isEmpty()) return Money();
    const Money::Reading reading = Money::Read(text);
    // Read stops at the first foreign character, so "12abc" reads as 12; Whole is what turns it
    // away here. The amount received is not held to this.
    if (!reading.Whole || !reading.InRange || reading.Fen < 0) return std::nullopt;
    return Money::FromFen(reading.Fen);
}

// Given and Counted stay zero for SettleAs to fill. Voucher and account fields are copied only for
// their own method, so text left over from a method chosen earlier does not get into the part.
PaymentPart MakePart(PayMethod method, const QString& typed, const PaymentInput& input) {
    PaymentPart part;
    part.Method = method;
    part.Typed = typed;
    if (method == PayMethod::Voucher) {
        part.Platform = input.Platform;
        part.VoucherCode = input.VoucherCode.trimmed();
    }
    if (method == PayMethod::OnAccount) part.AccountName = input.AccountName.trimmed();
    return part;
}

}  // namespace

QString MethodText(PayMethod method) {
    for (const MethodName& name : kMethods)
        if (name.Method == method) return QString::fromUtf16(name.Text);
    return QString();
}

std::optional<PayMethod> MethodFromText(const QString& text) {
    for (const MethodName& name : kMethods)
        if (text == QString::fromUtf16(name.Text)) return name.Method;
    return std::nullopt;
}

QList<PayMethod> AllMethods() {
    QList<PayMethod> out;
    for (const MethodName& name : kMethods) out.append(name.Method);
    return out;
}

QString PlatformText(VoucherPlatform platform) {
    for (const PlatformName& name : kPlatforms)
        if (name.Platform == platform) return QString::fromUtf16(name.Text);
    return QString();
}

std::optional<VoucherPlatform> PlatformFromText(const QString& text) {
    for (const PlatformName& name : kPlatforms)
        if (text == QString::fromUtf16(name.Text)) return name.Platform;
    return std::nullopt;
}

QList<VoucherPlatform> AllPlatforms() {
    QList<VoucherPlatform> out;
    for (const PlatformName& name : kPlatforms) out.append(name.Platform);
    return out;
}

Money Payment::CountedBy(PayMethod method) const {
    Money sum;
    for (const PaymentPart& part : Parts)
        if (part.Method == method) sum += part.Counted;
    return sum;
}

bool IsPlainCash(const PaymentInput& input) {
    // The texts are tested, not their values: a typed "0" in the 抹零 field already makes the input
    // not plain. The amount received plays no part.
    return input.Method == PayMethod::Cash && !input.SecondMethod && input.RoundOffText.isEmpty() &&
           input.DiscountText.isEmpty();
}

namespace {

// With finishing false the missing discount reason and the missing account name are let through;
// the other checks apply in both cases.
std::variant<Payment, PaymentProblem> SettleAs(const PaymentInput& input, bool finishing) {
    Payment payment;
    const Money::Reading due = Money::Read(input.DueText);
    // The range comes first because an amount out of range has Fen 0 and would otherwise pass as
    // nothing due.
    if (!due.InRange) return PaymentProblem{kDueOutOfRange};
    if (due.Fen < 0) return PaymentProblem{kDueNegative};
    payment.Due = Money::FromFen(due.Fen);

    const std::optional<Money> roundOff = ReadField(input.RoundOffText);
    if (!roundOff) return PaymentProblem{kRoundOffNotANumber};
    const std::optional<Money> discount = ReadField(input.DiscountText);
    if (!discount) return PaymentProblem{kDiscountNotANumber};
    // Both reductions are at least zero, so this check keeps ToPay from going negative. Reductions
    // equal to the amount due are allowed and leave 0 to pay.
    if (*roundOff + *discount > payment.Due) return PaymentProblem{kReductionsTooLarge};
    if (finishing && !discount->IsZero() && input.DiscountReason.trimmed().isEmpty())
        return PaymentProblem{kDiscountNeedsReason};
    payment.RoundOff = *roundOff;
    payment.Discount = *discount;
    if (!discount->IsZero()) payment.DiscountReason = input.DiscountReason.trimmed();
    payment.ToPay = payment.Due - payment.RoundOff - payment.Discount;

    // The amount received reads as the checkout reads it; a negative one hands nothing over.
    const Money::Reading received = Money::Read(input.ReceivedText);
    if (!received.InRange) return PaymentProblem{kReceivedOutOfRange};
    // Two cash parts would also break the loop at the end, which assigns CashGiven and Change for
    // the cash part instead of adding them up.
    if (input.SecondMethod && *input.SecondMethod == input.Method)
        return PaymentProblem{kSameMethodTwice};
    const bool usesAccount =
        input.Method == PayMethod::OnAccount || input.SecondMethod == PayMethod::OnAccount;
    if (finishing && usesAccount && input.AccountName.trimmed().isEmpty())
        return PaymentProblem{kAccountNeedsName};

    PaymentPart first = MakePart(input.Method, input.ReceivedText, input);
    // Only a field with no text at all means "the rest". With 50 to pay, an empty field gives 50,
    // but a typed "0" gives 0 and leaves 50 short.
    const bool firstEmpty = input.ReceivedText.isEmpty();
    const Money firstRead = Max(Money::FromFen(received.Fen), Money());
    if (!input.SecondMethod) {
        first.Given = firstEmpty ? payment.ToPay : firstRead;
        first.Counted = Min(first.Given, payment.ToPay);
        payment.Parts = {first};
    } else {
        std::optional<Money> secondRead = ReadField(input.SecondText);
        if (!secondRead) return PaymentProblem{kSecondNotANumber};
        PaymentPart second = MakePart(*input.SecondMethod, input.SecondText, input);
        const bool secondEmpty = input.SecondText.isEmpty();
        // With neither amount typed the first method covers everything and the second stays in the
        // payment at zero.
        if (firstEmpty && secondEmpty) {
            first.Given = payment.ToPay;
        } else if (firstEmpty) {
            second.Given = *secondRead;
            // With 49.2 to pay and 30 typed for the second method, the first gives 19.2. Max holds
            // it at zero when the second alone is more than enough.
            first.Given = Max(payment.ToPay - second.Given, Money());
        } else if (secondEmpty) {
            first.Given = firstRead;
            second.Given = Max(payment.ToPay - first.Given, Money());
        } else {
            first.Given = firstRead;
            second.Given = *secondRead;
        }
        // Cash goes last: it is the one method that can give back what is over.
        const bool cashFirst = first.Method == PayMethod::Cash;
        // These are references, so the counted amounts land in first and second themselves. Parts
        // copies both afterwards and keeps the order of entry, whichever was counted first.
        PaymentPart& coversFirst = cashFirst ? second : first;
        PaymentPart& coversRest = cashFirst ? first : second;
        // With 49.2 to pay, cash 50 and WeChat 30: WeChat counts 30, cash counts the remaining
        // 19.2, and the change is 30.8.
        coversFirst.Counted = Min(coversFirst.Given, payment.ToPay);
        coversRest.Counted = Min(coversRest.Given, payment.ToPay - coversFirst.Counted);
        payment.Parts = {first, second};
    }

    for (const PaymentPart& part : payment.Parts) {
        payment.Paid += part.Counted;
        if (part.Method == PayMethod::Cash) {
            payment.CashGiven = part.Given;
            // An excess of another method gives no change: a voucher of 60 on 49.2 counts 49.2,
            // and the 60 remains only in its Given.
            payment.Change = part.Given - part.Counted;
        }
    }
    // Not negative, since the parts together count at most ToPay.
    payment.Short = payment.ToPay - payment.Paid;
    return payment;
}

}  // namespace

std::variant<Payment, PaymentProblem> Settle(const PaymentInput& input) {
    return SettleAs(input, true);
}

std::variant<Payment, PaymentProblem> SettleFigures(const PaymentInput& input) {
    return SettleAs(input, false);
}
