// The checkout of a table with goods: the amount due shown and written to the day file
// stays the table's charge, the change counts against the grand total in exact decimals,
// and the finish is one 结账 line with every goods line that takes the table and its goods
// together.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include "Books.h"
#include "CheckoutDialog.h"
#include "Fonts.h"
#include "Goods.h"
#include "SingleInstance.h"
#include "TestHall.h"

namespace {

struct Hall : TestHall {
    Hall() {
        // Table 3 costs 10 an hour.
        Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\n");
        Board.LoadPrices(Settings);
        Login.LogInCashier(QStringLiteral("张三"));
        State.Load(Clock.Now());
        Board.SetStateFile(&State);
        books.SetStateFile(&State);
        books.Open(Clock.Now());
        Shared.State = &State;
        Shared.Journal = &books;
        GoodsCatalogue c;
        QString error;
        c.Add({QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("3.3"),
               QStringLiteral("瓶"), QString(), QString(), true, QString()},
              &error);
        c.Save(Dir.Folder().SettingsFolder() + QStringLiteral("/商品.txt"),
               Dir.Folder().SettingsLockPath(), &error);
        goods.Open(&error);
        Shared.Goods = &goods;
    }
    ~Hall() { delete dialog; }

    Books books{Dir.Folder().JournalPath()};
    Goods goods{Dir.Folder(), books, State};
    QPointer<CheckoutDialog> dialog;
};

}  // namespace

class TestCheckoutGoods : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }
    void changeAndLineOnTheGrandTotal_data();
    void changeAndLineOnTheGrandTotal();
};

void TestCheckoutGoods::changeAndLineOnTheGrandTotal_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("change");  // as Label17 shows it
    QTest::addColumn<qint64>("paidFen");
    QTest::addColumn<qint64>("changeFen");
    QTest::addColumn<qint64>("shortFen");
    // 10 for the hour, 3 × 3.3 of goods: 19.9 in all.
    QTest::newRow("change against the grand total")
        << "20"
        << "0.1" << qint64(1990) << qint64(10) << qint64(0);
    QTest::newRow("the table's charge only") << "10"
                                             << "-9.9" << qint64(1000) << qint64(0) << qint64(990);
}

void TestCheckoutGoods::changeAndLineOnTheGrandTotal() {
    QFETCH(QString, received);
    QFETCH(QString, change);
    Hall hall;
    hall.Board.OpenTable(3);
    hall.Clock.Advance(60 * 60000);
    hall.Board.CatchUp();
    QString error;
    QVERIFY2(hall.goods.PutOnTable(3, 1, 3, hall.Clock.Now(), &error), qPrintable(error));
    ShowSingle(hall.dialog, [&hall] { return new CheckoutDialog(hall.Shared); });
    hall.dialog->OpenCheckout(3);
    QCOMPARE(hall.dialog->findChild<QLabel*>("Label12")->text(), QStringLiteral("10"));
    QTest::keyClicks(hall.dialog->findChild<QWidget*>("Text1"), received);
    QCOMPARE(hall.dialog->findChild<QLabel*>("Label17")->text(), change);
    hall.dialog->FinishCheckout();

    JournalLine bill;
    hall.books.CheckWhole([&](const JournalLine& l) {
        if (l.Kind == JournalKinds::kCheckout) bill = l;
    });
    QFETCH(qint64, paidFen);
    QFETCH(qint64, changeFen);
    QFETCH(qint64, shortFen);
    QCOMPARE(bill.AmountFen, paidFen);
    QCOMPARE(bill.Detail(QStringLiteral("找零分")).toLongLong(), changeFen);
    QCOMPARE(bill.Detail(QStringLiteral("少收分")).toLongLong(), shortFen);
    const BilledGoods billed = GoodsOf(bill);
    QCOMPARE(billed.TableCharge.Fen(), qint64(1000));
    QCOMPARE(billed.Grand.Fen(), qint64(1990));
    QCOMPARE(billed.Lines.size(), 1);
    QVERIFY(hall.goods.OnTable(3).isEmpty());
    QVERIFY(hall.State.State().Tables.isEmpty());
    // The day file keeps the table's charge as shown and what was typed.
    QFile day(hall.Dir.Folder().LogFolder() + QLatin1Char('/') +
              DayLog::FileNameFor(hall.Clock.Now().date()));
    QVERIFY(day.open(QIODevice::ReadOnly));
    const QString record = Gbk::Decode(day.readAll());
    QVERIFY(record.contains(QStringLiteral("应付金额：10\r\n")));
    QVERIFY(record.contains(QStringLiteral("接收金额：") + received + QStringLiteral("\r\n")));
}

QTEST_MAIN(TestCheckoutGoods)
#include "tst_checkoutgoods.moc"
