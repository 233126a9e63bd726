// What the books count for a checkout: the amount to pay after 抹零 and 优惠, what each
// method covers, the change (cash only) and 少收, from the texts the checkout holds.

#include <QtTest>

#include "Payment.h"

// The method column of both tables holds a PayMethod directly. QTest stores cells as QVariant, so
// addColumn, the stream into a row and QFETCH need the type declared to the meta-type system, or
// the file won't compile.
Q_DECLARE_METATYPE(PayMethod)

namespace {

// Marks "no second method" in the int column "second". It has to differ from the int value of each
// PayMethod, since both test functions turn any other number into a method with PayMethod(second).
constexpr int kNoSecond = -1;

}  // namespace

// Qt Test runs the private slots in the order declared. A slot named like another plus _data fills
// its table first, and the other then runs once per row: figures() for inputs that settle,
// problems() for inputs that Settle refuses. The remaining three build their inputs by hand.
class TstPayment : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void problems_data();
    void problems();
    void voucherAndAccountDetails();
    void plainCash();
    void namesRoundTrip();
};

// Each row streams seven inputs and then seven expected values, in exactly the order of the
// columns added here. QTest checks the type of each cell at run time but not its meaning, so two
// swapped text cells go unnoticed until a figure differs.
void TstPayment::figures_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<PayMethod>("method");
    // An int and not an optional PayMethod, so that one plain cell can hold either a method or the
    // marker for none.
    QTest::addColumn<int>("second");  // a PayMethod, or kNoSecond
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("roundOff");
    QTest::addColumn<QString>("discount");
    // Expected: to pay, first method counted, second counted, cash given, change, paid, short.
    QTest::addColumn<QString>("toPay");
    // The two counted columns follow the fields of the input, not the order in which the methods
    // are counted. In a row with cash first and a voucher second, counted1 is still the cash.
    QTest::addColumn<QString>("counted1");
    QTest::addColumn<QString>("counted2");
    // The cash handed over before change is given back, so it can be larger than what cash counts
    // for. It is 0 when no part is paid in cash.
    QTest::addColumn<QString>("cashGiven");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("shortBy");

    // Kept as PayMethod because these fill the method column. The two constants below are cast to
    // int because they fill the second column, and a cell of the wrong type stops the test.
    const PayMethod cash = PayMethod::Cash;
    const PayMethod wechat = PayMethod::WeChat;
    const int voucher = int(PayMethod::Voucher);
    const int cashSecond = int(PayMethod::Cash);
    // due received method second secondText roundOff discount | toPay c1 c2 cashGiven change paid
    // short
    QTest::newRow("cash with change, 50 for 49.2") << "49.2"
                                                   << "50" << cash << kNoSecond << ""
                                                   << ""
                                                   << ""
                                                   << "49.2"
                                                   << "49.2"
                                                   << "0"
                                                   << "50"
                                                   << "0.8"
                                                   << "49.2"
                                                   << "0";
    // The boundary between change and short: 30 handed over for 30 leaves both at 0.
    QTest::newRow("cash exact") << "30"
                                << "30" << cash << kNoSecond << ""
                                << ""
                                << ""
                                << "30"
                                << "30"
                                << "0"
                                << "30"
                                << "0"
                                << "30"
                                << "0";
    // An empty text means the customer paid exactly what is due, so 30 is counted and also appears
    // as cash given. Only a truly empty text does this; the row with blanks below shows the
    // difference.
    QTest::newRow("cash left empty counts as due") << "30"
                                                   << "" << cash << kNoSecond << ""
                                                   << ""
                                                   << ""
                                                   << "30"
                                                   << "30"
                                                   << "0"
                                                   << "30"
                                                   << "0"
                                                   << "30"
                                                   << "0";
    // Too little cash is not a problem that stops the checkout. The 25 is counted in full and the
    // missing 30 - 25 = 5 goes to the short figure.
    QTest::newRow("cash short by cashier") << "30"
                                           << "25" << cash << kNoSecond << ""
                                           << ""
                                           << ""
                                           << "30"
                                           << "25"
                                           << "0"
                                           << "25"
                                           << "0"
                                           << "25"
                                           << "5";
    // Two blanks are not the same as an empty text: they are an amount of 0, so nothing is counted
    // and all 30 is short. Trimming the text before the test for empty would turn this into a full
    // payment.
    QTest::newRow("blanks read as 0, as the checkout reads them") << "30"
                                                                  << "  " << cash << kNoSecond << ""
                                                                  << ""
                                                                  << ""
                                                                  << "30"
                                                                  << "0"
                                                                  << "0"
                                                                  << "0"
                                                                  << "0"
                                                                  << "0"
                                                                  << "30";
    // Text without a leading number is read as 0 in the received field and is not refused. The
    // round-off and discount fields are stricter, as the problem rows show.
    QTest::newRow("letters read as 0") << "30"
                                       << "abc" << cash << kNoSecond << ""
                                       << ""
                                       << ""
                                       << "30"
                                       << "0"
                                       << "0"
                                       << "0"
                                       << "0"
                                       << "0"
                                       << "30";
    // The leading 50 is used and the rest ignored, so the change is 50 - 30 = 20. Reading the text
    // strictly would lose the amount or refuse the checkout.
    QTest::newRow("number then letters reads the number") << "30"
                                                          << "50元" << cash << kNoSecond << ""
                                                          << ""
                                                          << ""
                                                          << "30"
                                                          << "30"
                                                          << "0"
                                                          << "50"
                                                          << "20"
                                                          << "30"
                                                          << "0";
    // A negative amount is taken as 0. Were -5 used as it stands, the short figure would become 35
    // and cash given would fall below zero.
    QTest::newRow("negative received hands nothing over") << "30"
                                                          << "-5" << cash << kNoSecond << ""
                                                          << ""
                                                          << ""
                                                          << "30"
                                                          << "0"
                                                          << "0"
                                                          << "0"
                                                          << "0"
                                                          << "0"
                                                          << "30";
    // Amounts are held to the fen and a half fen goes up: 0.125 becomes 0.13 for both the due and
    // the received text. Rounding just one of them would leave a stray fen of short or change.
    QTest::newRow("received beyond the fen rounds") << "0.125"
                                                    << "0.125" << cash << kNoSecond << ""
                                                    << ""
                                                    << ""
                                                    << "0.13"
                                                    << "0.13"
                                                    << "0"
                                                    << "0.13"
                                                    << "0"
                                                    << "0.13"
                                                    << "0";
    // A due of 0 with an empty received text settles with one cash part of 0, not with a problem
    // and not without parts.
    QTest::newRow("nothing due") << "0"
                                 << "" << cash << kNoSecond << ""
                                 << ""
                                 << ""
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0";
    // Change comes out of cash only. The 50 typed for 49.2 is cut to 49.2, and the extra 0.8
    // appears neither as change nor in the paid figure.
    QTest::newRow("wechat gives no change") << "49.2"
                                            << "50" << wechat << kNoSecond << ""
                                            << ""
                                            << ""
                                            << "49.2"
                                            << "49.2"
                                            << "0"
                                            << "0"
                                            << "0"
                                            << "49.2"
                                            << "0";
    // The empty text covers the whole due for a non-cash method as well, but cash given stays 0
    // where the cash row has the amount.
    QTest::newRow("wechat left empty") << "49.2"
                                       << "" << wechat << kNoSecond << ""
                                       << ""
                                       << ""
                                       << "49.2"
                                       << "49.2"
                                       << "0"
                                       << "0"
                                       << "0"
                                       << "49.2"
                                       << "0";
    // Short works the same without cash: 49.2 - 40 = 9.2.
    QTest::newRow("wechat short") << "49.2"
                                  << "40" << wechat << kNoSecond << ""
                                  << ""
                                  << ""
                                  << "49.2"
                                  << "40"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "40"
                                  << "9.2";
    // The voucher covers 30, which leaves 49.2 - 30 = 19.2 for the cash. Of the 20 handed over,
    // 19.2 is counted and 0.8 goes back.
    QTest::newRow("voucher then cash with change")
        << "49.2"
        << "30" << PayMethod::Voucher << cashSecond << "20"
        << ""
        << ""
        << "49.2"
        << "30"
        << "19.2"
        << "20"
        << "0.8"
        << "49.2"
        << "0";
    // The same payment as the row above with the fields swapped. The voucher still comes off
    // first, so cash is counted for 19.2 and the change stays 0.8. Counting in field order would
    // take the full 20 in cash, cut the voucher to 29.2 and give no change.
    QTest::newRow("cash first, voucher counted first") << "49.2"
                                                       << "20" << cash << voucher << "30"
                                                       << ""
                                                       << ""
                                                       << "49.2"
                                                       << "19.2"
                                                       << "30"
                                                       << "20"
                                                       << "0.8"
                                                       << "49.2"
                                                       << "0";
    // The voucher is worth more than the due, so it counts for 49.2 and its other 10.8 is not paid
    // out. Nothing is left for the cash, and the whole 10 handed over is change.
    QTest::newRow("voucher over the due, cash all back")
        << "49.2"
        << "60" << PayMethod::Voucher << cashSecond << "10"
        << ""
        << ""
        << "49.2"
        << "49.2"
        << "0"
        << "10"
        << "10"
        << "49.2"
        << "0";
    // In a split, an empty text means what the other method leaves, here 49.2 - 30 = 19.2. For
    // cash that amount is also taken as handed over, so there is no change.
    QTest::newRow("voucher, cash left empty covers the rest")
        << "49.2"
        << "30" << PayMethod::Voucher << cashSecond << ""
        << ""
        << ""
        << "49.2"
        << "30"
        << "19.2"
        << "19.2"
        << "0"
        << "49.2"
        << "0";
    // The empty field can also be the first one. The voucher gets 49.2 - 20 = 29.2, so the typed
    // amount of the other method has to be known before the empty one is filled in.
    QTest::newRow("voucher left empty covers the rest of the cash")
        << "49.2"
        << "" << PayMethod::Voucher << cashSecond << "20"
        << ""
        << ""
        << "49.2"
        << "29.2"
        << "20"
        << "20"
        << "0"
        << "49.2"
        << "0";
    // With both texts empty nothing says how to divide the due. The first method takes all 49.2,
    // and the cash counts for 0 with 0 handed over.
    QTest::newRow("split both empty: first covers all")
        << "49.2"
        << "" << PayMethod::Voucher << cashSecond << ""
        << ""
        << ""
        << "49.2"
        << "49.2"
        << "0"
        << "0"
        << "0"
        << "49.2"
        << "0";
    // Both amounts count in full and add up to 40, so 9.2 is short. Short is worked out from the
    // sum of the parts, not for each part.
    QTest::newRow("split short") << "49.2"
                                 << "30" << PayMethod::Voucher << cashSecond << "10"
                                 << ""
                                 << ""
                                 << "49.2"
                                 << "30"
                                 << "10"
                                 << "10"
                                 << "0"
                                 << "40"
                                 << "9.2";
    // With neither a voucher nor cash, the first field goes first. It takes its 30, and the second
    // is cut from 30 to the remaining 20 without any change.
    QTest::newRow("two non-cash in field order") << "50"
                                                 << "30" << wechat << int(PayMethod::Alipay) << "30"
                                                 << ""
                                                 << ""
                                                 << "50"
                                                 << "30"
                                                 << "20"
                                                 << "0"
                                                 << "0"
                                                 << "50"
                                                 << "0";
    // The 0.2 taken off lowers the amount to pay to 49, which the 49 in cash covers. It must not
    // show up as short, because it was granted and the customer does not owe it.
    QTest::newRow("round-off apart from short") << "49.2"
                                                << "49" << cash << kNoSecond << ""
                                                << "0.2"
                                                << ""
                                                << "49"
                                                << "49"
                                                << "0"
                                                << "49"
                                                << "0"
                                                << "49"
                                                << "0";
    // Change is worked out from the amount after round-off: 50 - 49 = 1. Against the original due
    // it would be 0.8, and the 0.2 granted would be lost to the customer.
    QTest::newRow("round-off, change from what is left") << "49.2"
                                                         << "50" << cash << kNoSecond << ""
                                                         << "0.2"
                                                         << ""
                                                         << "49"
                                                         << "49"
                                                         << "0"
                                                         << "50"
                                                         << "1"
                                                         << "49"
                                                         << "0";
    // Both reductions come off before anything is counted: 100 - 10 - 0.5 = 89.5. With 80 in cash,
    // 9.5 is short, and 80 + 9.5 + 0.5 + 10 gives back the due of 100.
    QTest::newRow("discount and round-off and short") << "100"
                                                      << "80" << cash << kNoSecond << ""
                                                      << "0.5"
                                                      << "10"
                                                      << "89.5"
                                                      << "80"
                                                      << "0"
                                                      << "80"
                                                      << "0"
                                                      << "80"
                                                      << "9.5";
    // A discount may equal the due. The amount to pay is then 0, and the empty received text
    // counts as 0, not as 30.
    QTest::newRow("discount of the whole due") << "30"
                                               << "" << cash << kNoSecond << ""
                                               << ""
                                               << "30"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0";
    // The due text can carry more digits than the fen. It is rounded to 0.33 before the change is
    // taken, so 1 gives back 0.67 and no digits beyond the fen remain.
    QTest::newRow("float digits of a shown amount due") << "0.3333333"
                                                        << "1" << cash << kNoSecond << ""
                                                        << ""
                                                        << ""
                                                        << "0.33"
                                                        << "0.33"
                                                        << "0"
                                                        << "1"
                                                        << "0.67"
                                                        << "0.33"
                                                        << "0";
}

// Settles one row and compares each figure as text, then checks rules that must hold for any row.
// A new row gets those checks for free, even where its expected texts agree with a wrong sum.
void TstPayment::figures() {
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(PayMethod, method);
    QFETCH(int, second);
    QFETCH(QString, secondText);
    QFETCH(QString, roundOff);
    QFETCH(QString, discount);
    QFETCH(QString, toPay);
    QFETCH(QString, counted1);
    QFETCH(QString, counted2);
    QFETCH(QString, cashGiven);
    QFETCH(QString, change);
    QFETCH(QString, paid);
    QFETCH(QString, shortBy);

    PaymentInput input;
    input.DueText = due;
    input.ReceivedText = received;
    input.Method = method;
    // Left unset for the marker, since an empty SecondMethod is what makes a payment unsplit.
    if (second != kNoSecond) input.SecondMethod = PayMethod(second);
    input.SecondText = secondText;
    input.RoundOffText = roundOff;
    input.DiscountText = discount;
    // Set for each row because Settle refuses a discount without a reason. Rows without a discount
    // settle with it too.
    input.DiscountReason = QStringLiteral("老顾客");
    input.AccountName = QStringLiteral("王五");

    const auto settled = Settle(input);
    // A refused input ends the row here with its own text as the message. Without this the
    // std::get below would throw and the reason would not be shown.
    if (const auto* problem = std::get_if<PaymentProblem>(&settled))
        QFAIL(qPrintable(problem->Text));
    const Payment& payment = std::get<Payment>(settled);
    // The texts carry no trailing zeros, so an expected value has to be written "0.8" and not
    // "0.80".
    QCOMPARE(payment.ToPay.Text(), toPay);
    // Has to pass before the parts are indexed, as a failed QCOMPARE leaves the function.
    QCOMPARE(payment.Parts.size(), second == kNoSecond ? 1 : 2);
    QCOMPARE(payment.Parts[0].Method, method);
    // The part keeps the text as it was typed, next to the amount counted from it. For "50元" it
    // stays "50元" while 30 is counted, and for an empty text it stays empty.
    QCOMPARE(payment.Parts[0].Typed, received);
    QCOMPARE(payment.Parts[0].Counted.Text(), counted1);
    // An unsplit payment has no second part to index, so the row's counted2 is compared with a
    // fixed "0". Rows without a second method must therefore hold "0" there.
    QCOMPARE(payment.IsSplit() ? payment.Parts[1].Counted.Text() : QStringLiteral("0"), counted2);
    QCOMPARE(payment.CashGiven.Text(), cashGiven);
    QCOMPARE(payment.Change.Text(), change);
    QCOMPARE(payment.Paid.Text(), paid);
    QCOMPARE(payment.Short.Text(), shortBy);
    // The figures always add up: what is due is covered, granted off or short.
    QCOMPARE(payment.Paid + payment.Short + payment.RoundOff + payment.Discount, payment.Due);
    // What stays in the till is what the books count as cash: 50 - 0.8 = 49.2 in the first row, 10
    // - 10 = 0 where a voucher covers everything, and 0 - 0 = 0 without cash.
    QCOMPARE(payment.CashGiven - payment.Change, payment.CountedBy(PayMethod::Cash));
    // The sum above would still hold with a negative short balancing a paid amount that is too
    // high, so the signs are checked on their own.
    QVERIFY(!payment.Short.IsNegative());
    QVERIFY(!payment.Change.IsNegative());
}

// Each row breaks one rule and gives the other fields values that pass, so that the text found
// belongs to the rule under test. The last column is a fragment of the message that names the
// field at fault.
void TstPayment::problems_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<PayMethod>("method");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("roundOff");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("problem");  // part of the text shown
    const PayMethod cash = PayMethod::Cash;
    const PayMethod account = PayMethod::OnAccount;
    QTest::newRow("on account without a name") << "30"
                                               << "" << account << kNoSecond << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "挂账人";
    // A name made of blanks is as good as none, so it is not enough to test the text for empty.
    QTest::newRow("on account, name of blanks") << "30"
                                                << "" << account << kNoSecond << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "   "
                                                << "挂账人";
    // The name is asked for whichever field holds the method, here with 10 in cash first and the
    // rest on account.
    QTest::newRow("on account as second method without a name")
        << "30"
        << "10" << cash << int(account) << ""
        << ""
        << ""
        << ""
        << ""
        << "挂账人";
    // The reason is a single blank and is refused like an empty one.
    QTest::newRow("discount without a reason") << "30"
                                               << "" << cash << kNoSecond << ""
                                               << ""
                                               << "5"
                                               << " "
                                               << ""
                                               << "优惠原因";
    // Each reduction alone is below the due, but 20 + 10.01 = 30.01 passes 30 by one fen. The
    // limit is on their sum. The reason is filled in so that a missing one cannot be the cause.
    QTest::newRow("reductions over the due") << "30"
                                             << "" << cash << kNoSecond << ""
                                             << "20"
                                             << "10.01"
                                             << "x"
                                             << ""
                                             << "不能超过";
    // The same "abc" is read as 0 in the received field. Here it is refused, so that a typing slip
    // does not silently drop the reduction.
    QTest::newRow("round-off not a number") << "30"
                                            << "" << cash << kNoSecond << ""
                                            << "abc"
                                            << ""
                                            << ""
                                            << ""
                                            << "抹零";
    QTest::newRow("negative round-off") << "30"
                                        << "" << cash << kNoSecond << ""
                                        << "-1"
                                        << ""
                                        << ""
                                        << ""
                                        << "抹零";
    // Stricter than the received field, where "50元" is read as 50: here a number followed by other
    // characters is refused.
    QTest::newRow("discount not a number") << "30"
                                           << "" << cash << kNoSecond << ""
                                           << ""
                                           << "5元"
                                           << "x"
                                           << ""
                                           << "优惠金额";
    // The amounts 10 and 20 would add up to the due of 30, so only the repeated method can be the
    // reason for refusing.
    QTest::newRow("same method twice") << "30"
                                       << "10" << cash << int(cash) << "20"
                                       << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "不能相同";
    // The second amount is read strictly as well; just the first field accepts text that is no
    // number.
    QTest::newRow("second amount not a number") << "30"
                                                << "10" << PayMethod::Voucher << int(cash) << "二十"
                                                << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "第二种";
    // Exactly ten billion is already too much, so the limit itself is outside the accepted range.
    QTest::newRow("received beyond ten billion") << "30"
                                                 << "10000000000" << cash << kNoSecond << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "接收金额";
    // A due below zero is not treated as nothing to pay. The message points to the unit price,
    // where the wrong value is to be corrected.
    QTest::newRow("negative due from a wrong price") << "-6"
                                                     << "" << cash << kNoSecond << ""
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "单价";
}

// Runs each refused input through both Settle and SettleFigures, since the two differ on purpose:
// the second still gives figures while a name or a reason is missing.
void TstPayment::problems() {
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(PayMethod, method);
    QFETCH(int, second);
    QFETCH(QString, secondText);
    QFETCH(QString, roundOff);
    QFETCH(QString, discount);
    QFETCH(QString, reason);
    QFETCH(QString, account);
    QFETCH(QString, problem);
    PaymentInput input;
    input.DueText = due;
    input.ReceivedText = received;
    input.Method = method;
    if (second != kNoSecond) input.SecondMethod = PayMethod(second);
    input.SecondText = secondText;
    input.RoundOffText = roundOff;
    input.DiscountText = discount;
    input.DiscountReason = reason;
    input.AccountName = account;
    const auto settled = Settle(input);
    // Guards the std::get further down, which would throw if the input had settled.
    QVERIFY(std::holds_alternative<PaymentProblem>(settled));
    // What only a finish asks for does not stop the figures.
    const bool onlyAtFinish = problem == "挂账人" || problem == "优惠原因";
    // Works in both directions: rows with these two texts must still give figures, and the others
    // must be refused here too. A new row for something asked only at the finish needs its text in
    // the condition above.
    QCOMPARE(std::holds_alternative<Payment>(SettleFigures(input)), onlyAtFinish);
    // Looks for the fragment only, so the wording around it may change as long as the message
    // still names the field. The full text is printed on failure.
    QVERIFY2(std::get<PaymentProblem>(settled).Text.contains(problem),
             qPrintable(std::get<PaymentProblem>(settled).Text));
}

// Details belong to the part whose method uses them: platform and code to the voucher, the name to
// the account. The voucher takes 50 of the 60, and the second text is left unset, so the account
// gets the remaining 10.
void TstPayment::voucherAndAccountDetails() {
    PaymentInput input;
    input.DueText = QStringLiteral("60");
    input.ReceivedText = QStringLiteral("50");
    input.Method = PayMethod::Voucher;
    input.Platform = VoucherPlatform::Douyin;
    input.VoucherCode = QStringLiteral(" 8812 3456 ");
    input.SecondMethod = PayMethod::OnAccount;
    input.AccountName = QStringLiteral(" 王五 ");
    input.DiscountReason = QStringLiteral("no discount, so not kept");
    const Payment payment = std::get<Payment>(Settle(input));
    QCOMPARE(payment.Parts[0].Platform, std::optional(VoucherPlatform::Douyin));
    // Blanks at the ends are trimmed while the one inside the code stays.
    QCOMPARE(payment.Parts[0].VoucherCode, QStringLiteral("8812 3456"));
    QVERIFY(payment.Parts[0].AccountName.isEmpty());
    QCOMPARE(payment.Parts[1].AccountName, QStringLiteral("王五"));
    QCOMPARE(payment.Parts[1].Platform, std::nullopt);
    QCOMPARE(payment.Parts[1].Counted.Text(), QStringLiteral("10"));
    QCOMPARE(payment.CountedBy(PayMethod::OnAccount).Text(), QStringLiteral("10"));
    // A reason is kept only together with a discount, so a leftover text in the field does not
    // reach the books.
    QVERIFY(payment.DiscountReason.isEmpty());
    QVERIFY(payment.CashGiven.IsZero());
}

// Plain cash means one method, cash, with no reductions. The received text plays no part, so the
// default input and one with 50 typed both pass.
void TstPayment::plainCash() {
    PaymentInput input;
    QVERIFY(IsPlainCash(input));
    input.ReceivedText = QStringLiteral("50");
    QVERIFY(IsPlainCash(input));
    input.Method = PayMethod::Alipay;
    QVERIFY(!IsPlainCash(input));
    // Starts again from the defaults, so that each refusal below comes from the one field set
    // after it and not from an earlier change.
    input = PaymentInput();
    input.SecondMethod = PayMethod::WeChat;
    QVERIFY(!IsPlainCash(input));
    input = PaymentInput();
    input.RoundOffText = QStringLiteral("0.2");
    QVERIFY(!IsPlainCash(input));
    input = PaymentInput();
    input.DiscountText = QStringLiteral("5");
    QVERIFY(!IsPlainCash(input));
}

// The texts have to convert both ways without loss, because a checkout's journal line names its
// method by this text. The lists also fix the order in which the methods and platforms are
// offered.
void TstPayment::namesRoundTrip() {
    const QStringList methods{"现金", "微信", "支付宝", "团购券", "会员卡", "挂账", "其他"};
    // Compared before the loop so that no index runs past the shorter list, and so that a method
    // added without its text here fails the test.
    QCOMPARE(AllMethods().size(), methods.size());
    for (int i = 0; i < methods.size(); ++i) {
        QCOMPARE(MethodText(AllMethods()[i]), methods[i]);
        QCOMPARE(MethodFromText(methods[i]), std::optional(AllMethods()[i]));
    }
    QCOMPARE(AllMethods().first(), PayMethod::Cash);  // the default comes first
    // The last text also ends the list of methods, so a text alone does not tell which kind it is;
    // each kind has its own lookup.
    const QStringList platforms{"美团", "抖音", "大众点评", "其他"};
    QCOMPARE(AllPlatforms().size(), platforms.size());
    for (int i = 0; i < platforms.size(); ++i) {
        QCOMPARE(PlatformText(AllPlatforms()[i]), platforms[i]);
        QCOMPARE(PlatformFromText(platforms[i]), std::optional(AllPlatforms()[i]));
    }
    // The lookup is exact and does not trim: one blank at the end gives no method instead of a
    // near match.
    QCOMPARE(MethodFromText(QStringLiteral("现金 ")), std::nullopt);
}

// Supplies main() with a core application, so the test runs without a display. The .moc below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstPayment)
#include "tst_payment.moc"
