// The closing buttons through a whole evening on the main window's row: who sees which,
// the float confirmed at the next login, 日结 closing the shift then the day, the day left
// open named at login, and the report whose table, chart and CSV agree.

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "ClosingButtons.h"
#include "ClosingSlips.h"
#include "FloatDialog.h"
#include "JournalEvents.h"
#include "PasswordCodec.h"
#include "PaymentEvents.h"
#include "ReportChart.h"
#include "ReportWindow.h"
#include "ShiftCloseDialog.h"
#include "TestHall.h"
#include "WindowTable.h"

// Drives the closing buttons on a bare window, with a new hall, journal and button row for every
// test and data row. Checkouts are written straight into the journal at times the test sets;
// logins and clicks do the rest, and the outcome is read back from dialogs, prompts and the
// journal itself. Order matters: a login may open a dialog by itself, a logout closes the open
// one, and a day close waits for the open shift. The report tests build their own window over the
// same journal.
class TestClosingButtons : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ButtonsByLoginState_data();
    void ButtonsByLoginState();
    void EveningWithHandOverAndDayClose();
    void ClosesHoldTheirSlipsAndAreNotMadeTwice();
    void SlipTextStaysWithinALine_data();
    void SlipTextStaysWithinALine();
    void ReportTableChartAndCsvAgree();
    void ReportShowsBeforeItsFigures();

private:
    void checkout(const QString& when, int table, const QString& due, const QString& received,
                  const QString& cashier);
    QPushButton* button(const char* name) { return window_->findChild<QPushButton*>(name); }

    TestHall* hall_ = nullptr;
    Books* books_ = nullptr;
    QWidget* window_ = nullptr;
    ClosingButtons* buttons_ = nullptr;
};

// Runs before each test and each data row, so none sees another's journal. The password and the
// limit are on disk, and the journal is open and lent to the shared state, before the buttons are
// built on it.
void TestClosingButtons::init() {
    hall_ = new TestHall;
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));
    QVERIFY(hall_->Settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw,
                                         EncodePassword(QStringLiteral("8888"))));
    BooksSettings limit;
    limit.SetDifferenceLimit(*Money::FromText("20"));
    QVERIFY(limit.Save(BooksSettings::PathIn(hall_->Dir.Folder().BooksFolder())));
    books_ = new Books(hall_->Dir.Folder().JournalPath());
    QVERIFY(books_->Open(JournalMark(), {}, hall_->Clock.Now()).Ok);
    hall_->Shared.Journal = books_;
    window_ = new QWidget;
    window_->setObjectName(QStringLiteral("Form1"));
    buttons_ = new ClosingButtons(hall_->Shared, window_);
}

// Takes things down in reverse order: the buttons were built from the hall's shared state, which
// still points at the journal, so the window goes first and the hall last.
void TestClosingButtons::cleanup() {
    delete window_;
    delete books_;
    delete hall_;
}

// Leaves the clock at the time of the checkout, so a test that wants a later time sets it
// afterwards. The received text may be empty, as in the report tests; Settle must still give a
// Payment, which std::get insists on.
void TestClosingButtons::checkout(const QString& when, int table, const QString& due,
                                  const QString& received, const QString& cashier) {
    PaymentInput in;
    in.DueText = due;
    in.ReceivedText = received;
    const QDateTime at = QDateTime::fromString(when, "yyyy-MM-dd hh:mm");
    hall_->Clock.SetWallClock(at);
    QVERIFY(books_->Record(CheckoutEvent({cashier, table, at.addSecs(-3600), 60, "60", due},
                                         std::get<Payment>(Settle(in))),
                           at));
}

void TestClosingButtons::ButtonsByLoginState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("admin");
    QTest::newRow("nobody") << 0 << false << false;
    QTest::newRow("cashier") << 1 << true << false;
    QTest::newRow("administrator") << 2 << true << true;
}

void TestClosingButtons::ButtonsByLoginState() {
    QFETCH(int, state);
    QFETCH(bool, shift);
    QFETCH(bool, admin);
    if (state == 1) hall_->Login.LogInCashier("张三");
    if (state == 2) hall_->Login.LogInAdministrator();
    // A child counts as visible only when its window is shown; without this, every row would read
    // false.
    window_->show();
    QCOMPARE(button("Command7")->isVisible(), shift);
    QCOMPARE(button("Command8")->isVisible(), shift);
    QCOMPARE(button("Command9")->isVisible(), admin);
    QCOMPARE(button("Command10")->isVisible(), admin);
    // Same size as the documented buttons, right of them.
    QCOMPARE(button("Command7")->size(), QSize(TwipsToPixels(1335), TwipsToPixels(615)));
    QCOMPARE(button("Command7")->x(), TwipsToPixels(6600));
    QCOMPARE(button("Command7")->text(), QStringLiteral("交班(&J)"));
}

// Follows the cash through two shifts: 60 + 45 = 105 taken, 100 counted, 60 handed over, 40 left,
// then 40 + 80 = 120 in the second. The float comes from the counted cash; from the expected cash
// it would be 45.
void TestClosingButtons::EveningWithHandOverAndDayClose() {
    hall_->Login.LogInCashier("张三");
    checkout("2026-12-24 19:00", 1, "60", "100", "张三");
    checkout("2026-12-24 20:00", 2, "45", "50", "张三");
    // 张三 closes: 105 expected, 100 counted (短款 5, under the limit), 60 handed over.
    buttons_->ShiftCloseClicked();
    auto* close = qobject_cast<ShiftCloseDialog*>(buttons_->OpenWindow());
    QVERIFY(close);
    TestHall::Type(close, "Text1", "100");
    TestHall::Type(close, "Text2", "60");
    TestHall::Click(close, "Command1");
    TestHall::Click(close, "Command2");
    QVERIFY(close->Saved());
    hall_->Login.LogOut();
    QVERIFY(!buttons_->OpenWindow());  // the logout closed it

    // 李四's first login: the float proposed is 100 − 60 = 40.
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 5)));
    hall_->Login.LogInCashier("李四");
    auto* floatDialog = qobject_cast<FloatDialog*>(buttons_->OpenWindow());
    QVERIFY(floatDialog);
    QCOMPARE(floatDialog->findChild<QLineEdit*>("Text1")->text(), QStringLiteral("40.00"));
    TestHall::Click(floatDialog, "Command1");
    checkout("2026-12-25 02:30", 3, "80", "100", "李四");
    hall_->Login.LogOut();

    // The administrator at 03:00: the shift is closed first (expected 40 + 80), then the day.
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 25), QTime(3, 0)));
    hall_->Login.LogInAdministrator();
    QVERIFY(!qobject_cast<FloatDialog*>(buttons_->OpenWindow()));  // the float was confirmed
    buttons_->DayCloseClicked();
    close = qobject_cast<ShiftCloseDialog*>(buttons_->OpenWindow());
    QVERIFY(close);
    QVERIFY(!buttons_->DaySlipWindow());  // no day close before the shift's is saved
    // Read anew from the journal's path, so it tells what has been written and not what the window
    // shows.
    ShiftState before;
    QVERIFY(before.Read(books_->Path()));
    QVERIFY(!before.DayClosed(QDate(2026, 12, 24)));
    TestHall::Type(close, "Text1", "120");
    TestHall::Click(close, "Command1");
    QCOMPARE(close->findChild<QTableWidget*>("Grid1")->item(0, 1)->text(),
             QStringLiteral("120.00"));
    TestHall::Click(close, "Command2");
    QVERIFY(close->Saved());
    QVERIFY(buttons_->DaySlipWindow());
    const QString slip =
        buttons_->DaySlipWindow()->findChild<QPlainTextEdit*>("Text1")->toPlainText();
    QVERIFY2(slip.contains(QStringLiteral("营业日：2026-12-24")), qPrintable(slip));
    // 60 + 45 + 80: the checkout at 02:30 on the 25th still counts for the 24th.
    QVERIFY2(slip.contains(QStringLiteral("收款合计：185.00")), qPrintable(slip));

    ShiftState after;
    QVERIFY(after.Read(books_->Path()));
    QVERIFY(after.DayClosed(QDate(2026, 12, 24)));
    // Asked as of the 26th, the 25th is not named, because its one checkout so far belongs to the
    // night before.
    QVERIFY(after.UnclosedDays(QDate(2026, 12, 26)).isEmpty());

    // A day left open is named at the next login.
    hall_->Login.LogOut();
    // Written with nobody logged in, as the helper goes past the buttons. It gives the 25th
    // takings of its own, and no day close follows.
    checkout("2026-12-25 19:00", 4, "10", "", "管理员");
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 26), QTime(19, 0)));
    // Cleared so that a message from earlier in the evening cannot pass for the one expected.
    hall_->Prompts.asked.clear();
    hall_->Login.LogInCashier("张三");
    QVERIFY2(hall_->Prompts.Messages().join("\n").contains("2026-12-25"),
             qPrintable(hall_->Prompts.Messages().join("\n")));
}

// Makes one shift close and one day close, tries the shift close again in between, and at the end
// counts the closes the journal holds.
void TestClosingButtons::ClosesHoldTheirSlipsAndAreNotMadeTwice() {
    hall_->Login.LogInCashier("张三");
    checkout("2026-12-24 19:00", 1, "60", "100", "张三");
    buttons_->ShiftCloseClicked();
    auto* close = qobject_cast<ShiftCloseDialog*>(buttons_->OpenWindow());
    QVERIFY(close);
    TestHall::Type(close, "Text1", "60");
    TestHall::Click(close, "Command1");
    TestHall::Click(close, "Command2");
    QVERIFY(close->Saved());
    hall_->Login.LogOut();

    // As after a kill that took the window before it said "saved": the program starts
    // again and the operator, not knowing, closes once more. Nothing happened since the
    // close but the program's own lines: no second close with the same count.
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 10)));
    // The restart is only imitated: the same Books stays open, and the start and login lines are
    // written by hand. They stand after the close, so the buttons must see past them to find that
    // the shift is already closed.
    QVERIFY(books_->Record(JournalEvents::ProgramStart("1"), hall_->Clock.Now()));
    hall_->Login.LogInCashier("张三");
    QVERIFY(books_->Record(JournalEvents::Login(false, "张三"), hall_->Clock.Now()));
    // Put aside so that the check of OpenWindow below speaks for the click on the shift close
    // alone.
    if (buttons_->OpenWindow()) buttons_->OpenWindow()->reject();  // the float, not now
    hall_->Prompts.asked.clear();
    buttons_->ShiftCloseClicked();
    // The cast gives null for no window as well as for one of another kind; what is ruled out is a
    // second shift close.
    QVERIFY(!qobject_cast<ShiftCloseDialog*>(buttons_->OpenWindow()));
    QVERIFY2(hall_->Prompts.Messages().join("\n").contains(QStringLiteral("不用再交班")),
             qPrintable(hall_->Prompts.Messages().join("\n")));
    hall_->Login.LogOut();

    // The administrator's day close then goes straight to the day.
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 25), QTime(2, 0)));
    hall_->Login.LogInAdministrator();
    if (buttons_->OpenWindow()) buttons_->OpenWindow()->reject();
    buttons_->DayCloseClicked();
    QVERIFY(!qobject_cast<ShiftCloseDialog*>(buttons_->OpenWindow()));
    QVERIFY(buttons_->DaySlipWindow());
    const QString daySlip =
        buttons_->DaySlipWindow()->findChild<QPlainTextEdit*>("Text1")->toPlainText();

    // Each close line holds the slip shown, as its text.
    QStringList slips;
    QStringList kinds;
    books_->CheckWhole([&](const JournalLine& l) {
        if (l.Kind != ClosingKinds::kShiftClose && l.Kind != ClosingKinds::kDayClose) return;
        kinds << l.Kind;
        slips << l.Detail(ClosingSlips::kSlipDetail);
    });
    // Must come before slips is indexed, since a wrong number of closes ends the test here. A
    // second shift close would show as a third entry.
    QCOMPARE(kinds, (QStringList{ClosingKinds::kShiftClose, ClosingKinds::kDayClose}));
    QVERIFY2(slips[0].startsWith(QStringLiteral("交班单\n")), qPrintable(slips[0]));
    QVERIFY2(slips[0].contains(QStringLiteral("应有现金：60.00")), qPrintable(slips[0]));
    // Text2 was left untouched, so nothing is handed over.
    QVERIFY2(slips[0].contains(QStringLiteral("上交：0.00")), qPrintable(slips[0]));
    QCOMPARE(slips[1].trimmed(), daySlip.trimmed());
}

void TestClosingButtons::SlipTextStaysWithinALine_data() {
    QTest::addColumn<int>("problems");
    QTest::addColumn<bool>("cut");  // the journal leaves lines to the printed slip
    QTest::newRow("a few problems, whole") << 3 << false;
    // Problems without end since the last slip (a journal edited all over): the printed
    // slip lists them all, the journal its first ones and how many more there are.
    QTest::newRow("thousands, cut") << 5000 << true;
}

// Sends a slip through a day close line and reads it back. Three problems must return unchanged;
// 5000 must return as a true beginning of the slip and a count of the rest.
void TestClosingButtons::SlipTextStaysWithinALine() {
    QFETCH(int, problems);
    QFETCH(bool, cut);
    Slip slip;
    slip.AddTitle(QStringLiteral("交班单"));
    // Each line ends in a tab, a semicolon and a backslash, so the uncut case also proves that
    // these characters survive the way into the journal and back.
    for (int i = 0; i < problems; ++i)
        slip.AddText(QStringLiteral("第%1行 校验值不对：这一行在写入后被改过\t;\\").arg(i + 1));
    // Only a carrier for the slip; the test looks at none of its other values.
    JournalEvent close = DayCloseEvent("管理员", QDate(2026, 12, 24), 1, 2, "abcdef12");
    ClosingSlips::AddSlipText(&close.Details, slip);
    QVERIFY(books_->Record(close, hall_->Clock.Now()));
    QString kept;
    books_->CheckWhole([&](const JournalLine& l) {
        if (l.Kind == ClosingKinds::kDayClose) kept = l.Detail(ClosingSlips::kSlipDetail);
    });
    QVERIFY(!kept.isEmpty());
    // The limit holds for the escaped text, which can be longer than kept itself.
    QVERIFY(JournalLine::Escape(kept, true).size() <= ClosingSlips::kSlipTextBytes);
    if (!cut) {
        QCOMPARE(kept, slip.PlainText());
        return;
    }
    // The lines kept and the lines named as left out make the whole slip.
    const QRegularExpressionMatch more =
        QRegularExpression(QStringLiteral("……（另有 (\\d+) 行，见打印的单据）\n$")).match(kept);
    QVERIFY2(more.hasMatch(), qPrintable(kept.right(80)));
    const QString head = kept.left(more.capturedStart());
    QVERIFY(slip.PlainText().startsWith(head));
    // The title and 5000 problems make 5001 lines. Were 200 of them kept, the closing remark would
    // have to name 4801; a line lost or counted twice breaks the sum.
    QCOMPARE(head.count(QLatin1Char('\n')) + more.captured(1).toInt(), problems + 1);
    // Guards against cutting far too much: more than a twentieth of the slip must remain.
    QVERIFY(head.size() > slip.PlainText().size() / 20);
}

// Checks the same takings in three forms. The 23rd gets 60 + 30.5 = 90.50, as the checkout at
// 01:00 falls in its night, and the 24th gets 44.50, together 135.00.
void TestClosingButtons::ReportTableChartAndCsvAgree() {
    checkout("2026-12-23 20:00", 1, "60", "", "张三");
    checkout("2026-12-24 01:00", 2, "30.5", "", "李四");  // the 23rd's night
    checkout("2026-12-24 20:00", 2, "44.5", "", "张三");
    hall_->Login.LogInAdministrator();
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 0)));
    ReportWindow report(hall_->Shared);
    report.SetRange(QDate(2026, 12, 23), QDate(2026, 12, 24));
    report.SetKind(ReportKind::ByDay);
    // Table and chart are filled when Refresh returns, so the test need not show the window or
    // wait for a signal.
    QVERIFY(report.Refresh());
    const ReportTable& t = report.Table();
    QCOMPARE(t.Rows.size(), 2);
    QCOMPARE(t.Rows[0].value(2), QStringLiteral("90.50"));
    QCOMPARE(t.Rows[1].value(2), QStringLiteral("44.50"));
    QCOMPARE(report.Chart()->Values(), (QList<double>{90.5, 44.5}));
    QCOMPARE(report.Chart()->Categories(), (QStringList{"12-23", "12-24"}));

    report.SetKind(ReportKind::ByCashier);
    QTemporaryDir dir;
    const QString csv = dir.filePath("收银员.csv");
    QVERIFY(report.ExportCsv(csv));
    QList<double> chart;
    for (const QStringList& row : report.Table().Rows) chart.append(row.value(2).toDouble());
    QCOMPARE(report.Chart()->Values(), chart);
    // Placed after the other comparisons, so those have been made even where python3 is absent.
    if (QStandardPaths::findExecutable("python3").isEmpty()) QSKIP("no python3");
    QProcess p;
    // utf-8-sig drops a byte order mark, which would otherwise stick to the first column's name.
    // Decimal keeps the two places, so 104.50 + 30.50 prints as 135.00; a total row in the file
    // would double the sum.
    p.start("python3",
            {"-c",
             "import csv,sys,decimal\n"
             "r=list(csv.DictReader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
             "print(sum(decimal.Decimal(x['收款']) for x in r))",
             csv});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("135.00"));
}

// Looks at the window while its first read is under way and again once the signal has come, then
// cuts a second read short by closing.
void TestClosingButtons::ReportShowsBeforeItsFigures() {
    checkout("2026-12-23 20:00", 1, "60", "", "张三");
    checkout("2026-12-24 20:00", 2, "44.5", "", "张三");
    hall_->Login.LogInAdministrator();
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 0)));
    hall_->Prompts.asked.clear();
    ReportWindow report(hall_->Shared);
    report.SetKind(ReportKind::ByDay);
    // Connected before show, which sets the first read going without a call to Query.
    QSignalSpy shown(&report, &ReportWindow::FiguresShown);
    report.show();
    // Built and shown, the figures still on their way.
    auto* status = report.findChild<QLabel*>("Label3");
    auto* grid = report.findChild<QTableWidget*>("Grid1");
    QVERIFY(status && grid);
    QVERIFY(report.Reading());
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("读取中…"));
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!report.findChild<QPushButton*>("Command2")->isEnabled());
    QVERIFY(shown.wait(10000));
    QVERIFY(report.findChild<QPushButton*>("Command2")->isEnabled());
    QCOMPARE(shown.first().first().toBool(), true);
    QVERIFY(!status->isVisible());
    // No range was set, so the window's own applies: 18 to 24 December, with a row even for days
    // without takings.
    QCOMPARE(report.Table().Rows.size(), 7);  // the week up to today
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(report.Chart()->Values().last(), 44.5);

    // Closed while it reads: the read is over when the window is, and never fills it.
    report.Query();
    QVERIFY(report.Reading());
    QVERIFY(status->isVisible());
    report.close();
    // Asked before any event is processed: close itself must have ended the read by the time it
    // returns.
    QVERIFY(!report.Reading());
    // Gives a late result the chance to arrive; the signal count must still be 1, from the first
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), 1);
    // Covers the read that was broken off as well: closing the window must not bring up an error
    // message.
    QVERIFY(hall_->Prompts.Messages().isEmpty());
}

QTEST_MAIN(TestClosingButtons)
#include "tst_closingbuttons.moc"
