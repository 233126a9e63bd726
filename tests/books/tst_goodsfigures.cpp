// Goods in the figures of a shift and a day, against hand-worked evenings: table time and
// goods apart and together, a counter sale in the takings and (paid in cash) in the
// expected cash, 少收 on the grand total, voids after a checkout or a counter sale, goods
// taken off a table before its checkout, goods by item, and the goods of tables ended or
// discarded.

#include <QTemporaryDir>
#include <QtTest>

#include "GoodsEvening.h"
#include "ShiftClose.h"

namespace {

QString Yuan(qint64 fen) { return Money::FromFen(fen).Text(); }

BooksTally TallyOf(const GoodsEvening& e) {
    BooksTally t;
    for (const JournalLine& l : e.Lines()) t.Visit(l);
    return t;
}

}  // namespace

class TestGoodsFigures : public QObject {
    Q_OBJECT
private slots:
    void Sums_data();
    void Sums();
    void GoodsByItemTakeVoidsOut();
    void RemovedAndUnpaidGoodsAreListed();
    void ShiftsCountGoodsApart();
};

void TestGoodsFigures::Sums_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("takings");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("expectedCash");
    QTest::addColumn<QString>("voids");
    QTest::addColumn<int>("counterSales");

    // 可乐 3.5, 花生 6, 中华 45, 矿泉水 1.99, 乐事薯片 7.3.
    // 49.2 + 2 × 3.5 + 6 + 3 × 1.99 = 68.17; paid 100, change 31.83: 68.17 in the drawer.
    QTest::newRow("goods with table time, cash with change")
        << QStringList{"19:10 table 1 49.2 100 : 1*2 2*1 4*3"} << "68.17"
        << "49.2"
        << "18.97"
        << "68.17"
        << "0" << 0;
    QTest::newRow("several prices and quantities by wechat")
        << QStringList{"20:00 table 2 30 - 微信 : 3*2 5*3"} << "141.9"
        << "30"
        << "111.9"
        << "0"
        << "0" << 0;
    // Paid 20 for 10.5, change 9.5: the drawer gains 10.5.
    QTest::newRow("counter sale in cash is expected cash")
        << QStringList{"20:30 counter 20 : 1*3"} << "10.5"
        << "0"
        << "10.5"
        << "10.5"
        << "0" << 1;
    QTest::newRow("counter sale by alipay is no cash")
        << QStringList{"20:30 counter - 支付宝 : 1*3"} << "10.5"
        << "0"
        << "10.5"
        << "0"
        << "0" << 1;
    // 30 + 5.97 = 35.97, 35 received: 0.97 short of the grand total.
    QTest::newRow("少收 on the grand total") << QStringList{"21:00 table 3 30 35 : 4*3"} << "35"
                                             << "30"
                                             << "5.97"
                                             << "35"
                                             << "0" << 0;
    QTest::newRow("void after checkout, refunded in cash")
        << QStringList{"19:10 table 1 49.2 100 : 1*2", "19:30 voidsale 1 yes 现金"} << "56.2"
        << "49.2"
        << "7"
        << "0"
        << "56.2" << 0;
    QTest::newRow("void of a counter sale")
        << QStringList{"20:30 counter 20 : 1*3", "20:40 voidsale 1 yes 现金"} << "10.5"
        << "0"
        << "10.5"
        << "0"
        << "10.5" << 1;
    QTest::newRow("removal before checkout moves no money")
        << QStringList{"19:00 remove 1 1*1 点错", "19:10 table 1 49.2 - : 1*1"} << "52.7"
        << "49.2"
        << "3.5"
        << "52.7"
        << "0" << 0;
    QTest::newRow("checkout without goods: all is table time")
        << QStringList{"19:10 pay 1 60 100"} << "60"
        << "60"
        << "0"
        << "60"
        << "0" << 0;
    // 200 + 68.17 + 10.5 + 35 − 15 − 68.17 = 230.5 in the drawer; 141.9 by wechat.
    QTest::newRow("the whole evening") << QStringList{"18:06 float 200",
                                                      "19:10 table 1 49.2 100 : 1*2 2*1 4*3",
                                                      "20:00 table 2 30 - 微信 : 3*2 5*3",
                                                      "20:30 counter 20 : 1*3",
                                                      "20:50 out 15",
                                                      "21:00 table 3 30 35 : 4*3",
                                                      "21:10 voidsale 1 yes 现金"}
                                       << "255.57"
                                       << "109.2"
                                       << "147.34"
                                       << "230.5"
                                       << "68.17" << 1;
}

void TestGoodsFigures::Sums() {
    QFETCH(QStringList, steps);
    QFETCH(QString, takings);
    QFETCH(QString, table);
    QFETCH(QString, goods);
    QFETCH(QString, expectedCash);
    QFETCH(QString, voids);
    QFETCH(int, counterSales);
    GoodsEvening e;
    e.PlayAll(steps);
    const BooksTally t = TallyOf(e);
    QCOMPARE(Yuan(t.TakingsFen()), takings);
    QCOMPARE(Yuan(t.TableFen()), table);
    QCOMPARE(Yuan(t.GoodsFen()), goods);
    QCOMPARE(Yuan(t.ExpectedCashFen()), expectedCash);
    QCOMPARE(Yuan(t.VoidsFen()), voids);
    QCOMPARE(t.CounterSales(), counterSales);
    // Apart and together: what lowered the grand total is all that lies between it and
    // the takings.
    QCOMPARE(t.GrandFen() - t.RoundOffFen() - t.DiscountFen() - t.ShortFen(), t.TakingsFen());
    // The journal's running total grows with counter sales as with checkouts.
    QCOMPARE(t.GrandTakingsFen(), t.TakingsFen());
    qint64 byOperator = 0, byDay = 0;
    for (const BooksTally::Operator& op : t.ByOperator()) byOperator += op.TableFen + op.GoodsFen;
    for (const BooksTally::Day& d : t.ByDay()) byDay += d.TableFen + d.GoodsFen;
    QCOMPARE(byOperator, t.GrandFen());
    QCOMPARE(byDay, t.GrandFen());
}

void TestGoodsFigures::GoodsByItemTakeVoidsOut() {
    GoodsEvening e;
    e.PlayAll({"19:10 table 1 49.2 100 : 1*2 2*1", "20:30 counter 20 : 1*3",
               "21:00 table 2 30 - : 1*1", "21:10 voidsale 1 yes 现金"});
    const BooksTally t = TallyOf(e);
    const BooksTally::ItemSales cola = t.GoodsByItem().value(1);
    QCOMPARE(cola.Name, QStringLiteral("可乐"));
    QCOMPARE(cola.Category, QStringLiteral("饮料"));
    QCOMPARE(cola.Quantity, 6);
    QCOMPARE(cola.CounterQuantity, 3);
    QCOMPARE(Yuan(cola.AmountFen), QStringLiteral("21"));
    QCOMPARE(cola.VoidedQuantity, 2);
    QCOMPARE(Yuan(cola.VoidedFen), QStringLiteral("7"));
    const BooksTally::ItemSales peanuts = t.GoodsByItem().value(2);
    QCOMPARE(peanuts.Quantity, 1);
    QCOMPARE(peanuts.VoidedQuantity, 1);
    QCOMPARE(t.GoodsByItem().size(), 2);
}

void TestGoodsFigures::RemovedAndUnpaidGoodsAreListed() {
    GoodsEvening e;
    e.PlayAll({"19:00 open 1", "19:05 remove 1 3*2 拿错了", "19:30 open 2", "20:00 open 3",
               "21:00 end 2 : 1*2 2*1", "21:00 discard 3 : 5*1", "21:00 discard 4"});
    const BooksTally t = TallyOf(e);
    QCOMPARE(t.Removed().size(), 1);
    const GoodsRemoved r = t.Removed().first();
    QCOMPARE(r.Table, 1);
    QCOMPARE(r.Goods.Name, QStringLiteral("中华"));
    QCOMPARE(r.Goods.Quantity, 2);
    QCOMPARE(Yuan(r.AmountFen), QStringLiteral("90"));
    QCOMPARE(r.Reason, QStringLiteral("拿错了"));
    QCOMPARE(r.Operator, QStringLiteral("张三"));
    QCOMPARE(t.ByOperator().value("张三").Removed, 1);
    // Taken off before the checkout, it was never sold.
    QVERIFY(t.GoodsByItem().isEmpty());
    QCOMPARE(t.GoodsFen(), 0);

    // Table 2 ended by closing the program with its goods; table 3 discarded with goods;
    // table 4 discarded without goods is no loss of goods (its time is the program end's).
    const QList<TableAtEnd> ended = t.EndedInUse();
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended[0].Table, 2);
    QCOMPARE(ended[0].Goods, QStringLiteral("可乐×2、花生×1"));
    QVERIFY(!ended[0].Discarded);
    QCOMPARE(ended[1].Table, 3);
    QCOMPARE(ended[1].Goods, QStringLiteral("乐事薯片×1"));
    QVERIFY(ended[1].Discarded);
    QCOMPARE(t.ByOperator().value("张三").EndedInUse, 1);
}

void TestGoodsFigures::ShiftsCountGoodsApart() {
    // Written by the books and read back shift by shift: a close between the two sales.
    QTemporaryDir dir;
    const QString path = dir.filePath("账本/流水.txt");
    Books books(path);
    QVERIFY(books.Open(JournalMark(), {}, Evening::At("2026-12-24 18:00")).Ok);
    GoodsEvening e;
    e.PlayAll({"19:10 table 1 49.2 100 : 1*2 2*1"});
    ShiftState s;
    for (const JournalLine& l : e.Lines()) s.Visit(l);
    ShiftCount count;
    count.CountedFen.insert("现金", 6220);
    e.Add("2026-12-24 22:00", s.CloseEvent("张三", count, Evening::At("2026-12-24 22:00")));
    e.PlayAll({"22:30 counter - 微信 : 3*1", "23:00 table 2 12 - : 4*1"});
    for (const JournalLine& l : e.Lines()) {
        QVERIFY(
            books.Record({l.Kind, l.Operator, l.Table, l.Amount, l.AmountFen, l.Details}, l.When));
    }
    BooksTally day;
    QList<ShiftTakings> shifts;
    QString error;
    QVERIFY2(ReadDays(path, QDate(2026, 12, 24), QDate(2026, 12, 24), 360, &day, &shifts, &error),
             qPrintable(error));
    QCOMPARE(shifts.size(), 2);
    QCOMPARE(Yuan(shifts[0].TableFen), QStringLiteral("49.2"));
    QCOMPARE(Yuan(shifts[0].GoodsFen), QStringLiteral("13"));
    QCOMPARE(Yuan(shifts[0].TakingsFen), QStringLiteral("62.2"));
    QCOMPARE(shifts[0].CounterSales, 0);
    QCOMPARE(Yuan(shifts[1].TableFen), QStringLiteral("12"));
    QCOMPARE(Yuan(shifts[1].GoodsFen), QStringLiteral("46.99"));
    QCOMPARE(Yuan(shifts[1].TakingsFen), QStringLiteral("58.99"));
    QCOMPARE(shifts[1].Checkouts, 1);
    QCOMPARE(shifts[1].CounterSales, 1);
    QCOMPARE(Yuan(day.GrandTakingsFen()), QStringLiteral("121.19"));
}

QTEST_GUILESS_MAIN(TestGoodsFigures)
#include "tst_goodsfigures.moc"
