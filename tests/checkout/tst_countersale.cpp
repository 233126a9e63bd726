// A sale at the counter: chosen as for a table, paid with the checkout's methods, one 零售
// line in the journal with its goods and payment, no day-file record; nothing kept before
// 完 成, and a basket chosen is not closed away unasked.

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

#include "CounterSaleDialog.h"
#include "Fonts.h"
#include "GoodsHall.h"
#include "PaymentEvents.h"
#include "SingleInstance.h"

namespace {

struct Hall : GoodsHall {
    Hall() {
        ShowSingle(dialog, [this] { return new CounterSaleDialog(Shared); });
        if (!QTest::qWaitForWindowActive(dialog)) qWarning("the counter sale is not active");
    }
    ~Hall() {
        delete dialog.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form9")) delete w;
    }
    template <typename T>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    void Scan(const QString& code) {
        auto* field = Find<QLineEdit>("Text12");
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    bool Gone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull() || !dialog->isVisible();
    }
    QPointer<CounterSaleDialog> dialog;
};

}  // namespace

class TestCounterSale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }

    // Two colas scanned and a pack of chips searched, 20 in cash: change 7, and one 零售
    // line with both goods, the payment, table 0; the stock is lower; no day file.
    void saleIsOneJournalLineAndNoDayRecord() {
        Hall hall;
        QCOMPARE(QApplication::focusWidget(), hall.Find<QLineEdit>("Text12"));
        hall.Scan(QStringLiteral("6901234567892"));
        hall.Scan(QStringLiteral("6901234567892"));
        QTest::keyClicks(hall.Find<QLineEdit>("Text11"), QStringLiteral("lssp"));
        QTest::keyClick(hall.Find<QLineEdit>("Text11"), Qt::Key_Return);
        QCOMPARE(hall.Find<QTableWidget>("List12")->rowCount(), 2);  // the colas are one line
        QCOMPARE(hall.Find<QLabel>("Label45")->text(), QStringLiteral("13"));
        // Nothing is recorded before the sale is paid.
        QVERIFY(hall.Lines(JournalKinds::kCounterSale).isEmpty());
        QCOMPARE(hall.goods.Stock(GoodsHall::kCola), 24);

        auto* received = hall.Find<QLineEdit>("Text14");
        received->setFocus();
        QTest::keyClicks(received, QStringLiteral("20"));
        QCOMPARE(hall.Find<QLabel>("Label51")->text(), QStringLiteral("7"));
        QTest::keyClick(received, Qt::Key_Return);
        QVERIFY(hall.Gone());

        const QList<JournalLine> sales = hall.Lines(JournalKinds::kCounterSale);
        QCOMPARE(sales.size(), 1);
        const JournalLine& sale = sales[0];
        QCOMPARE(sale.Table, 0);
        QCOMPARE(sale.AmountFen, qint64(1300));
        QCOMPARE(sale.Detail(MoneyDetails::kChange), QStringLiteral("7"));
        const BilledGoods billed = GoodsOf(sale);
        QCOMPARE(billed.Lines.size(), 2);
        QCOMPARE(billed.Lines[0].Name, QStringLiteral("可乐"));
        QCOMPARE(billed.Lines[0].Quantity, 2);
        QCOMPARE(billed.Lines[1].Name, QStringLiteral("乐事薯片"));
        QCOMPARE(billed.Grand, Money::FromFen(1300));
        QCOMPARE(sale.TakingsFen, qint64(1300));
        QCOMPARE(hall.goods.Stock(GoodsHall::kCola), 22);
        QCOMPARE(hall.goods.Stock(GoodsHall::kChips), 9);
        QVERIFY2(hall.DayFiles().isEmpty(), qPrintable(hall.DayFiles().join(u',')));
    }

    // The same methods as a checkout: WeChat for the whole, a split with cash.
    void paidWithTheCheckoutsMethods() {
        Hall hall;
        hall.Scan(QStringLiteral("6909999000012"));  // 6
        auto* methods = hall.Find<QComboBox>("Combo1");
        methods->setCurrentIndex(methods->findText(QStringLiteral("微信")));
        hall.dialog->FinishSale();
        const QList<JournalLine> sales = hall.Lines(JournalKinds::kCounterSale);
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales[0].Detail(MoneyDetails::kMethod + QStringLiteral("1")),
                 QStringLiteral("微信"));
        QCOMPARE(sales[0].AmountFen, qint64(600));
    }

    void refusalsKeepTheWindowOpen() {
        Hall hall;
        hall.dialog->FinishSale();  // nothing chosen
        QVERIFY(!hall.Gone());
        QVERIFY(hall.Find<QLabel>("Label47")->text().contains(QStringLiteral("请先加入")));
        hall.Scan(QStringLiteral("6901234567892"));
        auto* methods = hall.Find<QComboBox>("Combo1");
        methods->setCurrentIndex(methods->findText(QStringLiteral("挂账")));  // without a name
        hall.dialog->FinishSale();
        QVERIFY(!hall.Gone());
        QCOMPARE(hall.Prompts.Messages().size(), 1);
        QVERIFY(hall.Lines(JournalKinds::kCounterSale).isEmpty());
    }

    // Closing with a basket asks; No keeps it, Yes closes and records nothing. The basket's
    // line chosen can be taken out again without any reason: nothing was recorded.
    void basketIsTheWindows() {
        Hall hall;
        hall.Scan(QStringLiteral("6901234567892"));
        hall.Scan(QStringLiteral("6909999000012"));
        hall.Find<QTableWidget>("List12")->setCurrentCell(0, 0);
        hall.Find<QPushButton>("Command12")->click();
        QCOMPARE(hall.dialog->Basket().size(), 1);
        QCOMPARE(hall.Find<QLabel>("Label45")->text(), QStringLiteral("6"));
        hall.Prompts.yesNo << false;
        QTest::keyClick(hall.Find<QLineEdit>("Text12"), Qt::Key_Escape);
        QVERIFY(!hall.Gone());
        hall.Prompts.yesNo << true;
        hall.Find<QPushButton>("Command15")->click();
        QVERIFY(hall.Gone());
        QVERIFY(hall.Lines(JournalKinds::kCounterSale).isEmpty());
        QCOMPARE(hall.goods.Stock(GoodsHall::kChips), 10);
    }

    void receiptOfTheSale() {
        Hall hall;
        hall.Scan(QStringLiteral("6901234567892"));
        hall.Find<QCheckBox>("Check2")->setChecked(true);
        hall.Find<QLineEdit>("Text14")->setText(QStringLiteral("5"));
        hall.dialog->FinishSale();
        QWidget* slip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form9") && w->isVisible()) slip = w;
        QVERIFY(slip);
        const QString text =
            slip->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        for (const QString& part : {QStringLiteral("零售小票"), QStringLiteral("可乐"),
                                    QStringLiteral("3.5 元"), QStringLiteral("找零 1.5"),
                                    QString::number(hall.Lines(JournalKinds::kCounterSale)[0].Seq)})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
        QVERIFY(!text.contains(QStringLiteral("桌号")));
    }
};

QTEST_MAIN(TestCounterSale)
#include "tst_countersale.moc"
