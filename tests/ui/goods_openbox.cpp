// The goods windows on a real X server with openbox (run by on-openbox.sh), the keys typed
// on the X server by xdotool as an operator types them: the goods picker, the counter sale
// and the picker over a checkout take the focus where typing starts, and Escape closes
// each, giving the focus back to the window below. And an evening at the desk with goods:
// three goods in stock, two put on a table by search and one by a typed barcode, one sold
// at the counter, the table settled; the stock, the journal and the shift agree.
// With QINVAR_SCREENSHOTS set to a folder, the windows are saved there.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "CheckoutDialog.h"
#include "ClosingButtons.h"
#include "Fonts.h"
#include "GoodsHall.h"
#include "GoodsPicker.h"
#include "MainWindow.h"
#include "PaymentEvents.h"
#include "QtPrompter.h"
#include "ShiftClose.h"
#include "StateFile.h"

namespace {

// Keys and clicks on the X server, as the operator's keyboard and mouse give them, one
// after another; the event loop runs meanwhile, so a prompt a key opens runs its own loop.
void Xdo(const QStringList& args) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    QVERIFY(xdotool.waitForStarted());
    while (xdotool.state() != QProcess::NotRunning) QTest::qWait(20);
}
// The same without waiting, for the answer to a prompt from inside its loop.
void XdoDetached(const QStringList& args) {
    QVERIFY(QProcess::startDetached(QStringLiteral("xdotool"), args));
}
void Keys(const QString& keys) {
    Xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
        keys.split(u' '));
}
void Type(const QString& text) {
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}
void ClickOn(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

// Answers each message box and question as it comes on screen with the next keys queued.
struct Answers {
    Answers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Message boxes and questions only: a modal window of the program is worked by
            // the steps themselves.
            QWidget* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!modal || modal == last_) return;
            if (queued.isEmpty()) {
                // Says what is waiting unanswered, for a run that would otherwise time out.
                if (modal != unanswered_) qWarning() << "unanswered:" << modal->windowTitle();
                unanswered_ = modal;
                return;
            }
            if (!modal->windowHandle() || !modal->windowHandle()->isExposed() ||
                QApplication::activeWindow() != modal)
                return;
            last_ = modal;
            titles << modal->windowTitle();
            XdoDetached({QStringLiteral("key"), queued.takeFirst()});
        });
        timer.start(100);
    }
    QTimer timer;
    QStringList queued;
    QStringList titles;

private:
    QPointer<QWidget> last_;
    QPointer<QWidget> unanswered_;
};

// With QINVAR_SCREENSHOTS set: the screen cut to the windows with their frames.
void Shot(const QString& name, std::initializer_list<const QWidget*> windows) {
    const QString folder = qEnvironmentVariable("QINVAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QTest::qWait(500);
    QRect area;
    for (const QWidget* w : windows)
        if (w && w->isVisible()) area = area.united(w->frameGeometry());
    area = area.marginsAdded(QMargins(8, 8, 8, 8)) & QGuiApplication::primaryScreen()->geometry();
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(QDir(folder).filePath(name)));
}

// Chinese text as an input method commits it into the field that has the focus.
void Commit(const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

// The program's window of that name on screen and active.
QWidget* Active(const char* name) {
    QWidget* active = QApplication::activeWindow();
    return active && active->objectName() == QLatin1String(name) ? active : nullptr;
}

QString Focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->window()->objectName() + QLatin1Char('.') + w->objectName() : QString();
}

// The hall of GoodsHall with the real prompts and the main window on screen.
struct Hall : GoodsHall {
    explicit Hall(bool seeded = true) : GoodsHall(seeded) {
        Services services = Shared;
        services.Prompts = &prompter;
        services.State = nullptr;  // already read: no start-up question again
        window = std::make_unique<MainWindow>(services);
        prompter.SetParent(window.get());
        window->MainWindowLoaded();
        window->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->frameGeometry().size() != window->size());
        QTest::qWait(300);
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
    }
    ~Hall() { delete GoodsPicker::Open(); }
    QtPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

class TestGoodsOpenbox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallDefaultFont();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager (run by on-openbox.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
    }

    // Ctrl+3 on the board: the picker of table 3, active, the caret in the search; Escape
    // closes it and the board is active again.
    void PickerFromTheBoard() {
        Hall hall;
        hall.Board.OpenTable(3);
        Keys(QStringLiteral("ctrl+3"));
        QTRY_VERIFY(GoodsPicker::Open() && QApplication::activeWindow() == GoodsPicker::Open());
        QTRY_COMPARE(Focused(), QStringLiteral("Form24.Text11"));
        Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!GoodsPicker::Open() || !GoodsPicker::Open()->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), hall.window.get());
    }

    // Alt+S: the counter sale, the caret in the code field; Escape with nothing chosen
    // closes it unasked.
    void CounterSaleFromTheBoard() {
        Hall hall;
        Keys(QStringLiteral("alt+s"));
        QTRY_VERIFY(hall.window->CounterSaleWindow());
        QTRY_COMPARE(QApplication::activeWindow(), hall.window->CounterSaleWindow());
        QTRY_COMPARE(Focused(), QStringLiteral("Form25.Text12"));
        Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!hall.window->CounterSaleWindow());
        QTRY_COMPARE(QApplication::activeWindow(), hall.window.get());
    }

    // 加商品 from the checkout (Alt+G): the picker comes over it; a code and Enter add the
    // item there, the checkout stays open with the new total; Escape closes the picker and
    // the checkout is active again with the caret where it was.
    void PickerOverTheCheckout() {
        Hall hall;
        hall.Board.OpenTable(3);
        hall.PassMinutes(40);
        Answers answers;
        answers.queued << QStringLiteral("Return");  // 是否确定结账
        Keys(QStringLiteral("3"));
        QTRY_VERIFY(hall.window->CheckoutWindow());
        QDialog* checkout = hall.window->CheckoutWindow();
        QTRY_COMPARE(QApplication::activeWindow(), checkout);
        QTRY_COMPARE(Focused(), QStringLiteral("Form2.Text1"));
        Keys(QStringLiteral("alt+g"));
        QTRY_VERIFY(GoodsPicker::Open() && QApplication::activeWindow() == GoodsPicker::Open());
        Keys(QStringLiteral("Tab"));
        QTRY_COMPARE(Focused(), QStringLiteral("Form24.Text12"));
        Type(QStringLiteral("6901234567892"));
        Keys(QStringLiteral("Return"));
        QTRY_COMPARE(hall.goods.OnTable(3).size(), 1);
        QTRY_COMPARE(checkout->findChild<QLabel*>(QStringLiteral("Label35"))->text(),
                     QStringLiteral("13.5"));
        QVERIFY(hall.Board.Table(3).IsInUse());
        Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!GoodsPicker::Open() || !GoodsPicker::Open()->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), checkout);
        QTRY_COMPARE(Focused(), QStringLiteral("Form2.Text1"));
        QVERIFY(hall.window->CheckoutWindow());
    }

    // The evening: the administrator adds three goods to the catalogue in its editor and
    // books their stock (可乐 24, 乐事薯片 10, 红塔山 not counted), by mouse and keys, the
    // names committed as an input method commits them. The cashier opens table 3, puts on a cola
    // and a pack of 红塔山 found by their initials and a pack of chips by its typed barcode,
    // sells a cola at the counter (5 in cash), and settles table 3 after 65 minutes with 50
    // in cash. The stock, the journal and the shift's figures agree.
    void EveningWithGoods() {
        Hall hall(false);
        Answers answers;
        hall.Login.LogOut();
        hall.Login.LogInAdministrator();
        struct Item {
            QString Name, Category, Unit, Price, Cost, Barcode, Level;
            bool Counted;
            QString Delivered;
        };
        const Item items[] = {
            {"可乐", "饮料", "瓶", "3.5", "2", "6901234567892", "5", true, "24"},
            {"乐事薯片", "零食", "包", "6", "", "6909999000012", "", true, "10"},
            {"红塔山", "香烟", "包", "12.5", "", "", "", false, ""},
        };
        hall.window->AdminSettingsButtonClicked();
        QTRY_VERIFY(Active("Form4"));
        ClickOn(Active("Form4")->findChild<QPushButton*>(QStringLiteral("Command13")));
        QTRY_VERIFY(Active("Form20"));
        QWidget* catalogue = Active("Form20");
        auto field = [&](const char* name) {
            return catalogue->findChild<QWidget*>(QLatin1String(name));
        };
        int saved = 0;
        for (const Item& item : items) {
            ClickOn(field("Command1"));  // 新 增
            ClickOn(field("Text1"));
            QTRY_COMPARE(Focused(), QStringLiteral("Form20.Text1"));
            Commit(item.Name);
            auto* category = static_cast<QComboBox*>(field("Combo1"));
            category->setCurrentIndex(category->findText(item.Category));
            ClickOn(field("Text2"));
            QTRY_COMPARE(Focused(), QStringLiteral("Form20.Text2"));
            Commit(item.Unit);
            for (const auto& [name, text] : {std::pair{"Text3", item.Price},
                                             {"Text4", item.Cost},
                                             {"Text5", item.Barcode},
                                             {"Text6", item.Level}}) {
                if (text.isEmpty()) continue;
                ClickOn(field(name));
                QTRY_COMPARE(Focused(), QStringLiteral("Form20.") + QLatin1String(name));
                Type(text);
            }
            if (item.Counted != static_cast<QCheckBox*>(field("Check1"))->isChecked())
                ClickOn(field("Check1"));
            answers.queued << QStringLiteral("Return");  // 已保存
            ClickOn(field("Command2"));
            ++saved;
            QTRY_COMPARE(hall.goods.Catalogue().Items().size(), qsizetype(saved));
            QTRY_VERIFY(Active("Form20"));
            if (item.Delivered.isEmpty()) continue;
            // The delivery is a modal window: worked from inside its own loop, from a timer
            // that finds it on screen.
            bool delivered = false;
            QTimer inside;
            QObject::connect(&inside, &QTimer::timeout, [&] {
                QWidget* delivery = Active("Form21");
                if (!delivery || delivered) return;
                delivered = true;
                inside.stop();
                ClickOn(delivery->findChild<QLineEdit*>(QStringLiteral("Text1")));
                Type(item.Delivered);
                answers.queued << QStringLiteral("Return");  // 已入库
                ClickOn(delivery->findChild<QPushButton*>(QStringLiteral("Command1")));
                QTRY_VERIFY(Active("Form21"));
                if (saved == 1) Shot(QStringLiteral("evening-delivery.png"), {catalogue, delivery});
                ClickOn(delivery->findChild<QPushButton*>(QStringLiteral("Command2")));
            });
            inside.start(100);
            ClickOn(field("Command4"));  // 入 库…
            QTRY_VERIFY(delivered);
            const qint64 id = hall.goods.Catalogue().Items().constLast().Id;
            QTRY_COMPARE(hall.goods.Stock(id), item.Delivered.toLongLong());
            QTRY_VERIFY(Active("Form20"));
        }
        Shot(QStringLiteral("evening-catalogue.png"), {catalogue});
        QCOMPARE(hall.goods.Catalogue().Items()[0].Barcode, QStringLiteral("6901234567892"));
        QCOMPARE(hall.goods.Catalogue().Items()[2].Price, Money::FromFen(1250));
        // The cashier's shift.
        hall.Login.LogOut();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), hall.window.get());
        answers.titles.clear();
        answers.queued << QStringLiteral("Return");  // 是否确定开桌
        Keys(QStringLiteral("3"));
        QTRY_VERIFY(hall.Board.Table(3).IsInUse());
        hall.PassMinutes(65);

        Keys(QStringLiteral("ctrl+3"));
        QTRY_VERIFY(GoodsPicker::Open() && QApplication::activeWindow() == GoodsPicker::Open());
        GoodsPicker* picker = GoodsPicker::Open();
        QTRY_COMPARE(Focused(), QStringLiteral("Form24.Text11"));
        Type(QStringLiteral("kl"));
        QTRY_COMPARE(picker->findChild<QTableWidget*>(QStringLiteral("List11"))->rowCount(), 1);
        Keys(QStringLiteral("Return"));
        QTRY_COMPARE(hall.goods.OnTable(3).size(), 1);
        Type(QStringLiteral("hts"));
        QTRY_COMPARE(picker->findChild<QTableWidget*>(QStringLiteral("List11"))->item(0, 0)->text(),
                     QStringLiteral("红塔山"));
        Keys(QStringLiteral("Return"));
        QTRY_COMPARE(hall.goods.OnTable(3).size(), 2);
        Keys(QStringLiteral("Tab"));
        QTRY_COMPARE(Focused(), QStringLiteral("Form24.Text12"));
        Type(QStringLiteral("6909999000012"));
        Keys(QStringLiteral("Return"));
        QTRY_COMPARE(hall.goods.OnTable(3).size(), 3);
        Shot(QStringLiteral("evening-picker.png"), {picker});
        Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!GoodsPicker::Open() || !GoodsPicker::Open()->isVisible());

        Keys(QStringLiteral("alt+s"));
        QTRY_VERIFY(hall.window->CounterSaleWindow());
        QDialog* sale = hall.window->CounterSaleWindow();
        QTRY_COMPARE(Focused(), QStringLiteral("Form25.Text12"));
        Type(QStringLiteral("6901234567892"));
        Keys(QStringLiteral("Return"));
        QTRY_COMPARE(sale->findChild<QTableWidget*>(QStringLiteral("List12"))->rowCount(), 1);
        ClickOn(sale->findChild<QLineEdit*>(QStringLiteral("Text14")));
        QTRY_COMPARE(Focused(), QStringLiteral("Form25.Text14"));
        Type(QStringLiteral("5"));
        QTRY_COMPARE(sale->findChild<QLabel*>(QStringLiteral("Label51"))->text(),
                     QStringLiteral("1.5"));
        Shot(QStringLiteral("evening-counter-sale.png"), {sale});
        Keys(QStringLiteral("Return"));
        QTRY_VERIFY(!hall.window->CounterSaleWindow());

        answers.queued << QStringLiteral("Return");  // 是否确定结账
        Keys(QStringLiteral("3"));
        QTRY_VERIFY(hall.window->CheckoutWindow());
        QDialog* checkout = hall.window->CheckoutWindow();
        QTRY_COMPARE(Focused(), QStringLiteral("Form2.Text1"));
        Type(QStringLiteral("50"));
        QTRY_COMPARE(checkout->findChild<QLabel*>(QStringLiteral("Label17"))->text(),
                     QStringLiteral("18"));
        QCOMPARE(checkout->findChild<QLabel*>(QStringLiteral("Label12"))->text(),
                 QStringLiteral("10"));
        QCOMPARE(checkout->findChild<QLabel*>(QStringLiteral("Label32"))->text(),
                 QStringLiteral("22"));
        QCOMPARE(checkout->findChild<QLabel*>(QStringLiteral("Label35"))->text(),
                 QStringLiteral("32"));
        Shot(QStringLiteral("evening-checkout.png"), {checkout});
        // 完成后打印小票 ticked by its key, then back to the amount received and Enter.
        Keys(QStringLiteral("alt+p"));
        QTRY_VERIFY(checkout->findChild<QCheckBox*>(QStringLiteral("Check2"))->isChecked());
        ClickOn(checkout->findChild<QLineEdit*>(QStringLiteral("Text1")));
        QTRY_COMPARE(Focused(), QStringLiteral("Form2.Text1"));
        Keys(QStringLiteral("Return"));
        QTRY_VERIFY(!hall.Board.Table(3).IsInUse());
        // The itemised receipt, from the checkout's journal line.
        QPointer<QWidget> receipt;  // it goes when it is closed
        QTRY_VERIFY((receipt = QApplication::activeWindow()) &&
                    receipt->objectName() == QLatin1String("Form9"));
        Shot(QStringLiteral("evening-receipt.png"), {receipt});
        Keys(QStringLiteral("Escape"));
        QTRY_VERIFY(!receipt || !receipt->isVisible());
        QCOMPARE(answers.titles, (QStringList{QStringLiteral("开桌"), QStringLiteral("结账")}));

        // The stock: what came in less what went out, line by line.
        QCOMPARE(hall.goods.Stock(GoodsHall::kCola), 22);
        QCOMPARE(hall.goods.Stock(GoodsHall::kChips), 9);
        // The journal: three goods put on, one sale, one checkout naming the three, whole.
        QCOMPARE(hall.Lines(JournalKinds::kGoodsAdded).size(), 3);
        const QList<JournalLine> sales = hall.Lines(JournalKinds::kCounterSale);
        const QList<JournalLine> checkouts = hall.Lines(JournalKinds::kCheckout);
        QCOMPARE(sales.size(), 1);
        QCOMPARE(checkouts.size(), 1);
        QCOMPARE(GoodsOf(checkouts[0]).Lines.size(), 3);
        QCOMPARE(checkouts[0].AmountFen, qint64(3200));
        QCOMPARE(sales[0].AmountFen, qint64(350));
        QVERIFY(hall.books.CheckWhole().Faults.isEmpty());
        // The day file has the table's record with its charge alone; the sale has none.
        QVERIFY(hall.DayFileText().contains(QStringLiteral("应付金额：10\r\n")));
        QCOMPARE(hall.DayFileText().count(QStringLiteral("应付金额：")), 1);
        // The shift's slip as the cashier sees it (本班, Alt+V).
        Keys(QStringLiteral("alt+v"));
        QTRY_VERIFY(hall.window->Closing()->OpenWindow());
        Shot(QStringLiteral("evening-shift.png"), {hall.window->Closing()->OpenWindow()});
        // The shift: the cash the drawer should hold is the checkout's and the sale's.
        ShiftState shift;
        QVERIFY(shift.Read(hall.books.Path()));
        const QList<CountLine> expected = shift.Compare(ShiftCount{});
        QVERIFY(!expected.isEmpty());
        QCOMPARE(expected[0].Method, QStringLiteral("现金"));
        QCOMPARE(expected[0].ExpectedFen, qint64(3550));
        QCOMPARE(shift.Shift().TakingsFen(), qint64(3550));
    }

    // The next start after an end with goods on a table: the question names them under
    // their table (Enter resumes), and the table has them again.
    void ResumeQuestionNamesTheGoods() {
        GoodsHall before;
        before.Board.OpenTable(3);
        before.Board.OpenTable(6);
        QString error;
        QVERIFY(before.goods.PutOnTable(3, GoodsHall::kCola, 2, before.Clock.Now(), &error));
        QVERIFY(before.goods.PutOnTable(3, GoodsHall::kSmokes, 1, before.Clock.Now(), &error));
        before.Clock.Advance(47 * TableBoard::kMinuteMs);

        TestHall after;
        after.Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\nDanJia6=8\r\n");
        QFile::remove(after.Dir.Folder().StateFilePath());
        QVERIFY(
            QFile::copy(before.Dir.Folder().StateFilePath(), after.Dir.Folder().StateFilePath()));
        after.Clock = before.Clock;
        after.Board.SetStateFile(&after.State);
        QtPrompter prompter;
        const Services services(after.Dir.Folder(), after.Clock, after.Settings, after.Board,
                                after.Login, prompter, after.Log, &after.State);
        MainWindow window(services);
        prompter.SetParent(&window);
        QString asked;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !asked.isEmpty() || !box->windowHandle() ||
                !box->windowHandle()->isExposed() || QApplication::activeWindow() != box)
                return;
            asked = box->text();
            Shot(QStringLiteral("resume-goods.png"), {box});
            XdoDetached({QStringLiteral("key"), QStringLiteral("Return")});
        });
        step.start(100);
        window.MainWindowLoaded();
        QVERIFY2(asked.contains(QStringLiteral("　　商品：可乐×2、红塔山×1　商品合计：19.5元")),
                 qPrintable(asked));
        QVERIFY(after.Board.Table(3).IsInUse());
        QCOMPARE(after.State.TableGoods(3).size(), 2);
    }
};

QTEST_MAIN(TestGoodsOpenbox)
#include "goods_openbox.moc"
