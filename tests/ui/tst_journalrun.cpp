// The journal as the program writes it over two runs of the main window on the program's
// own services: the start, logins, openings, a checkout through the checkout dialog, a
// void, the program's end with a table in use, and the next start's resume answer, in
// that order, numbered without a gap and chained; the day file holds the same checkout in
// its own record format, byte for byte.

#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "BackgroundCheck.h"
#include "Books.h"
#include "JournalCheck.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "PaymentEvents.h"
#include "TestHall.h"

namespace {

// One run of the program on a hall folder: the services as main() builds them, on the
// test's clock.
struct Run {
    Run(const ProgramFolder& folder, ManualClock& clock)
        : clock_(clock), settings(folder), state(folder.StateFilePath()), board(clock, waker),
          log(folder, clock, state), books(folder.JournalPath()) {
        books.SetStateFile(&state);
        board.SetStateFile(&state);
        board.SetBooks(&books);
        services = Services(folder, clock, settings, board, login, prompts, log, &state);
        services.Journal = &books;
        window = std::make_unique<MainWindow>(services);
        prompts.yesNo << true;  // the resume question
        window->MainWindowLoaded();
    }
    void Click(int n) {
        prompts.yesNo << true;
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(n)), Qt::LeftButton);
    }
    void PassMinutes(int count) {
        for (int i = 0; i < count; ++i) {
            clock_.Advance(TableBoard::kMinuteMs);
            waker->Fire();
        }
    }
    ManualClock& clock_;
    FakeWaker* waker = new FakeWaker;
    SettingsFile settings;
    StateFile state;
    TableBoard board;
    DayLog log;
    LoginStatus login;
    ScriptedPrompter prompts;
    Books books;
    Services services;
    std::unique_ptr<MainWindow> window;
};

QStringList Kinds(const QString& path, QList<JournalLine>* lines = nullptr) {
    QStringList kinds;
    const JournalCheckResult r = JournalCheck::Whole(path, {}, [&](const JournalLine& l) {
        kinds << (l.Table ? QStringLiteral("%1 %2").arg(l.Kind).arg(l.Table) : l.Kind);
        if (lines) lines->append(l);
    });
    return kinds;
}

}  // namespace

class TestJournalRun : public QObject {
    Q_OBJECT
private slots:
    void twoRunsInTheJournal();
};

void TestJournalRun::twoRunsInTheJournal() {
    TestFolder dir;
    ManualClock clock;
    dir.WriteSettingsBytes(Gbk::Encode(
        QStringLiteral("[DanJia]\r\nDanJia3=10\r\nDanJia5=10\r\n[Master]\r\nPsw=%1\r\n[Cashier]\r\nName1=张三\r\nPsw1=%1\r\n")
            .arg(EncodePassword(QStringLiteral("123")))));
    const QString path = dir.Folder().JournalPath();
    {
        Run run(dir.Folder(), clock);
        run.login.LogInCashier(QStringLiteral("张三"));
        run.Click(3);
        run.Click(5);
        run.PassMinutes(162);
        run.Click(3);
        auto* received = run.window->CheckoutWindow()->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClicks(received, QStringLiteral("50"));
        QTest::keyClick(received, Qt::Key_Return);
        QVERIFY(!run.board.Table(3).IsInUse());
        run.login.LogOut();
        run.login.LogInAdministrator();
        Books::CheckoutEntry entry;
        const QList<Books::CheckoutEntry> recent = run.books.RecentCheckouts(10);
        QCOMPARE(recent.size(), 1);
        QVERIFY(run.books.Record(VoidEvent(QStringLiteral("管理员"), recent.first().Line, QStringLiteral("重复结账"), true,
                                           PayMethod::Cash),
                                 clock.Now()));
        QVERIFY(run.books.FindCheckout(recent.first().Line.Seq, &entry) && entry.Voided);
        // Ended by the desktop with table 5 in use: it stays for the next start.
        run.window->KeepTablesOnClose();
        run.window->close();
    }
    QList<JournalLine> lines;
    QCOMPARE(Kinds(path, &lines), (QStringList{"开机", "登录", "开桌 3", "开桌 5", "结账 3", "注销", "登录",
                                               "作废 3", "未结账关闭 5", "关机"}));
    const JournalLine& checkout = lines[4];
    QCOMPARE(checkout.Operator, QStringLiteral("张三"));
    QCOMPARE(checkout.AmountFen, qint64(3000));
    QCOMPARE(checkout.Detail(MoneyDetails::kReceived), QStringLiteral("50"));
    QCOMPARE(checkout.Detail(MoneyDetails::kChange), QStringLiteral("20"));
    QCOMPARE(lines[7].VoidsFen, qint64(3000));
    QCOMPARE(lines[8].Detail(QStringLiteral("分钟")), QStringLiteral("162"));
    QCOMPARE(lines[8].Detail(QStringLiteral("保留")), QStringLiteral("是"));
    QCOMPARE(lines[0].Operator, QStringLiteral("无"));

    // The next start resumes table 5.
    clock.Advance(5 * 60000);
    {
        Run run(dir.Folder(), clock);
        QCOMPARE(run.books.LastSeq(), qint64(12));
        QVERIFY(run.board.Table(5).IsInUse());
    }
    QCOMPARE(Kinds(path).mid(10), (QStringList{"开机", "恢复球桌 5"}));
    const JournalCheckResult whole = JournalCheck::Whole(path, {});
    QVERIFY(whole.Faults.isEmpty());
    QCOMPARE(whole.LastSeq, qint64(12));
    QCOMPARE(whole.TakingsFen, qint64(3000));
    QCOMPARE(whole.VoidsFen, qint64(3000));

    // The day file has the checkout in its own format, and nothing of the void.
    QFile day(dir.Folder().LogFolder() + QStringLiteral("/2024-3-7.txt"));
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), Gbk::Encode(QStringLiteral("=====================结账======================\r\n"
                                                       "收银员  ：张三\r\n桌    号：3\r\n开桌时间：14:05:12\r\n"
                                                       "结账时间：16:47:12\r\n接收金额：50\r\n应付金额：30\r\n"
                                                       "===============================================\r\n\r\n")));
}

QTEST_MAIN(TestJournalRun)
#include "tst_journalrun.moc"
