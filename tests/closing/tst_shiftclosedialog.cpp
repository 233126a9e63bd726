// 交班 as the operator meets it: the count typed before anything expected is shown, then
// expected against counted; above the limit nothing is saved without the administrator's
// password; the close is in the journal once, whatever is clicked after.

#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "PasswordCodec.h"
#include "PaymentEvents.h"
#include "ShiftCloseDialog.h"
#include "TestHall.h"

namespace {

// Counts the closes in the journal file on disk by their tab-framed type word, so a test sees what
// was written and not what the dialog believes. A file that can't be opened gives -1, which
// differs from both 0 and 1, so "nothing saved" can't pass on an unreadable journal.
int Closes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().count(QByteArrayLiteral("\t交班\t"));
}

}  // namespace

// Each test builds the real dialog on a hall with a scripted prompter, types into fields found by
// object name, and checks both the widgets and the journal file. init() runs before every test and
// every data row, so each starts from a fresh journal with one cash payment of 60.
class TestShiftCloseDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void BlindCountThenExpectedAndPasswordAboveLimit();
    void WithinTheLimitNeedsNoPassword();
    void GridOfNotesFillsTheCount();
    void BadAmountIsRefused_data();
    void BadAmountIsRefused();

private:
    TestHall* hall_ = nullptr;
    // Lent to the dialog through hall_->Shared.Journal, but owned here and deleted in cleanup().
    Books* books_ = nullptr;
};

// Leaves the hall as it is late in a shift: password 8888 stored in encoded form, the journal
// open, one payment recorded two hours before the clock's 22:00, and 张三 logged in. Every expected
// figure below comes from that one payment.
void TestShiftCloseDialog::init() {
    hall_ = new TestHall;
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(22, 0)));
    QVERIFY(hall_->Settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw,
                                         EncodePassword(QStringLiteral("8888"))));
    books_ = new Books(hall_->Dir.Folder().JournalPath());
    QVERIFY(books_->Open(JournalMark(), {}, hall_->Clock.Now()).Ok);
    hall_->Shared.Journal = books_;
    PaymentInput in;
    in.DueText = "60";
    in.ReceivedText = "100";
    // Settle returns a variant; std::get throws if the input was refused, so a bad fixture stops
    // here. With 60 due and 100 received, the drawer gains 60, the figure the grid must show
    // later, not 100.
    const Payment paid = std::get<Payment>(Settle(in));
    const QDateTime at(QDate(2026, 12, 24), QTime(20, 0));
    QVERIFY(
        books_->Record(CheckoutEvent({"张三", 1, at.addSecs(-3600), 60, "60", "60"}, paid), at));
    hall_->Login.LogInCashier(QStringLiteral("张三"));
}

// The journal goes first: it was opened on a path inside hall_'s folder. The dialogs are locals of
// the tests, so they are already gone when both are deleted.
void TestShiftCloseDialog::cleanup() {
    delete books_;
    delete hall_;
}

// Walks one close from the blind count to the journal. Expected 60.00 against counted 55.00 is
// 5.00 short; 50 of the 55 is handed over, so 5.00 stays as the next float.
void TestShiftCloseDialog::BlindCountThenExpectedAndPasswordAboveLimit() {
    ShiftCloseDialog dialog(hall_->Shared);
    QVERIFY(dialog.Ready());
    auto* grid = dialog.findChild<QTableWidget*>("Grid1");
    QVERIFY(grid->isHidden());
    QCOMPARE(grid->rowCount(), 0);  // nothing expected is known on screen before the count
    QVERIFY(!dialog.findChild<QPushButton*>("Command2")->isEnabled());
    TestHall::Type(&dialog, "Text1", "55");
    TestHall::Type(&dialog, "Text2", "50");
    TestHall::Click(&dialog, "Command1");
    QVERIFY(!grid->isHidden());
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("现金"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("60.00"));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("55.00"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("短款 5.00"));
    // Once the expected figures are on screen the count is locked, otherwise the operator could
    // alter it to match them.
    QVERIFY(dialog.findChild<QLineEdit*>("Text1")->isReadOnly());

    // No limit set: any difference needs the administrator. Cancelled, then wrong: nothing.
    TestHall::Click(&dialog, "Command2");
    hall_->Prompts.passwords.enqueue(QStringLiteral("1234"));
    TestHall::Click(&dialog, "Command2");
    // Two clicks have been made by now, one with no password queued and one with 1234, and neither
    // may leave a trace in the file.
    QCOMPARE(Closes(books_->Path()), 0);
    QVERIFY(!dialog.Saved());
    hall_->Prompts.passwords.enqueue(QStringLiteral("8888"));
    TestHall::Click(&dialog, "Command2");
    QVERIFY(dialog.Saved());
    QCOMPARE(Closes(books_->Path()), 1);
    // Even with the password at hand, a second click or call saves no second close.
    hall_->Prompts.passwords.enqueue(QStringLiteral("8888"));
    // Two right passwords are queued, one for each attempt below. If either attempt got as far as
    // asking, it would be let through and a second close would show in the count.
    hall_->Prompts.passwords.enqueue(QStringLiteral("8888"));
    dialog.findChild<QPushButton*>("Command2")->click();
    // Calls the slot by name, which works even when the button is disabled, so the guard against a
    // second save has to be in the slot as well.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "saveClicked", Qt::DirectConnection));
    QCOMPARE(Closes(books_->Path()), 1);

    // Reads the journal afresh, so these checks cover what the next shift will find. The proposed
    // float is 55 - 50 = 5 yuan, held as 500 fen.
    ShiftState after;
    QVERIFY(after.Read(books_->Path()));
    QVERIFY(after.FloatPending());
    QCOMPARE(after.ProposedFloatFen(), 500);
    QCOMPARE(after.LastClose()->Operator, QStringLiteral("张三"));
}

// The difference is again 60 - 55 = 5, now under a limit of 10. The limit is saved before the
// dialog is made, so it is in place whenever the dialog reads it. Text2 stays empty, which is
// accepted.
void TestShiftCloseDialog::WithinTheLimitNeedsNoPassword() {
    BooksSettings settings;
    settings.SetDifferenceLimit(*Money::FromText("10"));
    QVERIFY(settings.Save(BooksSettings::PathIn(hall_->Dir.Folder().BooksFolder())));
    ShiftCloseDialog dialog(hall_->Shared);
    TestHall::Type(&dialog, "Text1", "55");
    TestHall::Click(&dialog, "Command1");
    TestHall::Click(&dialog, "Command2");
    QVERIFY(dialog.Saved());
    // Looks at the kind of each prompt, not at their number: other messages may appear, a password
    // question may not.
    for (const auto& a : hall_->Prompts.asked) {
        QVERIFY(a.What != ScriptedPrompter::Kind::Password);
    }
    QCOMPARE(Closes(books_->Path()), 1);
}

// The total follows the typing with no button pressed: 2 x 100 + 3 x 20 + 1 x 0.5 + 4 x 0.1 =
// 260.90. Denominations left blank add nothing.
void TestShiftCloseDialog::GridOfNotesFillsTheCount() {
    ShiftCloseDialog dialog(hall_->Shared);
    TestHall::Type(&dialog, "Text3(0)", "2");  // 100
    TestHall::Type(&dialog, "Text3(2)", "3");  // 20
    TestHall::Type(&dialog, "Text3(6)", "1");  // 0.5
    TestHall::Type(&dialog, "Text3(7)", "4");  // 0.1
    QCOMPARE(dialog.findChild<QLineEdit*>("Text1")->text(), QStringLiteral("260.90"));
}

// The first three rows leave the handed-over field empty, so the count alone is at fault. In the
// last both amounts are valid, and only their relation, 60 out of 55, is wrong.
void TestShiftCloseDialog::BadAmountIsRefused_data() {
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("handed");
    QTest::newRow("letters") << "五十"
                             << "";
    QTest::newRow("negative") << "-5"
                              << "";
    QTest::newRow("below the fen") << "55.555"
                                   << "";
    QTest::newRow("handed over more than counted") << "55"
                                                   << "60";
}

// A refused amount must give exactly one message and keep the grid hidden; showing it would reveal
// the expected figures before a valid count exists.
void TestShiftCloseDialog::BadAmountIsRefused() {
    QFETCH(QString, cash);
    QFETCH(QString, handed);
    ShiftCloseDialog dialog(hall_->Shared);
    TestHall::Type(&dialog, "Text1", cash);
    TestHall::Type(&dialog, "Text2", handed);
    TestHall::Click(&dialog, "Command1");
    QVERIFY(dialog.findChild<QTableWidget*>("Grid1")->isHidden());
    QCOMPARE(hall_->Prompts.Messages().size(), 1);
}

QTEST_MAIN(TestShiftCloseDialog)
#include "tst_shiftclosedialog.moc"
