// The goods from the board: Ctrl with a table's key, or + on the table chosen, opens the
// goods of a table in use, the table's menu offers them, and the keys that click tables
// click them still; 零售 stands on the row for anyone logged in.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "CounterSaleDialog.h"
#include "Fonts.h"
#include "GoodsHall.h"
#include "GoodsPicker.h"
#include "MainWindow.h"

namespace {

struct Hall : GoodsHall {
    Hall() {
        // The state file and the journal are open already: no start-up recovery again.
        Services services = Shared;
        services.State = nullptr;
        window = std::make_unique<MainWindow>(services);
        window->MainWindowLoaded();
        window->ShowCentred();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    ~Hall() { delete GoodsPicker::Open(); }
    QWidget* Picture(int n) const {
        return window->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(n));
    }
    std::unique_ptr<MainWindow> window;
};

}  // namespace

class TestTableGoods : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }

    void keysOpenTheGoodsOfATable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("focused");  // the table whose picture has the focus, 0 none
        QTest::addColumn<int>("table");    // whose goods open, 0 none
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << int(Qt::ControlModifier) << 0 << 3;
        QTest::newRow("Ctrl+0 is table 10")
            << int(Qt::Key_0) << int(Qt::ControlModifier) << 0 << 10;
        QTest::newRow("Ctrl and the keypad's 3")
            << int(Qt::Key_3) << int(Qt::ControlModifier | Qt::KeypadModifier) << 0 << 3;
        QTest::newRow("+ on table 5") << int(Qt::Key_Plus) << 0 << 5 << 5;
        QTest::newRow("Shift and + on table 5")
            << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 5 << 5;
        QTest::newRow("+ with no table chosen") << int(Qt::Key_Plus) << 0 << 0 << 0;
        QTest::newRow("Alt+3 is no goods key") << int(Qt::Key_3) << int(Qt::AltModifier) << 0 << 0;
        QTest::newRow("Ctrl+Shift+3 is no goods key")
            << int(Qt::Key_3) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 0;
    }
    void keysOpenTheGoodsOfATable() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, focused);
        QFETCH(int, table);
        Hall hall;
        for (int n : {3, 5, 10}) hall.Board.OpenTable(n);
        QWidget* target = focused ? hall.Picture(focused) : hall.window.get();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        GoodsPicker* picker = GoodsPicker::Open();
        QCOMPARE(picker ? picker->Table() : 0, table);
        // Never the table's click: no question was asked.
        QVERIFY(hall.Prompts.asked.isEmpty());
    }

    // The table keys are what they were: 3 clicks table 3, whose question comes.
    void plainKeysStillClickTables() {
        Hall hall;
        hall.Board.OpenTable(3);
        hall.window->setFocus();
        QTest::keyClick(hall.window.get(), Qt::Key_3);
        QCOMPARE(hall.Prompts.asked.size(), 1);
        QVERIFY(!GoodsPicker::Open());
    }

    void idleTableOrNobodyLoggedInIsTold_data() {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("told");
        QTest::newRow("idle") << false << true << QStringLiteral("4号桌没有在使用");
        QTest::newRow("nobody logged in") << true << false << QStringLiteral("请先登录");
    }
    void idleTableOrNobodyLoggedInIsTold() {
        QFETCH(bool, inUse);
        QFETCH(bool, loggedIn);
        QFETCH(QString, told);
        Hall hall;
        if (inUse) hall.Board.OpenTable(4);
        if (!loggedIn) hall.Login.LogOut();
        hall.window->OpenGoods(4);
        QVERIFY(!GoodsPicker::Open());
        QCOMPARE(hall.Prompts.Messages().size(), 1);
        QVERIFY2(hall.Prompts.Messages()[0].contains(told), qPrintable(hall.Prompts.Messages()[0]));
    }

    // The table's menu: what its click does, and its goods while it is in use.
    void tableMenuOffersTheGoods() {
        Hall hall;
        hall.Board.OpenTable(2);
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                offered << action->text() +
                               (action->isEnabled() ? QString() : QStringLiteral("（不可用）"));
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit hall.Picture(2)->customContextMenuRequested(QPoint(10, 10));
        QCOMPARE(offered,
                 (QStringList{QStringLiteral("结账(&C)…"), QStringLiteral("加商品(&G)…\tCtrl+2")}));
        QVERIFY(GoodsPicker::Open());
        QCOMPARE(GoodsPicker::Open()->Table(), 2);
    }

    void counterSaleButtonFollowsTheLogin() {
        Hall hall;
        auto* button = hall.window->findChild<QPushButton*>(QStringLiteral("Command11"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("零售(&S)"));
        button->click();
        QVERIFY(hall.window->CounterSaleWindow());
        QCOMPARE(hall.window->CounterSaleWindow()->objectName(), QStringLiteral("Form25"));
        hall.Login.LogOut();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!button->isVisible());
        QVERIFY(!hall.window->CounterSaleWindow());
    }

    // The operator closes the board with goods chosen at the counter: nothing is asked and
    // nothing sold, and no window of the program is left without its board.
    void closingTheBoardDiscardsAnUnpaidSale() {
        Hall hall;
        hall.window->CounterSaleClicked();
        auto* sale = qobject_cast<CounterSaleDialog*>(hall.window->CounterSaleWindow());
        QVERIFY(sale);
        QVERIFY(sale->Add(GoodsHall::kCola, 1));
        hall.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hall.Prompts.asked.isEmpty());
        QVERIFY(!hall.window->CounterSaleWindow());
        QVERIFY(hall.Lines(JournalKinds::kCounterSale).isEmpty());
    }
};

QTEST_MAIN(TestTableGoods)
#include "tst_tablegoods.moc"
