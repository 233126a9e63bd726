// The goods of a table at its checkout: shown below the documented controls with their
// total and the grand total; Label12 and the day-file record stay the table's charge; the
// amount received, the change, 少收 and what the books count reckon on the grand total in
// exact decimals; the journal's one 结账 line carries every goods line; the receipt is the
// line.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "CheckoutDialog.h"
#include "Fonts.h"
#include "GoodsHall.h"
#include "PaymentEvents.h"
#include "SingleInstance.h"

namespace {

struct Hall : GoodsHall {
    ~Hall() {
        delete dialog.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form9")) delete w;
    }
    // Table n in use for minutes, with goods (item, quantity) put on it, and its checkout.
    CheckoutDialog* Show(int n, int minutes, const QList<QPair<qint64, int>>& put) {
        Board.OpenTable(n);
        Clock.Advance(minutes * TableBoard::kMinuteMs);
        Board.CatchUp();
        QString error;
        for (const auto& [item, quantity] : put)
            if (!goods.PutOnTable(n, item, quantity, Clock.Now(), &error)) qWarning() << error;
        ShowSingle(dialog, [this] { return new CheckoutDialog(Shared); });
        dialog->OpenCheckout(n);
        return dialog;
    }
    QString Text(const char* name) const {
        return dialog->findChild<QLabel*>(QLatin1String(name))->text();
    }
    QPointer<CheckoutDialog> dialog;
};

using Put = QList<QPair<qint64, int>>;

}  // namespace

Q_DECLARE_METATYPE(Put)

class TestCheckoutBill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }

    void grandTotalAndChange_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<Put>("put");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("grand");
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("paidFen");
        // 49.2 of table time on table 4 (six hours at 8.2).
        const int six = 6 * 60;
        QTest::newRow("no goods: the change as it always was") << six << Put{} << "50"
                                                               << "0"
                                                               << "49.2"
                                                               << "0.7999992" << qint64(4920);
        // In single precision 60 - 56.2 is 3.7999992; exactly it is 3.8.
        QTest::newRow("two colas: exact change on the grand total")
            << six << Put{{GoodsHall::kCola, 2}} << "60"
            << "7"
            << "56.2"
            << "3.8" << qint64(5620);
        QTest::newRow("several prices and quantities")
            << six << Put{{GoodsHall::kCola, 3}, {GoodsHall::kChips, 2}, {GoodsHall::kSmokes, 1}}
            << "100"
            << "35"
            << "84.2"
            << "15.8" << qint64(8420);
        QTest::newRow("less than the grand total: 少收")
            << six << Put{{GoodsHall::kChips, 1}} << "50"
            << "6"
            << "55.2"
            << "-5.2" << qint64(5000);
        QTest::newRow("empty amount: the grand total in cash")
            << six << Put{{GoodsHall::kCola, 1}} << ""
            << "3.5"
            << "52.7"
            << "0" << qint64(5270);
        QTest::newRow("goods on a table used for minutes only")
            << 3 << Put{{GoodsHall::kSmokes, 2}} << "30"
            << "25"
            << "25"
            << "5" << qint64(2500);
    }
    void grandTotalAndChange() {
        QFETCH(int, minutes);
        QFETCH(Put, put);
        QFETCH(QString, received);
        QFETCH(QString, goods);
        QFETCH(QString, grand);
        QFETCH(QString, change);
        QFETCH(qint64, paidFen);
        Hall hall;
        CheckoutDialog* dialog = hall.Show(4, minutes, put);
        const QString due = hall.Text("Label12");
        QCOMPARE(dialog->findChild<QTableWidget*>(QStringLiteral("List1"))->rowCount(),
                 int(put.size()));
        QCOMPARE(hall.Text("Label32"), goods);
        QCOMPARE(hall.Text("Label35"), grand);
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(received);
        QCOMPARE(hall.Text("Label17"), change);

        dialog->FinishCheckout();
        QVERIFY(!hall.Board.Table(4).IsInUse());
        QVERIFY(hall.goods.OnTable(4).isEmpty());
        // The day file keeps the table's charge and the amount as typed.
        const QString record = hall.DayFileText();
        QVERIFY2(record.contains(QStringLiteral("应付金额：") + due), qPrintable(record));
        QVERIFY2(record.contains(QStringLiteral("接收金额：") + received + QStringLiteral("\r\n")),
                 qPrintable(record));
        const QList<JournalLine> checkouts = hall.Lines(JournalKinds::kCheckout);
        QCOMPARE(checkouts.size(), 1);
        const JournalLine& line = checkouts[0];
        QCOMPARE(line.AmountFen, paidFen);
        const BilledGoods billed = GoodsOf(line);
        QCOMPARE(billed.Lines.size(), put.size());
        QCOMPARE(billed.TableCharge.Fen(), Money::Read(due).Fen);
        QCOMPARE(billed.Grand.Text(), grand);
    }

    // Goods put on from another window while the checkout is open show at once; a finish
    // never bills goods other than those shown.
    void goodsPutOnMeanwhileShowBeforeAFinish() {
        Hall hall;
        CheckoutDialog* dialog = hall.Show(3, 60, {{GoodsHall::kCola, 1}});
        QCOMPARE(hall.Text("Label35"), QStringLiteral("13.5"));
        QString error;
        // Straight through the service, as a second window would, but unannounced.
        QVERIFY(hall.goods.PutOnTable(3, GoodsHall::kChips, 1, hall.Clock.Now(), &error));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("20"));
        dialog->FinishCheckout();
        QVERIFY(hall.Board.Table(3).IsInUse());
        QCOMPARE(hall.Text("Label35"), QStringLiteral("19.5"));
        QCOMPARE(hall.Text("Label17"), QStringLiteral("0.5"));
        QVERIFY(hall.Lines(JournalKinds::kCheckout).isEmpty());
        dialog->FinishCheckout();
        QVERIFY(!hall.Board.Table(3).IsInUse());
        QCOMPARE(GoodsOf(hall.Lines(JournalKinds::kCheckout)[0]).Lines.size(), 2);
    }

    // The receipt asked for shows the line the books hold: the table's charge, each goods
    // line, the totals and the payment.
    void receiptIsTheJournalLine() {
        Hall hall;
        CheckoutDialog* dialog =
            hall.Show(4, 6 * 60, {{GoodsHall::kCola, 2}, {GoodsHall::kChips, 1}});
        dialog->findChild<QCheckBox*>(QStringLiteral("Check2"))->setChecked(true);
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("70"));
        dialog->FinishCheckout();
        QWidget* slip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form9") && w->isVisible()) slip = w;
        QVERIFY(slip);
        const QString text =
            slip->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        for (const QString& part :
             {QStringLiteral("结账小票"), QStringLiteral("4号桌"), QStringLiteral("49.2"),
              QStringLiteral("可乐"), QStringLiteral("乐事薯片"), QStringLiteral("13 元"),
              QStringLiteral("62.2 元"), QStringLiteral("收现金：70 元"),
                                    QStringLiteral("找零 7.8")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
        QVERIFY(text.contains(QString::number(hall.Lines(JournalKinds::kCheckout)[0].Seq)));
    }
};

QTEST_MAIN(TestCheckoutBill)
#include "tst_checkoutbill.moc"
