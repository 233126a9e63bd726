/*
 * Builds the journal events for checkouts, counter sales, voids, repayments and cash moves, and
 * reads such lines back. Writers and readers meet only in the detail names: AddMoney writes an
 * amount as text and fen, and MoneyDetail finds it again under the same name. Details of a
 * payment's methods carry the number 1 or 2, which VoidEvent, PaymentSummary and OpenAccounts go
 * through in turn. OpenAccounts and VoidsByCashier keep running sums, so each journal line must be
 * passed to Visit just once.
 */
#include "PaymentEvents.h"

namespace MoneyDetails {
// These texts are the keys by which the details are found again. Changing one would make the
// readers below miss that detail in lines already written.
const QString kOpened = QStringLiteral("开桌");
const QString kMinutes = QStringLiteral("分钟");
const QString kUnitPrice = QStringLiteral("单价");
const QString kDue = QStringLiteral("应付");
const QString kDueShown = QStringLiteral("应付显示");
const QString kRoundOff = QStringLiteral("抹零");
const QString kDiscount = QStringLiteral("优惠");
const QString kDiscountReason = QStringLiteral("优惠原因");
const QString kToPay = QStringLiteral("应收");
const QString kMethod = QStringLiteral("方式");
const QString kAmount = QStringLiteral("金额");
const QString kPlatform = QStringLiteral("平台");
const QString kVoucherCode = QStringLiteral("券号");
const QString kAccountName = QStringLiteral("挂账人");
const QString kCashGiven = QStringLiteral("现金收");
const QString kChange = QStringLiteral("找零");
const QString kShort = QStringLiteral("少收");
const QString kReceived = QStringLiteral("接收");
const QString kFen = QStringLiteral("分");
const QString kReason = QStringLiteral("原因");
const QString kRefunded = QStringLiteral("退款");
const QString kRefundMethod = QStringLiteral("退款方式");
const QString kCheckoutOperator = QStringLiteral("原操作员");
const QString kOnAccount = QStringLiteral("挂账");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
}  // namespace MoneyDetails

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The details of a split number its two methods: 方式1, 金额1, 方式2...
const QStringList kPartNumbers{QStringLiteral("1"), QStringLiteral("2")};

void AddText(JournalDetails* details, const QString& name, const QString& value) {
    details->append({name, value});
}

// An amount and its fen twin: 应付=49.2;应付分=4920.
void AddMoney(JournalDetails* details, const QString& name, Money amount) {
    details->append({name, amount.Text()});
    details->append({name + MoneyDetails::kFen, QString::number(amount.Fen())});
}

Money MoneyDetail(const JournalLine& line, const QString& name) {
    // The fen twin is the exact one; the text is for people.
    bool ok = false;
    const qint64 fen = line.Detail(name + MoneyDetails::kFen).toLongLong(&ok);
    // Without a readable fen twin the text is tried, and if that is not in the strict form of
    // Money::FromText either, the amount counts as zero.
    if (ok) return Money::FromFen(fen);
    return Money::FromText(line.Detail(name)).value_or(Money());
}

// The payment's details, as a checkout and a counter sale give them.
void AddPayment(JournalDetails* d, const CheckoutFacts* facts, const Payment& payment) {
    using namespace MoneyDetails;
    AddMoney(d, kDue, payment.Due);
    // The shown text is kept only when reading it dropped digits: 0.7999992 gives 应付=0.8, 应付分=80
    // and 应付显示=0.7999992, while a plain 0.8 needs no third detail.
    if (facts && Money::Read(facts->DueText).Rounded) AddText(d, kDueShown, facts->DueText);
    AddMoney(d, kRoundOff, payment.RoundOff);
    AddMoney(d, kDiscount, payment.Discount);
    if (!payment.DiscountReason.isEmpty()) AddText(d, kDiscountReason, payment.DiscountReason);
    AddMoney(d, kToPay, payment.ToPay);
    for (int i = 0; i < payment.Parts.size(); ++i) {
        const PaymentPart& part = payment.Parts[i];
        const QString n = QString::number(i + 1);
        AddText(d, kMethod + n, MethodText(part.Method));
        // This is what the method covers, not what was handed over: 50 in cash on 49.2 writes
        // 金额1=49.2, with the 50 under 现金收 and the 0.8 under 找零.
        AddMoney(d, kAmount + n, part.Counted);
        // Platform is set for vouchers only. The code is written even when empty, because it is
        // optional.
        if (part.Platform) {
            AddText(d, kPlatform + n, PlatformText(*part.Platform));
            AddText(d, kVoucherCode + n, part.VoucherCode);
        }
        if (part.Method == PayMethod::OnAccount) AddText(d, kAccountName + n, part.AccountName);
    }
    AddMoney(d, kCashGiven, payment.CashGiven);
    AddMoney(d, kChange, payment.Change);
    AddMoney(d, kShort, payment.Short);
    // What was typed for the first method, unchanged. value(0) yields an empty part if there are
    // no parts, where indexing would be out of bounds.
    AddText(d, kReceived, payment.Parts.value(0).Typed);
}

}  // namespace

JournalEvent CheckoutEvent(const CheckoutFacts& facts, const Payment& payment) {
    using namespace MoneyDetails;
    JournalEvent event;
    event.Kind = JournalKinds::kCheckout;
    event.Operator = facts.Operator;
    event.Table = facts.Table;
    // The line's amount is what the methods cover, so with 50 to pay and 48 covered it is 48, and
    // the missing 2 appears only under 少收.
    event.Amount = payment.Paid.Text();
    event.AmountFen = payment.Paid.Fen();
    JournalDetails& d = event.Details;
    AddText(&d, kOpened,
            facts.Opened.isValid() ? facts.Opened.toString(kDateTimeFormat) : QString());
    AddText(&d, kMinutes, QString::number(facts.Minutes));
    AddText(&d, kUnitPrice, facts.UnitPrice);
    AddPayment(&d, &facts, payment);
    return event;
}

JournalEvent CheckoutEvent(const CheckoutFacts& facts, const Payment& payment,
                           const QList<GoodsLine>& goods) {
    JournalEvent event = CheckoutEvent(facts, payment);
    // The goods details go strictly after those of the payment, so without goods the line is
    // finished here.
    if (goods.isEmpty()) return event;
    const BillTotals totals = TotalsOf(facts.DueText, goods);
    AddMoney(&event.Details, GoodsDetails::kTableCharge, totals.TableCharge);
    AppendGoodsDetails(&event.Details, goods);
    AddMoney(&event.Details, GoodsDetails::kGrandTotal, totals.Grand);
    return event;
}

JournalEvent CounterSaleEvent(const QString& operatorName, const QList<GoodsLine>& lines,
                              const Payment& payment) {
    JournalEvent event;
    event.Kind = JournalKinds::kCounterSale;
    event.Operator = operatorName;
    event.Amount = payment.Paid.Text();
    event.AmountFen = payment.Paid.Fen();
    // The null facts leave out 应付显示; the details of the table's use are not written at all.
    AddPayment(&event.Details, nullptr, payment);
    AppendGoodsDetails(&event.Details, lines);
    AddMoney(&event.Details, GoodsDetails::kGrandTotal, GoodsTotal(lines));
    return event;
}

JournalEvent VoidEvent(const QString& administrator, const JournalLine& checkout,
                       const QString& reason, bool refunded, PayMethod refundMethod) {
    using namespace MoneyDetails;
    JournalEvent event;
    event.Kind = JournalKinds::kVoid;
    event.Operator = administrator;
    event.Table = checkout.Table;
    // The text is made anew from the fen, so the two agree. The amount keeps the checkout's sign;
    // it is the kind of the line that tells readers it was taken back.
    event.Amount = Money::FromFen(checkout.AmountFen).Text();
    event.AmountFen = checkout.AmountFen;
    JournalDetails& d = event.Details;
    AddText(&d, Books::VoidedSeqDetail(), QString::number(checkout.Seq));
    AddText(&d, kReason, reason);
    AddText(&d, kRefunded, refunded ? kYes : kNo);
    if (refunded) AddText(&d, kRefundMethod, MethodText(refundMethod));
    // The event's Operator is the administrator who voids, so the cashier of the checkout is kept
    // here; VoidsByCashier groups by it.
    AddText(&d, kCheckoutOperator, checkout.Operator);
    // Settle refuses the same method twice, so at most one part matches and the names need no
    // number: 挂账人2=王五 with 金额2=30 becomes 挂账人=王五, 挂账=30, 挂账分=3000.
    for (const QString& n : kPartNumbers) {
        if (checkout.Detail(kMethod + n) != MethodText(PayMethod::OnAccount)) continue;
        AddText(&d, kAccountName, checkout.Detail(kAccountName + n));
        AddMoney(&d, kOnAccount, MoneyDetail(checkout, kAmount + n));
    }
    return event;
}

JournalEvent RepaymentEvent(const QString& operatorName, const QString& name, Money amount,
                            PayMethod method) {
    using namespace MoneyDetails;
    JournalEvent event;
    event.Kind = JournalKinds::kRepayment;
    event.Operator = operatorName;
    event.Amount = amount.Text();
    event.AmountFen = amount.Fen();
    // A repayment has one method, so its names carry no number, and its amount stands only in the
    // event's own fields, where OpenAccounts reads it.
    AddText(&event.Details, kAccountName, name);
    AddText(&event.Details, kMethod, MethodText(method));
    return event;
}

JournalEvent CashMoveEvent(const QString& kind, const QString& operatorName, Money amount,
                           const QString& reason) {
    JournalEvent event;
    // The kind is taken as given, and the amount has the same sign for cash in and cash out; the
    // kind alone tells them apart.
    event.Kind = kind;
    event.Operator = operatorName;
    event.Amount = amount.Text();
    event.AmountFen = amount.Fen();
    AddText(&event.Details, MoneyDetails::kReason, reason);
    return event;
}

QString PaymentSummary(const JournalLine& checkout) {
    using namespace MoneyDetails;
    QStringList parts;
    for (const QString& n : kPartNumbers) {
        const QString method = checkout.Detail(kMethod + n);
        // A checkout with one method has no second number.
        if (method.isEmpty()) continue;
        QString part = method;
        const QString platform = checkout.Detail(kPlatform + n);
        const QString account = checkout.Detail(kAccountName + n);
        if (!platform.isEmpty()) part += QStringLiteral("·") + platform;
        if (!account.isEmpty()) part += QStringLiteral("·") + account;
        part += QStringLiteral(" ") + MoneyDetail(checkout, kAmount + n).Text();
        parts.append(part);
    }
    QString out = parts.join(QStringLiteral(" + "));
    QStringList notes;
    // Notes that are zero are left out, and without any the brackets go too. A voucher of 30 and
    // 50 in cash on 49.2 reads "团购券·美团 30 + 现金 19.2（找零 30.8）".
    const Money change = MoneyDetail(checkout, kChange);
    if (!change.IsZero()) notes.append(kChange + QStringLiteral(" ") + change.Text());
    for (const QString& name : {kShort, kRoundOff, kDiscount}) {
        const Money amount = MoneyDetail(checkout, name);
        if (!amount.IsZero()) notes.append(name + QStringLiteral(" ") + amount.Text());
    }
    if (!notes.isEmpty())
        out += QStringLiteral("（") + notes.join(QStringLiteral("，")) + QStringLiteral("）");
    return out;
}

void OpenAccounts::Visit(const JournalLine& line) {
    using namespace MoneyDetails;
    // The first mention of a name creates its account with zero sums. Name is set each time
    // because Owing hands out the accounts without their map keys.
    auto account = [this](const QString& name) -> Account& {
        Account& a = accounts_[name];
        a.Name = name;
        return a;
    };
    if (line.Kind == JournalKinds::kCheckout) {
        for (const QString& n : kPartNumbers) {
            if (line.Detail(kMethod + n) != MethodText(PayMethod::OnAccount)) continue;
            account(line.Detail(kAccountName + n)).Charged += MoneyDetail(line, kAmount + n);
        }
    } else if (line.Kind == JournalKinds::kVoid) {
        const QString name = line.Detail(kAccountName);
        if (!name.isEmpty()) account(name).Charged -= MoneyDetail(line, kOnAccount);
    } else if (line.Kind == JournalKinds::kRepayment) {
        // Repayments are summed apart from charges, so it makes no difference to the balance which
        // of them the journal names first.
        account(line.Detail(kAccountName)).Repaid += Money::FromFen(line.AmountFen);
    }
}

QList<OpenAccounts::Account> OpenAccounts::Owing() const {
    QList<Account> out;
    for (const Account& a : accounts_)
        if (!a.Owed().IsZero()) out.append(a);
    return out;
}

// value() gives an empty account for an unknown name, hence zero, and unlike [] adds nothing to
// the map.
Money OpenAccounts::Owed(const QString& name) const { return accounts_.value(name).Owed(); }

void VoidsByCashier::Visit(const JournalLine& line) {
    if (line.Kind != JournalKinds::kVoid) return;
    // Voided amounts are added up as they stand, so checkouts of 30 and 20 voided for one cashier
    // give a total of 50 and a count of 2.
    totals_[line.Detail(MoneyDetails::kCheckoutOperator)] += Money::FromFen(line.AmountFen);
    ++count_;
}
