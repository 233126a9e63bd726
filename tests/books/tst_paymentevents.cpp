// The money lines in the journal and what is read back from them: each checkout line holds
// the payment's figures in text and fen, a void takes back what its checkout counted and
// its 挂账, the accounts owing and the voids by cashier come out of one pass.

#include <QTemporaryDir>
#include <QtTest>

#include "Books.h"
#include "PaymentEvents.h"

namespace {

// Settles an input that is expected to pass; a refused one makes std::get throw. Platform and code
// are set for each call but matter only when a voucher is used. The code contains a semicolon and
// a tab, so the voucher summary also proves that such characters do not upset the other details.
Payment Settled(const QString& due, const QString& received, PayMethod method,
                std::optional<PayMethod> second = {}, const QString& secondText = {},
                const QString& account = {}) {
    PaymentInput input;
    input.DueText = due;
    input.ReceivedText = received;
    input.Method = method;
    input.SecondMethod = second;
    input.SecondText = secondText;
    input.AccountName = account;
    input.Platform = VoucherPlatform::Meituan;
    input.VoucherCode = QStringLiteral("A1;2\t3");
    return std::get<Payment>(Settle(input));
}

// Minutes and unit price are fixed and the due is not worked out from them. Callers pass the same
// due text here and to Settled(), as the event takes the shown text from the facts and the figures
// from the payment.
CheckoutFacts Facts(int table, const QString& cashier, const QString& due) {
    CheckoutFacts facts;
    facts.Operator = cashier;
    facts.Table = table;
    facts.Opened = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 12));
    facts.Minutes = 162;
    facts.UnitPrice = QStringLiteral("10");
    facts.DueText = due;
    return facts;
}

}  // namespace

// The slots go from the single event, to events written to a journal and read back, to the wording
// of the summary. Only the second one touches the disk.
class TstPaymentEvents : public QObject {
    Q_OBJECT
private slots:
    void checkoutLineHoldsThePayment();
    void readBackFromTheJournal();
    void summaries_data();
    void summaries();
};

void TstPaymentEvents::checkoutLineHoldsThePayment() {
    const Payment payment = Settled("49.2", "50", PayMethod::Cash);
    const JournalEvent event = CheckoutEvent(Facts(3, "张三", "49.2"), payment);
    QCOMPARE(event.Kind, JournalKinds::kCheckout);
    QCOMPARE(event.Table, 3);
    QCOMPARE(event.Operator, QStringLiteral("张三"));
    QCOMPARE(event.Amount, QStringLiteral("49.2"));
    QCOMPARE(event.AmountFen, qint64(4920));
    // Filled by hand with just the details, so that the lookup by key can be checked without
    // writing a journal.
    JournalLine line;
    line.Details = event.Details;
    QCOMPARE(line.Detail("开桌"), QStringLiteral("2024-03-07 14:05:12"));
    QCOMPARE(line.Detail("分钟"), QStringLiteral("162"));
    QCOMPARE(line.Detail("单价"), QStringLiteral("10"));
    QCOMPARE(line.Detail("应付"), QStringLiteral("49.2"));
    QCOMPARE(line.Detail("应付分"), QStringLiteral("4920"));
    QCOMPARE(line.Detail("方式1"), QStringLiteral("现金"));
    QCOMPARE(line.Detail("金额1分"), QStringLiteral("4920"));
    QCOMPARE(line.Detail("现金收"), QStringLiteral("50"));
    // The change label showed 0.7999992; the books record 0.8.
    QCOMPARE(line.Detail("找零"), QStringLiteral("0.8"));
    QCOMPARE(line.Detail("找零分"), QStringLiteral("80"));
    QCOMPARE(line.Detail("少收分"), QStringLiteral("0"));
    QCOMPARE(line.Detail("接收"), QStringLiteral("50"));
    // Both keys are for special cases: the shown text when it differs from the rounded due, and
    // the second method of a split. An unsplit payment of 49.2 has neither, and the lookup gives
    // an empty text.
    QVERIFY(line.Detail("应付显示").isEmpty());
    QVERIFY(line.Detail("方式2").isEmpty());

    // A shown amount due beyond the fen keeps the shown text beside the books' fen.
    const JournalEvent rounded =
        CheckoutEvent(Facts(1, "张三", "1.665"), Settled("1.665", "", PayMethod::WeChat));
    // Replaces the details of the first checkout, so nothing from it can answer the lookups below.
    line.Details = rounded.Details;
    QCOMPARE(line.Detail("应付"), QStringLiteral("1.67"));
    QCOMPARE(line.Detail("应付显示"), QStringLiteral("1.665"));
}

void TstPaymentEvents::readBackFromTheJournal() {
    // Declared before the books and so destroyed after them: the directory outlives the object
    // that writes into it.
    QTemporaryDir dir;
    Books books(dir.filePath("账本/流水.txt"));
    const QDateTime when(QDate(2024, 3, 7), QTime(16, 47, 30));
    QVERIFY(books.Open(JournalMark(), {}, when).Ok);

    // Two 挂账 checkouts of 王五 (one split with cash), one of 李四; a void of one; a repayment.
    QVERIFY(books.Record(CheckoutEvent(Facts(1, "张三", "30"),
                                       Settled("30", "", PayMethod::OnAccount, {}, {}, "王五")),
                         when));
    // Has to be read after the first checkout and before the next is recorded, because it predicts
    // the number that the split will get.
    const qint64 split = books.LastSeq() + 1;
    QVERIFY(books.Record(
        CheckoutEvent(Facts(2, "李四", "50"),
                      Settled("50", "20", PayMethod::Cash, PayMethod::OnAccount, "", "王五")),
        when));
    QVERIFY(books.Record(CheckoutEvent(Facts(3, "李四", "12"),
                                       Settled("12", "", PayMethod::OnAccount, {}, {}, "李四")),
                         when));
    QVERIFY(books.Record(
        CheckoutEvent(Facts(4, "张三", "49.2"), Settled("49.2", "50", PayMethod::Cash)), when));
    Books::CheckoutEntry entry;
    QVERIFY(books.FindCheckout(split, &entry));
    QVERIFY(!entry.Voided);
    // The void is built from the line found above, so the lookup must come first. The operator
    // here differs from the cashier of the checkout, which the totals by cashier depend on.
    QVERIFY(books.Record(VoidEvent("管理员", entry.Line, "顾客投诉", true, PayMethod::Cash), when));
    // Looked up again because the entry filled before the void cannot show it.
    QVERIFY(books.FindCheckout(split, &entry));
    QVERIFY(entry.Voided);
    QVERIFY(books.Record(RepaymentEvent("张三", "王五", *Money::FromText("10"), PayMethod::WeChat),
                         when));
    QVERIFY(books.Record(
        CashMoveEvent(JournalKinds::kCashOut, "张三", *Money::FromText("5.5"), "买粉笔"), when));

    OpenAccounts accounts;
    VoidsByCashier voids;
    QStringList summaries;
    books.CheckWhole([&](const JournalLine& line) {
        accounts.Visit(line);
        voids.Visit(line);
        if (line.Kind == JournalKinds::kCheckout) summaries.append(PaymentSummary(line));
        // A failing QCOMPARE in here returns from the lambda only. The pass goes on and the
        // failure is still recorded.
        if (line.Kind == JournalKinds::kCashOut) {
            QCOMPARE(line.AmountFen, qint64(550));
            QCOMPARE(line.Detail("原因"), QStringLiteral("买粉笔"));
        }
    });
    // 王五: 30 + 30 (the split's rest), the split voided, 10 repaid: owes 20. 李四 owes 12.
    QCOMPARE(accounts.Owed("王五").Text(), QStringLiteral("20"));
    // This name is also the cashier of the voided split, whose debt was another person's. Mixing
    // up cashier and account would change the 12.
    QCOMPARE(accounts.Owed("李四").Text(), QStringLiteral("12"));
    QCOMPARE(accounts.Owing().size(), 2);
    // The void counts for the cashier whose checkout it was, not the administrator.
    QCOMPARE(voids.Count(), 1);
    // The whole checkout of 50 counts as voided, not just the 30 that was on account.
    QCOMPARE(voids.Totals().value("李四").Text(), QStringLiteral("50"));
    QVERIFY(!voids.Totals().contains("管理员"));
    QCOMPARE(books.VoidsFen(), qint64(5000));
    // The voided 5000 stays in the takings and is reported apart as voids. The repayment of 10 and
    // the 5.5 taken from the till are not in the sum.
    QCOMPARE(books.TakingsFen(), qint64(3000 + 5000 + 1200 + 4920));
    // Index 1 is the split, the second checkout recorded; its summary is unchanged by the void.
    // value() gives an empty text if the list is too short, so the comparison fails without
    // reading past the end.
    QCOMPARE(summaries.value(1), QStringLiteral("现金 20 + 挂账·王五 30"));
}

void TstPaymentEvents::summaries_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    // Methods are plain ints in this table, with -1 for no second method, so the enum needs no
    // meta-type declaration here.
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("summary");
    QTest::newRow("cash with change") << "49.2"
                                      << "50" << int(PayMethod::Cash) << -1 << ""
                                      << "现金 49.2（找零 0.8）";
    QTest::newRow("wechat") << "30"
                            << "" << int(PayMethod::WeChat) << -1 << ""
                            << "微信 30";
    // Shows the counted 19.2 for the cash, not the 20 handed over; the 0.8 follows in brackets.
    QTest::newRow("voucher and cash")
        << "49.2"
        << "30" << int(PayMethod::Voucher) << int(PayMethod::Cash) << "20"
        << "团购券·美团 30 + 现金 19.2（找零 0.8）";
    QTest::newRow("short") << "30"
                           << "25" << int(PayMethod::Cash) << -1 << ""
                           << "现金 25（少收 5）";
}

// Goes through CheckoutEvent and hands over only the details, so the summary must be built from
// what the journal keeps and not from the Payment.
void TstPaymentEvents::summaries() {
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(int, method);
    QFETCH(int, second);
    QFETCH(QString, secondText);
    QFETCH(QString, summary);
    std::optional<PayMethod> secondMethod;
    if (second >= 0) secondMethod = PayMethod(second);
    JournalLine line;
    line.Details = CheckoutEvent(Facts(1, "张三", due), Settled(due, received, PayMethod(method),
                                                                secondMethod, secondText))
                       .Details;
    QCOMPARE(PaymentSummary(line), summary);
}

QTEST_GUILESS_MAIN(TstPaymentEvents)
#include "tst_paymentevents.moc"
