// Goods on the bill, against the journal and the state file of a throw-away hall folder:
// the sums of a table's charge and its goods in exact decimals with the payment on the
// grand total; an evening of goods put on a table, one taken off before the checkout, the
// checkout, a counter sale, a void after it and a stock-take, each one journal line with
// the stock following; the refusals that keep nothing; and the stock at start read from
// the snapshot, not from the whole journal (lines read counted at two sizes).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "Books.h"
#include "Goods.h"
#include "JournalCheck.h"
#include "JournalFile.h"
#include "PaymentEvents.h"
#include "StateFile.h"

namespace {

// The calls below get this one fixed moment instead of the clock, so no result depends on when the
// tests run. OpenTable counts its start back from it.
const QDateTime kEvening(QDate(2024, 3, 7), QTime(19, 30, 0));

// "3.5x2,4.55x3": goods lines of made-up items numbered 1, 2, ...
QList<GoodsLine> Lines(const QString& list) {
    QList<GoodsLine> lines;
    // SkipEmptyParts makes an empty text give no lines at all. Without it the split would leave
    // one empty part, and pq[1] below would be out of range. The "no goods" row depends on this.
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pq = part.split(QLatin1Char('x'));
        GoodsLine l;
        // The size is read before the line is appended, so the numbers run 1, 2, 3 in the order of
        // the text.
        l.ItemId = lines.size() + 1;
        l.Name = QStringLiteral("商品%1").arg(l.ItemId);
        l.Category = QStringLiteral("饮料");
        l.Unit = QStringLiteral("瓶");
        // The optional is dereferenced unchecked, so a data row must hold a price that
        // Money::FromText accepts.
        l.Price = *Money::FromText(pq[0]);
        l.Quantity = pq[1].toInt();
        lines << l;
    }
    return lines;
}

// For literals known to be good amounts only: a text that does not parse would dereference an
// empty optional.
Money M(const char* text) { return *Money::FromText(QString::fromLatin1(text)); }

// Carries an event's four fields over to a line without any journal, so that Detail and GoodsOf
// can read a bill in a test that opens no hall folder. The other fields of the line, such as Seq,
// keep their defaults.
JournalLine AsLine(const JournalEvent& event) {
    JournalLine l;
    l.Kind = event.Kind;
    l.Table = event.Table;
    l.AmountFen = event.AmountFen;
    l.Details = event.Details;
    return l;
}

// Only for input that settles: if Settle gives its other alternative, std::get throws and the test
// ends there. The method stays at PaymentInput's default.
Payment Cash(const QString& due, const QString& received) {
    PaymentInput input;
    input.DueText = due;
    input.ReceivedText = received;
    return std::get<Payment>(Settle(input));
}

// A hall folder with its state file, journal and goods, opened as a start opens them.
class Hall {
public:
    // The body follows the order of a start: the state is loaded before the books are given it and
    // opened, and the goods open last, over both. Constructing a second Hall on the same path
    // therefore acts as a restart of the program.
    explicit Hall(const QString& path)
        : folder_(path),
          state_(folder_.StateFilePath()),
          books_(folder_.JournalPath()),
          goods_(folder_, books_, state_) {
        // mkpath succeeds when the folder is already there, as it is after WriteCatalogue and when
        // the hall is opened again.
        QDir(path).mkpath(QStringLiteral("set"));
        state_.Load(kEvening);
        books_.SetStateFile(&state_);
        QString error;
        books_.EnsureFile(&error);
        books_.Open(kEvening);
        books_.SetOperator(QStringLiteral("张三"));
        opened_ = goods_.Open(&error);
    }
    StateFile& State() { return state_; }
    Books& Journal() { return books_; }
    Goods& Shop() { return goods_; }
    bool Opened() const { return opened_; }

    void OpenTable(int n) {
        // Puts the table straight into the state with no journal line, which is why the kinds
        // expected in anEveningOfGoods begin with the deliveries. 1800000 ms is 30 minutes, so the
        // start is 19:00 and agrees with the text beside it.
        state_.AddTable(
            {n, QStringLiteral("19:00:00"), kEvening.toMSecsSinceEpoch() - 1800000, QString(), 0});
    }
    // As the checkout does it: the line made, kept by the one write that takes the table
    // (and its goods), then appended.
    qint64 Checkout(int n, const QString& charge, const QString& received) {
        // Read before Keep below, because the change that removes the table takes its goods along
        // and OnTable then returns nothing.
        const QList<GoodsLine> goods = goods_.OnTable(n);
        PaymentInput input;
        input.DueText = charge;
        input.ReceivedText = received;
        CheckoutFacts facts;
        facts.Table = n;
        facts.Operator = QStringLiteral("张三");
        facts.DueText = charge;
        // OnGrandTotal raises the amount due from the charge alone to charge plus goods before it
        // is settled. With a charge of 30 and goods of 10.5, 50 received is settled against 40.5
        // and gives 9.5 change.
        const Payment payment = std::get<Payment>(Settle(OnGrandTotal(input, goods)));
        const KeptJournalLine line = books_.Prepare(CheckoutEvent(facts, payment, goods), kEvening);
        StateFile::Change change = books_.Keeping(line);
        // The removal joins the Change that already carries the line, so a single Keep records
        // both. Two separate writes could leave a table gone without its checkout, or a checkout
        // kept with the table still open to be billed again.
        change.RemoveTable = n;
        state_.Keep(change);
        books_.Flush();
        // The number is fixed by Prepare, so the caller can later look this checkout up with
        // FindCheckout.
        return line.Seq;
    }
    // Reads the journal through its whole check and gives the lines back only if there was no
    // fault. A faulty or unreadable journal yields an empty list, so a caller that tests for a
    // non-empty list tests the journal as well; the faults themselves go to the test log.
    QList<JournalLine> Lines() {
        QList<JournalLine> lines;
        const JournalCheckResult r = books_.CheckWhole([&](const JournalLine& l) { lines << l; });
        for (const JournalFault& f : r.Faults) qWarning("%s", qPrintable(f.What));
        return r.Faults.isEmpty() && r.Read ? lines : QList<JournalLine>();
    }

private:
    // Members are built in the order declared here, whatever the initialiser list says. The folder
    // must come first because the next two ask it for their paths, and the goods last because they
    // are given the other three.
    ProgramFolder folder_;
    StateFile state_;
    Books books_;
    Goods goods_;
    bool opened_ = false;
};

// Saves three items whose numbers follow from the order of the add calls. The tests name items by
// these numbers, so a new item belongs at the end.
void WriteCatalogue(const QString& hall) {
    GoodsCatalogue c;
    QString error;
    auto add = [&](const char* name, const char* category, const char* price, const char* cost,
                   const char* level) {
        GoodsInput in;
        in.Name = QString::fromUtf8(name);
        in.Category = QString::fromUtf8(category);
        in.Price = QString::fromLatin1(price);
        in.Cost = QString::fromLatin1(cost);
        in.Unit = QStringLiteral("个");
        in.CountsStock = true;
        in.LowLevel = QString::fromLatin1(level);
        // On failure QVERIFY2 marks the test as failed and returns, but only from this lambda: the
        // calls after it still run. The lambda has to return void for the same reason.
        QVERIFY2(c.Add(in, &error) > 0, qPrintable(error));
    };
    add("可乐", "饮料", "3.5", "2", "");     // 1
    add("薯片", "零食", "6", "4.2", "");     // 2
    add("中华", "香烟", "45", "40.5", "5");  // 3
    QDir(hall).mkpath(QStringLiteral("set"));
    QVERIFY2(
        c.Save(hall + QStringLiteral("/set/商品.txt"), hall + QStringLiteral("/set.lock"), &error),
        qPrintable(error));
}

// Each item's stock from the journal, kind by kind, apart from the code that keeps it.
QMap<qint64, qint64> StockByHand(const QList<JournalLine>& lines) {
    // Goods leave the stock when they are put on a table, not at the checkout, so neither a
    // checkout nor its void is counted here. For item 1 of the evening that is 24 delivered, less
    // 2 and 1 put on the table, less 1 at the stock-take: 20.
    QMap<qint64, qint64> stock;
    for (const JournalLine& l : lines) {
        // Read for each line whatever its kind, but used only under the kinds tested below. A
        // counter sale can hold several items, so its goods are read with GoodsLinesOf instead.
        const qint64 id = l.Detail(GoodsDetails::kItemId).toLongLong();
        const qint64 n = l.Detail(GoodsDetails::kQuantity).toLongLong();
        if (l.Kind == JournalKinds::kDelivery) stock[id] += n;
        if (l.Kind == JournalKinds::kGoodsAdded) stock[id] -= n;
        if (l.Kind == JournalKinds::kGoodsRemoved) stock[id] += n;
        // The difference is signed, counted less booked, so it is added: 20 counted against 21
        // booked adds -1.
        if (l.Kind == JournalKinds::kStockTake)
            stock[id] += l.Detail(GoodsDetails::kDifference).toLongLong();
        if (l.Kind == JournalKinds::kCounterSale)
            for (const GoodsLine& g : GoodsLinesOf(l)) stock[g.ItemId] -= g.Quantity;
    }
    return stock;
}

}  // namespace

// The class has no fields, so the slots share nothing and each sets up what it needs. Qt Test runs
// a slot once per row of the _data slot that bears its name.
class TestGoods : public QObject {
    Q_OBJECT
private slots:
    void billSums_data();
    void billSums();
    void anEveningOfGoods();
    void refusalsKeepNothing_data();
    void refusalsKeepNothing();
    void stockAtStartReadsNoWholeJournal();
    void theFullestBillIsOneJournalLine();
};

// Amounts are texts as a person would type or read them, so the rows also check how Money prints:
// 9.50 would not equal 9.5.
void TestGoods::billSums_data() {
    QTest::addColumn<QString>("charge");  // the table's charge as the checkout shows it
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("goodsTotal");
    QTest::addColumn<QString>("grand");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shortBy");
    // 3.5 × 2 = 7, 4.55 × 3 = 13.65 and 12 make 32.65. With the charge of 49.2 that is 81.85, and
    // 100 received leaves 18.15.
    QTest::newRow("several prices with table time") << "49.2"
                                                    << "3.5x2,4.55x3,12x1"
                                                    << "100"
                                                    << "32.65"
                                                    << "81.85"
                                                    << "81.85"
                                                    << "18.15"
                                                    << "0";
    // 0.1 and 0.2 have no exact binary form, and in doubles 0.1 × 3 is already
    // 0.30000000000000004. In fen the goods are 30 + 20 = 50 and the bill is 60.
    QTest::newRow("tenths that binary fractions miss") << "0.1"
                                                       << "0.1x3,0.2x1"
                                                       << "1"
                                                       << "0.5"
                                                       << "0.6"
                                                       << "0.6"
                                                       << "0.4"
                                                       << "0";
    // The bill is 38, so the 30 received are paid in full, nothing is given back and 8 stay short.
    // Settling on the charge alone would report 0 short.
    QTest::newRow("received covers the charge, not the goods") << "30"
                                                               << "8x1"
                                                               << "30"
                                                               << "8"
                                                               << "38"
                                                               << "30"
                                                               << "0"
                                                               << "8";
    QTest::newRow("exact amount") << "30"
                                  << "5x2"
                                  << "40"
                                  << "10"
                                  << "40"
                                  << "40"
                                  << "0"
                                  << "0";
    // A price of 0 is a valid line. It adds nothing to the total, yet it stays on the bill with
    // its quantity of 3 and is read back from the journal line.
    QTest::newRow("free goods count nothing") << "30"
                                              << "0x3"
                                              << "30"
                                              << "0"
                                              << "30"
                                              << "30"
                                              << "0"
                                              << "0";
    // 0.7999992 comes out as 0.8 in whole fen, so the bill is 0.8 + 1 = 1.8 and 2 received gives
    // 0.2 back.
    QTest::newRow("charge shown with float digits") << "0.7999992"
                                                    << "1x1"
                                                    << "2"
                                                    << "1"
                                                    << "1.8"
                                                    << "1.8"
                                                    << "0.2"
                                                    << "0";
    // 999.99 × 9999 = 9998900.01, with the largest quantity a line may have. The empty received
    // field stands for the amount due, so the whole bill counts as paid.
    QTest::newRow("largest line") << "0"
                                  << "999.99x9999"
                                  << ""
                                  << "9998900.01"
                                  << "9998900.01"
                                  << "9998900.01"
                                  << "0"
                                  << "0";
    QTest::newRow("no goods: as before") << "49.2"
                                         << ""
                                         << "50"
                                         << "0"
                                         << "49.2"
                                         << "49.2"
                                         << "0.8"
                                         << "0";
}

void TestGoods::billSums() {
    QFETCH(QString, charge);
    QFETCH(QString, goods);
    QFETCH(QString, received);
    const QList<GoodsLine> lines = Lines(goods);
    // The totals are worked out here directly and again below through OnGrandTotal and Settle.
    // Both ways must agree, as the one is what a bill shows and the other what is charged.
    const BillTotals totals = TotalsOf(charge, lines);
    QFETCH(QString, goodsTotal);
    QFETCH(QString, grand);
    QCOMPARE(totals.Goods.Text(), goodsTotal);
    QCOMPARE(totals.Grand.Text(), grand);

    PaymentInput input;
    input.DueText = charge;
    input.ReceivedText = received;
    const Payment payment = std::get<Payment>(Settle(OnGrandTotal(input, lines)));
    QFETCH(QString, paid);
    QFETCH(QString, change);
    QFETCH(QString, shortBy);
    QCOMPARE(payment.Paid.Text(), paid);
    QCOMPARE(payment.Change.Text(), change);
    QCOMPARE(payment.Short.Text(), shortBy);

    // The 结账 line counts what was paid, and holds the charge, every goods line and both
    // totals, which read back the same.
    CheckoutFacts facts;
    facts.Table = 3;
    facts.DueText = charge;
    const JournalLine line = AsLine(CheckoutEvent(facts, payment, lines));
    // The amount is what came in, not the bill: in the row that is 8 short it is 3000 fen, while
    // the grand total read back is 38.
    QCOMPARE(line.AmountFen, payment.Paid.Fen());
    const BilledGoods billed = GoodsOf(line);
    QCOMPARE(billed.Grand.Text(), grand);
    QCOMPARE(billed.Goods.Text(), goodsTotal);
    QCOMPARE(billed.TableCharge, totals.TableCharge);
    QCOMPARE(billed.Lines, lines);
    if (lines.isEmpty()) {
        // A checkout without goods is the line it always was.
        QCOMPARE(line.Details, CheckoutEvent(facts, payment).Details);
    } else {
        // The totals stand in the details as whole fen, 8185 and 4920 in the first row. Goods are
        // numbered from 1 in the detail names, so 商品1 is lines[0].
        QCOMPARE(line.Detail(QStringLiteral("总计分")), QString::number(totals.Grand.Fen()));
        QCOMPARE(line.Detail(QStringLiteral("台费分")), QString::number(totals.TableCharge.Fen()));
        QCOMPARE(line.Detail(QStringLiteral("商品1数量")), QString::number(lines[0].Quantity));
    }
}

void TestGoods::anEveningOfGoods() {
    QTemporaryDir dir;
    WriteCatalogue(dir.path());
    {
        // The block destroys this Hall before the second one opens on the same folder, so what the
        // second one knows can only come from the files.
        Hall hall(dir.path());
        QVERIFY(hall.Opened());
        Goods& shop = hall.Shop();
        QString error;
        QVERIFY(shop.Deliver(1, 24, M("2"), QStringLiteral("早班进货"), kEvening, &error));
        QVERIFY(shop.Deliver(2, 10, std::nullopt, QString(), kEvening, &error));
        QVERIFY(shop.Deliver(3, 10, M("40.5"), QString(), kEvening, &error));

        hall.OpenTable(3);
        GoodsLine cola, crisps;
        QVERIFY2(shop.PutOnTable(3, 1, 2, kEvening, &error, &cola), qPrintable(error));
        QVERIFY(shop.PutOnTable(3, 2, 1, kEvening, &error, &crisps));
        QVERIFY(shop.PutOnTable(3, 1, 1, kEvening, &error));
        // 24 delivered less 2 and 1 put on the table. Putting the same item on twice makes two
        // lines of it, not one line of 3, as the bill's line count shows later.
        QCOMPARE(shop.Stock(1), qint64(21));
        // Put on by mistake: taken off before the checkout, the stock back.
        QVERIFY(shop.TakeOffTable(3, crisps.AddedSeq, QStringLiteral("点错了"), kEvening, &error));
        // The line was named by the number of the journal line that put it on, since an item
        // number would not tell two lines of one item apart. Its single packet is back: 10 - 1 +
        // 1.
        QCOMPARE(shop.Stock(2), qint64(10));
        // Only the cola is left: 3 × 3.5.
        QCOMPARE(shop.TableTotal(3).Text(), QStringLiteral("10.5"));

        // 30 for the table, 10.5 of goods: 50 received gives 9.5 back.
        const qint64 checkout = hall.Checkout(3, QStringLiteral("30"), QStringLiteral("50"));
        QVERIFY(shop.OnTable(3).isEmpty());
        QVERIFY(hall.State().TableGoods(3).isEmpty());

        // A counter sale: paid at once, in the takings, voidable.
        QList<GoodsLine> sale{*shop.LineFor(3, 1, &error)};
        qint64 saleSeq = 0;
        QVERIFY(shop.CounterSale(sale, Cash(QStringLiteral("45"), QStringLiteral("50")), kEvening,
                                 &error, &saleSeq));
        // In fen, and from the amounts paid rather than the notes handed over: 40.5 for the table
        // and 45 for the sale, although 50 was received each time.
        QCOMPARE(hall.Journal().TakingsFen(), qint64(4050 + 4500));

        // The checkout voided after it: its goods were consumed, the stock stays.
        Books::CheckoutEntry entry;
        QVERIFY(hall.Journal().FindCheckout(checkout, &entry));
        QVERIFY(hall.Journal().Record(VoidEvent(QStringLiteral("管理员"), entry.Line,
                                                QStringLiteral("测试"), true, PayMethod::Cash),
                                      kEvening, &error));
        QCOMPARE(hall.Journal().VoidsFen(), qint64(4050));
        QCOMPARE(shop.Stock(1), qint64(21));
        Books::CheckoutEntry saleEntry;
        QVERIFY(hall.Journal().FindCheckout(saleSeq, &saleEntry));
        QCOMPARE(saleEntry.Line.Kind, JournalKinds::kCounterSale);
        // The list runs from older to newer, so the voided table checkout comes first and the
        // counter sale second. The void itself is not an entry; it only marks the one it cancels.
        const QList<Books::CheckoutEntry> recent = hall.Journal().RecentCheckouts(10);
        QCOMPARE(recent.size(), 2);
        QVERIFY(recent[0].Voided);
        QVERIFY(!recent[1].Voided);

        // The stock-take finds one bottle less than booked.
        QVERIFY(shop.StockTake(1, 20, kEvening, &error));
        QCOMPARE(shop.Stock(1), qint64(20));
        // Only item 3 has a low level, 5, and its stock is still 10 - 1 = 9.
        QVERIFY(shop.LowStock().isEmpty());
        QVERIFY(shop.StockTake(3, 5, kEvening, &error));
        // The count of 5 equals the level, so reaching the level is enough to be listed.
        QCOMPARE(shop.LowStock().size(), 1);
        QCOMPARE(shop.LowStock().first().Name, QStringLiteral("中华"));
        // The warning compares the stock with what is about to be sold: 5 - 6 = -1 gives the text,
        // while selling exactly the 5 left gives an empty one.
        QCOMPARE(shop.ShortStockText(3, 6),
                 QStringLiteral("“中华”库存只有 5个，售出 6个 后库存为 -1个"));
        QCOMPARE(shop.ShortStockText(3, 5), QString());
        // Valued at cost, not at the selling price. Item 2 was delivered without a cost and counts
        // at the catalogue's 4.2, so the sum is 40 + 42 + 202.5.
        QCOMPARE(shop.StockValue().Text(),
                 QStringLiteral("284.5"));  // 20 × 2 + 10 × 4.2 + 5 × 40.5
    }

    // After a restart: the journal checks whole and says the same as the stock.
    Hall again(dir.path());
    const QList<JournalLine> lines = again.Lines();
    QVERIFY(!lines.isEmpty());
    QStringList kinds;
    // Lines that record a program start are left out, so the expected list holds only what the
    // evening itself did.
    for (const JournalLine& l : lines)
        if (l.Kind != JournalKinds::kProgramStart) kinds << l.Kind;
    QCOMPARE(kinds, (QStringList{"入库", "入库", "入库", "加商品", "加商品", "加商品", "撤销商品",
                                 "结账", "零售", "作废", "盘点", "盘点"}));
    const QMap<qint64, qint64> byHand = StockByHand(lines);
    // Compares the stock the program loaded at its start with the one added up from the journal
    // lines, two ways that do not share their code.
    for (qint64 id : {1, 2, 3}) QCOMPARE(again.Shop().Stock(id), byHand.value(id));
    QCOMPARE(byHand.value(1), qint64(24 - 3 - 1));  // delivered, sold, the stock-take's -1
    QCOMPARE(byHand.value(3), qint64(10 - 1 - 4));
    // Not Whole means the stock came from the snapshot in the state file instead of a reading of
    // the entire journal.
    QVERIFY(!again.Shop().StockLoad().Whole);
    // Still 4050 + 4500 after the restart: the void is summed apart in VoidsFen and does not lower
    // the takings.
    QCOMPARE(again.Journal().TakingsFen(), qint64(8550));

    // These positions count in the full list: 0 to 2 are the deliveries, 3 to 5 the goods put on,
    // 6 the removal, 7 the checkout, 8 the sale, 9 the void and 10 the first stock-take. A line
    // added to the evening above shifts them.
    const JournalLine& removal = lines[6];
    QCOMPARE(removal.Detail(GoodsDetails::kReason), QStringLiteral("点错了"));
    QCOMPARE(removal.Table, 3);
    const JournalLine& bill = lines[7];
    QCOMPARE(bill.Kind, JournalKinds::kCheckout);
    QCOMPARE(bill.AmountFen, qint64(4050));
    QCOMPARE(bill.Detail(QStringLiteral("找零分")), QStringLiteral("950"));
    // Three lines were put on and one taken off, so the bill holds the two cola lines.
    QCOMPARE(bill.Detail(QStringLiteral("商品行数")), QStringLiteral("2"));
    const BilledGoods billed = GoodsOf(bill);
    QCOMPARE(billed.Lines.size(), 2);
    QCOMPARE(billed.Lines[0].AddedSeq, lines[3].Seq);  // each names the line that put it on
    QCOMPARE(billed.Grand.Text(), QStringLiteral("40.5"));
    QCOMPARE(lines[10].Detail(GoodsDetails::kBooked), QStringLiteral("21"));
    QCOMPARE(lines[10].Detail(GoodsDetails::kDifference), QStringLiteral("-1"));
}

void TestGoods::refusalsKeepNothing_data() {
    // Picks the case of the switch in refusalsKeepNothing, so a number here and its case there
    // must change together.
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("error");
    QTest::newRow("table not in use") << 0 << QStringLiteral("4号桌没有在使用中，不能加商品");
    QTest::newRow("no such item") << 1 << QStringLiteral("没有编号为 9 的商品");
    QTest::newRow("quantity 0") << 2 << QStringLiteral("数量必须是 1 到 9999 之间的整数");
    QTest::newRow("quantity 10000") << 3 << QStringLiteral("数量必须是 1 到 9999 之间的整数");
    QTest::newRow("removal without reason") << 4 << QStringLiteral("请填写撤销商品的原因");
    QTest::newRow("removal of no line") << 5 << QStringLiteral("3号桌上没有这一行商品");
    QTest::newRow("delivery of none")
        << 6 << QStringLiteral("入库数量必须是 1 到 999999 之间的整数");
    QTest::newRow("negative count") << 7 << QStringLiteral("实点数量必须是 0 到 999999 之间的整数");
    QTest::newRow("payment for another amount")
        << 8 << QStringLiteral("应付金额 3 与商品合计 3.5 不符");
    QTest::newRow("counter sale of nothing") << 9 << QStringLiteral("还没有选择商品");
    QTest::newRow("a bill past the most lines")
        << 10 << QStringLiteral("3号桌已有100行商品，不能再加；请把同一商品合并为一行");
}

void TestGoods::refusalsKeepNothing() {
    QFETCH(int, what);
    QFETCH(QString, error);
    QTemporaryDir dir;
    WriteCatalogue(dir.path());
    Hall hall(dir.path());
    hall.OpenTable(3);
    QString why;
    GoodsLine put;
    QVERIFY(hall.Shop().PutOnTable(3, 1, 1, kEvening, &why, &put));
    // Taken after the table is opened and one item put on, so that what is compared at the end is
    // the effect of the refused call alone.
    qint64 last = hall.Journal().LastSeq();
    QByteArray stateBefore = StateFile::Format(hall.State().State());
    Goods& shop = hall.Shop();
    // Starts as true so that a number without a case in the switch fails at the check for a
    // refusal instead of passing unnoticed.
    bool done = true;
    switch (what) {
        case 0:
            done = shop.PutOnTable(4, 1, 1, kEvening, &why);
            break;
        case 1:
            done = shop.PutOnTable(3, 9, 1, kEvening, &why);
            break;
        case 2:
            done = shop.PutOnTable(3, 1, 0, kEvening, &why);
            break;
        case 3:
            done = shop.PutOnTable(3, 1, 10000, kEvening, &why);
            break;
        case 4:
            // The reason is two blanks, not an empty text: blanks alone do not count as a reason.
            done = shop.TakeOffTable(3, put.AddedSeq, QStringLiteral("  "), kEvening, &why);
            break;
        case 5:
            // One past the only line on the table, so no line there has this number.
            done = shop.TakeOffTable(3, put.AddedSeq + 1, QStringLiteral("错"), kEvening, &why);
            break;
        case 6:
            done = shop.Deliver(1, 0, std::nullopt, QString(), kEvening, &why);
            break;
        case 7:
            done = shop.StockTake(1, -1, kEvening, &why);
            break;
        case 8:
            // The goods come to 3.5 but the payment was settled for 3. The sale has to compare the
            // two itself, as the payment is made before it and knows nothing of the goods.
            done = shop.CounterSale({put}, Cash(QStringLiteral("3"), QStringLiteral("3")), kEvening,
                                    &why);
            break;
        case 10:
            // Starts at 1 because the setup already put one line on, so the loop ends with the
            // table exactly full.
            for (int i = 1; i < TableGoodsEntry::kMaxLines; ++i)
                QVERIFY(shop.PutOnTable(3, 1, 1, kEvening, &why));
            // The puts of the loop were accepted and changed both journal and state, so the point
            // of comparison is taken anew just before the one that must be refused.
            last = hall.Journal().LastSeq();
            stateBefore = StateFile::Format(hall.State().State());
            done = shop.PutOnTable(3, 1, 1, kEvening, &why);
            break;
        case 9:
            done = shop.CounterSale({}, Cash(QStringLiteral("0"), QString()), kEvening, &why);
            break;
    }
    QVERIFY(!done);
    QCOMPARE(why, error);
    QCOMPARE(hall.Journal().LastSeq(), last);
    // Comparing the formatted state catches a change in whatever the state file would hold, not
    // only in the table's goods.
    QCOMPARE(StateFile::Format(hall.State().State()), stateBefore);
    // Nothing was delivered in this hall, so each accepted put takes the stock one further below
    // zero: -1 after the setup, minus the full number of lines in case 10. Too little stock does
    // not refuse a put.
    QCOMPARE(shop.Stock(1), what == 10 ? qint64(-TableGoodsEntry::kMaxLines) : qint64(-1));
    if (what == 10) {
        // The fullest bill's checkout line is one the journal takes.
        hall.Checkout(3, QStringLiteral("30"), QString());
        QVERIFY(!hall.Lines().isEmpty());
    }
}

void TestGoods::stockAtStartReadsNoWholeJournal() {
    // Goods lines early, then an evening of checkouts that grows the journal: the next
    // start reads the same few lines at either size.
    auto start = [](int checkouts, bool dropSnapshot) {
        // Each run has its own folder, builds a journal of the asked size, closes the hall and
        // returns how the next start loaded the stock.
        QTemporaryDir dir;
        WriteCatalogue(dir.path());
        {
            Hall hall(dir.path());
            QString error;
            hall.Shop().Deliver(1, 50, std::nullopt, QString(), kEvening, &error);
            for (int i = 0; i < checkouts; ++i) {
                // Tables 1 to 10 are used in turn. Each is checked out before the next opens, so a
                // number is free again when its turn comes.
                hall.OpenTable(1 + i % 10);
                // Only the first checkout has goods. The later ones grow the journal without
                // touching the stock, which ends at 50 - 2 = 48 at either size.
                if (i == 0) hall.Shop().PutOnTable(1, 1, 2, kEvening, &error);
                hall.Checkout(1 + i % 10, QStringLiteral("30"), QStringLiteral("30"));
            }
            if (dropSnapshot) {
                // The stock snapshot is a note in the state file. Emptying it and saving makes the
                // next start find none.
                hall.State().SetNote(GoodsStock::NoteName(), QByteArray());
                hall.State().Save();
            }
        }
        Hall again(dir.path());
        // On failure QCOMPARE returns without a value, which would not compile in a lambda that
        // returns Loaded. The inner lambda returns void and gives it a place to do so.
        [&] { QCOMPARE(again.Shop().Stock(1), qint64(48)); }();
        return again.Shop().StockLoad();
    };
    const GoodsStock::Loaded small = start(20, false);
    const GoodsStock::Loaded large = start(200, false);
    QVERIFY(!small.Whole);
    QVERIFY(!large.Whole);
    // Ten times the checkouts must cost not one line or byte more. A start that reads the journal
    // from its beginning would differ here.
    QCOMPARE(large.LinesRead, small.LinesRead);
    QCOMPARE(large.BytesRead, small.BytesRead);
    QVERIFY(small.LinesRead <= 2);
    // Without the snapshot the whole journal is read once: the count sees the difference.
    const GoodsStock::Loaded whole = start(200, true);
    QVERIFY(whole.Whole);
    QVERIFY(whole.LinesRead > 200);
}

void TestGoods::theFullestBillIsOneJournalLine() {
    // The most lines, each with the longest texts the catalogue takes (emoji are four bytes
    // in UTF-8, two characters here), large figures (a grand total the payment still reads)
    // and a split payment.
    QList<GoodsLine> lines;
    for (int i = 0; i < TableGoodsEntry::kMaxLines; ++i) {
        GoodsLine l;
        l.ItemId = 1000000 + i;
        l.AddedSeq = 100000000 + i;
        // Twenty placeholder characters are each replaced by the emoji, which takes two QChars, so
        // the name has 40 characters and 80 bytes in UTF-8. The placeholder equals the emoji's
        // first half, but replace does not search what it has just put in.
        l.Name = QString(20, QChar(0xD83C)).replace(QChar(0xD83C), QStringLiteral("🍹"));
        l.Category = QStringLiteral("自制饮品自制饮品自制饮品");
        l.Unit = QStringLiteral("瓶瓶瓶瓶瓶瓶瓶瓶");
        l.Price = M("99999.99");
        // One line is 99999.99 × 999 = 99899990.01, so the sum of the bill in fen goes far beyond
        // 32 bits.
        l.Quantity = 999;
        lines << l;
    }
    PaymentInput input;
    input.DueText = QStringLiteral("123456.78");
    input.Method = PayMethod::Voucher;
    input.ReceivedText = QStringLiteral("100");
    input.VoucherCode = QString(40, QLatin1Char(';'));
    input.SecondMethod = PayMethod::OnAccount;
    input.AccountName = QString(20, QChar(0x738B));
    input.DiscountText = QStringLiteral("0.5");
    input.DiscountReason = QString(40, QChar(0x8001));
    const Payment payment = std::get<Payment>(Settle(OnGrandTotal(input, lines)));
    CheckoutFacts facts;
    facts.Table = 10;
    facts.DueText = input.DueText;
    facts.UnitPrice = QStringLiteral("99.99");
    QTemporaryDir dir;
    Books books(dir.filePath(QStringLiteral("流水.txt")));
    // No state file is attached and nothing is flushed: the line is only prepared, so that its
    // bytes can be measured.
    books.Open(JournalMark(), {}, kEvening);
    const KeptJournalLine line = books.Prepare(CheckoutEvent(facts, payment, lines), kEvening);
    qInfo("the fullest bill's line: %d bytes", int(line.Bytes.size()));
    // Asks for a quarter of the limit to stay free, so details added to the checkout line fail
    // here while the journal would still take the line.
    QVERIFY(line.Bytes.size() < JournalLine::kMaxBytes * 3 / 4);
    JournalLine parsed;
    // The last byte, the line's end, is cut off because Parse is given the line without it.
    QVERIFY(JournalLine::Parse(line.Bytes.chopped(1), &parsed, nullptr, nullptr));
    QCOMPARE(GoodsOf(parsed).Lines, lines);
}

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
