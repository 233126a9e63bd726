// The whole cycle through the main window, as the cashier does it: log in, open table 3,
// let the minutes pass, settle it with the amount received, find the record in the day log.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "CheckoutDialog.h"
#include "Clock.h"
#include "DayLog.h"
#include "Fonts.h"
#include "Gbk.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "StateFile.h"
#include "TestHall.h"
#include "Waker.h"

namespace {

// Drives the real main window with simulated clicks and keys, from the cashier's login to a
// settled table, and then checks the screen, the day log and the state file. Program prepares the
// settings, builds the window and scripts the answers to its prompts; UpToTheCheckout takes each
// test to the same point, 16:47:30 with 30 due. From there one test settles normally, one settles
// with the log folder blocked, and one closes the main window instead. Time moves only when Pass
// is called.
constexpr qint64 kMinute = 60000;
const QString kPassword = QStringLiteral("8888");

// The worked example: 张三 settles table 3 at 16:47:30 on 7 March 2024.
const QString kRecord = QStringLiteral(
    "=====================结账======================\r\n"
    "收银员  ：张三\r\n"
    "桌    号：3\r\n"
    "开桌时间：14:05:12\r\n"
    "结账时间：16:47:30\r\n"
    "接收金额：50\r\n"
    "应付金额：30\r\n"
    "===============================================\r\n"
    "\r\n");

struct Program : TestHall {
    // The settings go in before the window is built and loaded, so that the login finds cashier 1
    // and table 3 has its price of 10.
    Program() {
        Settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw, EncodePassword("admin"));
        Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1), QStringLiteral("张三"));
        Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(1), EncodePassword(kPassword));
        Settings.WriteSetting(SettingsKeys::kDanJia, SettingsKeys::DanJia(3), QStringLiteral("10"));
        window = new MainWindow(Shared);
        window->MainWindowLoaded();
        window->ShowCentred();
    }
    ~Program() { delete window; }

    template <class T>
    T* Find(const QString& name) const { return window->findChild<T*>(name); }
    // The controls of one table share a base name and end in the table number, so "Label4" becomes
    // "Label4(3)".
    QLabel* Panel(const char* base) const {
        return Find<QLabel>(QLatin1String(base) + QStringLiteral("(3)"));
    }
    // The answer is queued first because the question is asked while the click is being handled.
    // The same click opens a free table and asks for the checkout of one in use.
    void ClickTable3(bool yes) {
        Prompts.yesNo.enqueue(yes);
        QTest::mouseClick(Panel("Picture1"), Qt::LeftButton);
    }
    // The clock moves before the waker fires, so that whatever wakes up reads the new time; in the
    // other order the panels would lag behind.
    void Pass(qint64 ms) {
        Clock.Advance(ms);
        Waker->Fire();
    }
    CheckoutDialog* Checkout() const { return qobject_cast<CheckoutDialog*>(window->CheckoutWindow()); }
    // A window closed with deleteLater lives until its deletion event is handled, and no event
    // loop runs here, so those events are sent by hand before the pointer is checked.
    bool CheckoutGone() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->CheckoutWindow() == nullptr;
    }

    // Logs 张三 in, opens table 3 at 14:05:12 and brings up its checkout at 16:47:30.
    void UpToTheCheckout() {
        Prompts.passwords.enqueue(kPassword);
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(Login.OperatorName(), QStringLiteral("张三"));

        ClickTable3(true);
        QCOMPARE(Prompts.asked.last().Text, QStringLiteral("“3”号桌是否确定开桌？"));
        QVERIFY(Board.Table(3).IsInUse());

        Pass(162 * kMinute);
        QCOMPARE(Panel("Label4")->text(), QStringLiteral("2"));
        QCOMPARE(Panel("Label6")->text(), QStringLiteral("42"));
        // 162 minutes lead from 14:05:12 to 16:47:12; these 18 seconds reach the 16:47:30 of the
        // record.
        Pass(18 * 1000);

        ClickTable3(true);
        QCOMPARE(Prompts.asked.last().Text, QStringLiteral("“3”号桌是否确定结账？"));
        QCOMPARE(Prompts.asked.last().Title, QStringLiteral("结账"));
        QVERIFY(Checkout());
        QCOMPARE(Checkout()->findChild<QLabel*>(QStringLiteral("Label12"))->text(),
                 QStringLiteral("30"));
    }
    void Receive50AndPressEnter() {
        auto* received = Checkout()->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClicks(received, QStringLiteral("50"));
        QTest::keyClick(received, Qt::Key_Return);
    }

    QString LogPath() const {
        return Dir.Folder().LogFolder() + QStringLiteral("/2024-3-7.txt");
    }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MainWindow* window = nullptr;
};

}  // namespace

class TestCheckoutCycle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }
    void workedExample();
    void recordKeptWhenTheLogCannotBeWritten();
    void closingTheMainWindowDiscardsTheCheckout();
};

void TestCheckoutCycle::workedExample() {
    Program program;
    program.UpToTheCheckout();
    // A failed QCOMPARE in the helper leaves only the helper; without this line the test would go
    // on with a checkout that may not exist.
    if (QTest::currentTestFailed()) return;
    program.Receive50AndPressEnter();

    QVERIFY(program.CheckoutGone());
    const QByteArray bytes = Program::Bytes(program.LogPath());
    // GBK takes two bytes for each Chinese character. With their line ends the nine lines give
    // 49+16+13+20+20+14+14+49+2 bytes.
    QCOMPARE(bytes.size(), 197);
    QCOMPARE(bytes, Gbk::Encode(kRecord));
    QVERIFY(!program.Board.Table(3).IsInUse());
    QCOMPARE(program.Panel("Label2")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(program.Panel("Label4")->text(), QStringLiteral("0"));
    QCOMPARE(program.Panel("Label6")->text(), QStringLiteral("0"));
    QVERIFY(!program.Waker->Armed());
    QCOMPARE(program.Prompts.Messages(), QStringList());
}

void TestCheckoutCycle::recordKeptWhenTheLogCannotBeWritten() {
    Program program;
    // Tests run as root, whom read-only modes do not stop: a file stands where the folder was.
    const QString logFolder = program.Dir.Folder().LogFolder();
    QVERIFY(QDir(logFolder).removeRecursively());
    QFile blocker(logFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    program.UpToTheCheckout();
    if (QTest::currentTestFailed()) return;
    program.Receive50AndPressEnter();

    QVERIFY(program.CheckoutGone());
    QVERIFY(!program.Board.Table(3).IsInUse());
    const QStringList messages = program.Prompts.Messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith(QStringLiteral("日志写入失败: ")));
    QVERIFY(messages[0].contains(QStringLiteral("收银员  ：张三\n桌    号：3\n")));
    QVERIFY(messages[0].contains(QStringLiteral("程序已把它保存在球桌状态文件中")));
    QCOMPARE(program.Log.PendingCount(), 1);

    // At program end the kept record still has nowhere in 日志 to go: it stays in the
    // state file, whole, for the next start.
    QCOMPARE(program.Log.Shutdown(), 0);
    // A second StateFile reads the record back from disk, so the check does not lean on what the
    // program still holds in memory.
    StateFile again(program.Dir.Folder().StateFilePath());
    QCOMPARE(again.Load(program.Clock.Now()).Problems, QStringList());
    QCOMPARE(again.UnwrittenCount(), 1);
    QCOMPARE(again.Unwritten().first().Bytes, Gbk::Encode(kRecord));
}

void TestCheckoutCycle::closingTheMainWindowDiscardsTheCheckout() {
    Program program;
    program.UpToTheCheckout();
    if (QTest::currentTestFailed()) return;
    auto* received = program.Checkout()->findChild<QLineEdit*>(QStringLiteral("Text1"));
    QTest::keyClicks(received, QStringLiteral("50"));

    program.window->close();
    QVERIFY(program.CheckoutGone());
    QVERIFY(!QFile::exists(program.LogPath()));
    // A record that could not be written would leave no file either; the count of zero shows that
    // none is waiting.
    QCOMPARE(program.Log.PendingCount(), 0);
}

QTEST_MAIN(TestCheckoutCycle)
#include "tst_checkoutcycle.moc"
