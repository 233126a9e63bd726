// The goods of a table in use: the search follows the typing, a scanned code and Enter add
// the item and never settle anything, an unknown code adds nothing, a bad quantity adds
// nothing, a line put on by mistake comes off with its reason, and the picker goes with
// its table.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "CheckoutDialog.h"
#include "Fonts.h"
#include "GoodsHall.h"
#include "GoodsPicker.h"
#include "SingleInstance.h"

namespace {

struct Hall : GoodsHall {
    ~Hall() {
        delete GoodsPicker::Open();
        delete checkout.data();
    }
    GoodsPicker* Picker(int n) {
        if (!Board.Table(n).IsInUse()) Board.OpenTable(n);
        GoodsPicker* picker = GoodsPicker::ShowFor(Shared, n, nullptr);
        picker->activateWindow();
        if (!QTest::qWaitForWindowActive(picker)) qWarning("the picker is not active");
        return picker;
    }
    template <typename T>
    static T* In(QWidget* window, const char* name) {
        return window->findChild<T*>(QLatin1String(name));
    }
    QList<GoodsLine> OnTable(int n) const { return goods.OnTable(n); }
    QPointer<CheckoutDialog> checkout;
};

QStringList Names(const QTableWidget* list) {
    QStringList names;
    for (int r = 0; r < list->rowCount(); ++r) names << list->item(r, 0)->text();
    return names;
}

// Typed into a field as an operator (or a scanner) types, then Enter.
void TypeAndEnter(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

class TestGoodsPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }

    void searchFollowsTheTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed: all")
            << QString() << QStringList{"可乐", "乐事薯片", "红塔山"};
        QTest::newRow("part of a name") << QStringLiteral("薯") << QStringList{"乐事薯片"};
        QTest::newRow("initials") << QStringLiteral("kl") << QStringList{"可乐"};
        QTest::newRow("initials in capitals") << QStringLiteral("HTS") << QStringList{"红塔山"};
        // 乐 reads le in 可乐 and yue as well: either reading finds the item.
        QTest::newRow("乐 as le") << QStringLiteral("lssp") << QStringList{"乐事薯片"};
        QTest::newRow("乐 as yue") << QStringLiteral("yssp") << QStringList{"乐事薯片"};
        QTest::newRow("no such item") << QStringLiteral("xyz") << QStringList{};
    }
    void searchFollowsTheTyping() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Hall hall;
        GoodsPicker* picker = hall.Picker(3);
        auto* search = Hall::In<QLineEdit>(picker, "Text11");
        QCOMPARE(QApplication::focusWidget(), search);
        // Letter by letter, as keys; Chinese as an input method commits it, whole.
        bool ascii = true;
        for (QChar c : typed) ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(search, typed);
        else
            search->insert(typed);
        QCOMPARE(Names(Hall::In<QTableWidget>(picker, "List11")), shown);
        // Enter adds the item chosen, the first found; with none found it adds nothing.
        QTest::keyClick(search, Qt::Key_Return);
        const QList<GoodsLine> lines = hall.OnTable(3);
        QCOMPARE(lines.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) QCOMPARE(lines[0].Name, shown[0]);
    }

    // A scanner types the code and Enter in the code field, from the checkout's 加商品: the
    // item is on the table and in the checkout's totals at once, and the checkout is still
    // open, its table in use, no record written.
    void codeAndEnterAddsAndNeverSettles() {
        Hall hall;
        hall.Board.OpenTable(4);
        hall.Clock.Advance(6 * 60 * TableBoard::kMinuteMs);
        hall.Board.CatchUp();
        ShowSingle(hall.checkout, [&] { return new CheckoutDialog(hall.Shared); });
        hall.checkout->OpenCheckout(4);
        Hall::In<QPushButton>(hall.checkout, "Command3")->click();
        GoodsPicker* picker = GoodsPicker::Open();
        QVERIFY(picker);
        QCOMPARE(picker->Table(), 4);
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("6901234567892"));
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("6901234567892"));

        QCOMPARE(hall.OnTable(4).size(), 2);
        QCOMPARE(hall.OnTable(4)[0].Name, QStringLiteral("可乐"));
        QCOMPARE(hall.Lines(JournalKinds::kGoodsAdded).size(), 2);
        QCOMPARE(hall.goods.Stock(GoodsHall::kCola), 22);
        QVERIFY(picker->isVisible());
        QVERIFY(hall.checkout && hall.checkout->isVisible());
        QVERIFY(hall.Board.Table(4).IsInUse());
        QVERIFY(hall.DayFileText().isEmpty());
        QVERIFY(hall.Lines(JournalKinds::kCheckout).isEmpty());
        QCOMPARE(Hall::In<QLabel>(hall.checkout, "Label12")->text(), QStringLiteral("49.2"));
        QCOMPARE(Hall::In<QLabel>(hall.checkout, "Label32")->text(), QStringLiteral("7"));
        QCOMPARE(Hall::In<QLabel>(hall.checkout, "Label35")->text(), QStringLiteral("56.2"));
        // The code stays selected, so the next scan replaces it.
        QCOMPARE(Hall::In<QLineEdit>(picker, "Text12")->selectedText(),
                 QStringLiteral("6901234567892"));
    }

    void unknownCodeSaysSoAndAddsNothing() {
        Hall hall;
        GoodsPicker* picker = hall.Picker(3);
        const qint64 before = hall.books.LastSeq();
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("123"));
        QVERIFY(hall.OnTable(3).isEmpty());
        QCOMPARE(hall.books.LastSeq(), before);
        QVERIFY2(Hall::In<QLabel>(picker, "Label47")
                     ->text()
                     .contains(QStringLiteral("条码 123 没有对应的商品")),
                 qPrintable(Hall::In<QLabel>(picker, "Label47")->text()));
        // Said on the window, not in a box that the next scan's Enter would close.
        QVERIFY(hall.Prompts.asked.isEmpty());
        QVERIFY(picker->isVisible());
    }

    void quantityIsAWholeNumberFromOne_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("added");
        QTest::newRow("3") << QStringLiteral("3") << 3;
        QTest::newRow("9999") << QStringLiteral("9999") << 9999;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("negative") << QStringLiteral("-1") << 0;
        QTest::newRow("a fraction") << QStringLiteral("1.5") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << 0;
    }
    void quantityIsAWholeNumberFromOne() {
        QFETCH(QString, typed);
        QFETCH(int, added);
        Hall hall;
        GoodsPicker* picker = hall.Picker(3);
        auto* quantity = Hall::In<QLineEdit>(picker, "Text13");
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        quantity->setText(typed);
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("6901234567892"));
        const QList<GoodsLine> lines = hall.OnTable(3);
        QCOMPARE(lines.size(), added ? 1 : 0);
        if (added) {
            QCOMPARE(lines[0].Quantity, added);
            // Selling below the stock counted is allowed, and named.
            if (added > 24)
                QVERIFY(Hall::In<QLabel>(picker, "Label47")->text().contains(QStringLiteral("-")));
            QCOMPARE(quantity->text(), QStringLiteral("1"));
        } else {
            QVERIFY(Hall::In<QLabel>(picker, "Label47")->text().contains(QStringLiteral("数量")));
        }
    }

    // A line put on by mistake comes off before the checkout with its reason, as a journal
    // line naming the line it takes off; without a reason nothing comes off.
    void removalBeforeCheckoutNeedsAReason() {
        Hall hall;
        GoodsPicker* picker = hall.Picker(3);
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("6901234567892"));
        TypeAndEnter(Hall::In<QLineEdit>(picker, "Text12"), QStringLiteral("6909999000012"));
        auto* lines = Hall::In<QTableWidget>(picker, "List12");
        QCOMPARE(Names(lines), (QStringList{"可乐", "乐事薯片"}));
        QCOMPARE(Hall::In<QLabel>(picker, "Label45")->text(), QStringLiteral("9.5"));
        const qint64 colaLine = hall.OnTable(3)[0].AddedSeq;

        lines->setCurrentCell(0, 0);
        auto* remove = Hall::In<QPushButton>(picker, "Command12");
        remove->click();  // the reason asked is cancelled
        QCOMPARE(hall.OnTable(3).size(), 2);
        QVERIFY(hall.Lines(JournalKinds::kGoodsRemoved).isEmpty());
        // Nothing was tried: the window says why, no failure to report.
        QVERIFY(hall.Prompts.Messages().isEmpty());
        QVERIFY(Hall::In<QLabel>(picker, "Label47")->text().contains(QStringLiteral("没有填写原因")));

        hall.Prompts.texts << QStringLiteral("  点错 ");
        remove->click();
        QCOMPARE(Names(lines), QStringList{"乐事薯片"});
        QCOMPARE(Hall::In<QLabel>(picker, "Label45")->text(), QStringLiteral("6"));
        const QList<JournalLine> removed = hall.Lines(JournalKinds::kGoodsRemoved);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0].Table, 3);
        QCOMPARE(removed[0].Detail(GoodsDetails::kReason), QStringLiteral("点错"));
        QCOMPARE(removed[0].Detail(GoodsDetails::kAddedSeq), QString::number(colaLine));
        QCOMPARE(hall.goods.Stock(GoodsHall::kCola), 24);
    }

    // The picker is its table's: settled, or a logout, and it is gone; Escape closes it.
    void goesWithItsTable_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("settled") << 0;
        QTest::newRow("logout") << 1;
        QTest::newRow("Escape") << 2;
    }
    void goesWithItsTable() {
        QFETCH(int, how);
        Hall hall;
        QPointer<GoodsPicker> picker = hall.Picker(3);
        if (how == 0) hall.Board.ResetTable(3);
        if (how == 1) hall.Login.LogOut();
        if (how == 2) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picker || !picker->isVisible());
    }
};

QTEST_MAIN(TestGoodsPicker)
#include "tst_goodspicker.moc"
