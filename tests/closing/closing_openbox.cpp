// The closing windows on a real X server with a window manager, through an evening: two
// cashiers, a shift close with a difference, the hand-over, a checkout past midnight, the
// administrator's day close, the report with its chart. Every window on the screen, no text
// cut. With QINVAR_SCREENS set to a folder, each screen is saved there as a PNG.

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "ClosingButtons.h"
#include "FloatDialog.h"
#include "Gbk.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "PaymentEvents.h"
#include "ReportChart.h"
#include "ReportWindow.h"
#include "ShiftCloseDialog.h"
#include "TestHall.h"
#include "TextsFit.h"

// Plays one night as a single test, so every step stands on the journal the earlier ones left.
// Checkouts are written straight into it, while the closes, the hand-over and the report go
// through the real dialogs. The cash left by one cashier becomes the next one's float, and the
// day's total must come out the same in the slip and the chart. Between steps, shoot checks each
// window and can save the screen.
class ClosingOpenbox : public QObject {
    Q_OBJECT
private slots:
    void Evening();

private:
    void checkout(const QString& when, int table, const QString& due, const QString& received,
                  const QString& cashier);
    void shoot(const QString& name, QWidget* window);

    TestHall hall_;
    // Points at the local Books of Evening, so checkout can run only between its assignment there
    // and the end of that test.
    Books* books_ = nullptr;
};

// Moves the clock to the minute of the checkout before recording it. The due amount is taken as
// passed, not worked out from the ninety minutes: the evening uses 60, 45 and 120 for equal
// stretches.
void ClosingOpenbox::checkout(const QString& when, int table, const QString& due,
                              const QString& received, const QString& cashier) {
    PaymentInput in;
    in.DueText = due;
    in.ReceivedText = received;
    const QDateTime at = QDateTime::fromString(when, "yyyy-MM-dd hh:mm");
    hall_.Clock.SetWallClock(at);
    QVERIFY(books_->Record(CheckoutEvent({cashier, table, at.addSecs(-5400), 90, "40", due},
                                         std::get<Payment>(Settle(in))),
                           at));
}

void ClosingOpenbox::shoot(const QString& name, QWidget* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An exposed window may still be painting or being placed by the window manager; the pause
    // gives both time before its position is judged.
    QTest::qWait(300);
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 runs off the screen").arg(window->windowTitle())));
    VerifyTextsFit(window);
    // The checks above run with or without a folder; only the picture depends on it. The folder
    // must exist, as save does not create it.
    const QString dir = qEnvironmentVariable("QINVAR_SCREENS");
    if (dir.isEmpty()) return;
    const QPixmap shot = window->screen()->grabWindow(0);
    QVERIFY(shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void ClosingOpenbox::Evening() {
    // One password serves the administrator and both cashiers, since arg puts it in place of every
    // %1.
    hall_.Dir.WriteSettingsBytes(Gbk::Encode(
        QStringLiteral("[DanJia]\r\nDanJia1=40\r\n[Master]\r\nPsw=%1\r\n[Cashier]\r\nName1=张三\r\n"
                       "Psw1=%1\r\nName2=李四\r\nPsw2=%1\r\n")
            .arg(EncodePassword(QStringLiteral("123")))));
    BooksSettings limit;
    limit.SetDifferenceLimit(*Money::FromText("20"));
    QVERIFY(limit.Save(BooksSettings::PathIn(hall_.Dir.Folder().BooksFolder())));
    hall_.Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));
    // Declared before the window, so it is destroyed after it; the shared state is given the
    // address of this local.
    Books books(hall_.Dir.Folder().JournalPath());
    books_ = &books;
    QVERIFY(books.Open(JournalMark(), {}, hall_.Clock.Now()).Ok);
    hall_.Shared.Journal = &books;
    MainWindow window(hall_.Shared);
    window.MainWindowLoaded();
    window.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The frame differs in size from the window only once the window manager has added its border,
    // and shoot measures that frame.
    QTRY_VERIFY(window.frameGeometry().size() != window.size());

    hall_.Login.LogInCashier("张三");
    checkout("2026-12-24 19:30", 1, "60", "100", "张三");
    checkout("2026-12-24 21:10", 2, "45", "50", "张三");
    QTest::qWait(100);
    shoot("closing-buttons", &window);

    ClosingButtons* closing = window.Closing();
    closing->ShiftCloseClicked();
    auto* close = qobject_cast<ShiftCloseDialog*>(closing->OpenWindow());
    QVERIFY(close);
    TestHall::Type(close, "Text3(0)", "1");  // 100 yuan: the grid fills the count
    // Takings of 60 + 45 make 105 expected. One 100 note is 5 short, under the limit of 20, and
    // handing over 60 leaves 40 as the next float.
    TestHall::Type(close, "Text2", "60");
    shoot("shift-close-count", close);
    // The count goes in before Command1 brings up the expected amount; Command2 then saves.
    TestHall::Click(close, "Command1");
    shoot("shift-close-expected", close);
    TestHall::Click(close, "Command2");
    QVERIFY(close->Saved());
    hall_.Login.LogOut();

    hall_.Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 5)));
    hall_.Login.LogInCashier("李四");
    auto* hand = qobject_cast<FloatDialog*>(closing->OpenWindow());
    QVERIFY(hand);
    shoot("hand-over", hand);
    TestHall::Click(hand, "Command1");
    checkout("2026-12-25 02:40", 3, "120", "150", "李四");
    hall_.Login.LogOut();

    hall_.Clock.SetWallClock(QDateTime(QDate(2026, 12, 25), QTime(3, 0)));
    hall_.Login.LogInAdministrator();
    // 李四's shift is still open, so the day close brings up the shift close first.
    closing->DayCloseClicked();
    close = qobject_cast<ShiftCloseDialog*>(closing->OpenWindow());
    QVERIFY(close);
    // The float of 40 plus the 120 taken at 02:40.
    TestHall::Type(close, "Text1", "160");
    TestHall::Click(close, "Command1");
    TestHall::Click(close, "Command2");
    QVERIFY(close->Saved());
    QVERIFY(closing->DaySlipWindow());
    shoot("day-close", closing->DaySlipWindow());
    const QString slip =
        closing->DaySlipWindow()->findChild<QPlainTextEdit*>("Text1")->toPlainText();
    // 60 + 45 + 120: the checkout after midnight still belongs to the 24th.
    QVERIFY2(slip.contains(QStringLiteral("收款合计：225.00")), qPrintable(slip));
    // shoot grabs the whole screen, so an open slip could stand in the report's pictures.
    closing->DaySlipWindow()->close();

    closing->ReportClicked();
    auto* report = qobject_cast<ReportWindow*>(closing->OpenWindow());
    QVERIFY(report);
    report->SetRange(QDate(2026, 12, 18), QDate(2026, 12, 24));
    report->SetKind(ReportKind::ByDay);
    QVERIFY(report->Refresh());
    // The range ends on the 24th, so the last bar must repeat the slip's total.
    QCOMPARE(report->Chart()->Values().last(), 225.0);
    shoot("report", report);
    report->SetKind(ReportKind::ByHour);
    shoot("report-hours", report);

    // Asked again: the window stays up with 读取中… over the table until the figures come.
    const QList<double> hours = report->Chart()->Values();
    QSignalSpy shown(report, &ReportWindow::FiguresShown);
    report->Query();
    QVERIFY(report->Reading());
    VerifyTextsFit(report);
    const QString dir = qEnvironmentVariable("QINVAR_SCREENS");
    // Taken with grab and not with shoot, whose waiting runs the event loop and could let the
    // figures arrive before the picture.
    if (!dir.isEmpty()) QVERIFY(report->grab().save(dir + QStringLiteral("/report-reading.png")));
    QVERIFY(shown.wait(10000));
    QCOMPARE(report->Chart()->Values(), hours);
}

QTEST_MAIN(ClosingOpenbox)
#include "closing_openbox.moc"
