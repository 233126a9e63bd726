// The checkout dialog against a real board, login status and day log in a throw-away
// program folder; the clock is moved by hand and the prompts are scripted.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "CheckoutDialog.h"
#include "ChargeRule.h"
#include "Clock.h"
#include "DayLog.h"
#include "Fonts.h"
#include "Gbk.h"
#include "LoginStatus.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "TableBoard.h"
#include "TestHall.h"
#include "Waker.h"

namespace {

// Checks the checkout dialog on its own, without the main window, by typing into it and then
// comparing its labels, the board and the text of the day log. Hall loads the prices, logs a
// cashier in, moves time and shows the dialog; the tests differ in what they do between Show and
// the final look. OpenFor and Pass bring the board up to the new time, while advancing the clock
// alone leaves the board to catch up later. Each test builds its own Hall, so tables, logs and
// prompts do not carry over.
constexpr qint64 kMinute = 60000;

// Prices as the hall's settings file holds them; table 6 has none, table 7 a bad one,
// table 8 the dearest a price can be.
const QByteArray kPrices =
    "[DanJia]\r\nDanJia3=10\r\nDanJia4=8.2\r\nDanJia5=8\r\nDanJia7=abc\r\nDanJia8=999\r\n";

struct Hall : TestHall {
    // The prices are written before the board loads them. A cashier is logged in because the
    // record names him and because a logout closes the dialog.
    Hall() {
        Dir.WriteSettingsBytes(kPrices);
        Board.LoadPrices(Settings);
        Login.LogInCashier(QStringLiteral("张三"));
    }

    // Opens table n now and lets the given minutes pass on the board.
    void OpenFor(int n, int minutes) {
        Board.OpenTable(n);
        // Time passes for tables opened earlier as well, so two calls in a row give the first
        // table the minutes of both.
        Pass(minutes);
    }
    void Pass(int minutes) {
        Clock.Advance(minutes * kMinute);
        Board.CatchUp();
    }

    // The QPointer is null once the dialog has been deleted, and deleting null does nothing, so a
    // test may end with the dialog open or closed. This runs before the base's members, on which
    // the dialog was built, are destroyed.
    ~Hall() { delete dialog; }

    // The dialog as the main window shows it: single, deleted when closed.
    CheckoutDialog* Show(int n) {
        // The lambda is called only if no dialog is open; otherwise the same one is kept, and
        // OpenCheckout fills it anew.
        ShowSingle(dialog, [this] { return new CheckoutDialog(Shared); });
        dialog->OpenCheckout(n);
        return dialog;
    }
    // A closed dialog is deleted by a posted event, which is sent here by hand as no event loop
    // runs; the QPointer then turns null. A check that the dialog stays has to come through here
    // too, or a pending deletion would be missed.
    bool DialogGone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    // Labels are tried first, then edit fields, so Text1 can be read like a label; the name has to
    // belong to one of the two.
    QString Text(const char* name) const {
        if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name))) return label->text();
        return dialog->findChild<QLineEdit*>(QLatin1String(name))->text();
    }
    QLineEdit* Received() const { return dialog->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QPushButton* Button(const char* name) const {
        return dialog->findChild<QPushButton*>(QLatin1String(name));
    }

    QString LogPath() const {
        return Dir.Folder().LogFolder() + QLatin1Char('/') +
               DayLog::FileNameFor(Clock.Now().date());
    }
    // A log that is missing or cannot be opened reads as empty text, which no expected record
    // matches.
    QString LogText() const {
        QFile file(LogPath());
        return file.open(QIODevice::ReadOnly) ? Gbk::Decode(file.readAll()) : QString();
    }

    QPointer<CheckoutDialog> dialog;
};

// Gives the whole text of one record, to be compared with the whole file, so that an extra or
// missing line shows. The cashier is fixed to the one Hall logs in; finishTime is the moment of
// finishing, not of opening the dialog.
QString Record(const QString& table, const QString& openTime, const QString& finishTime,
               const QString& received, const QString& due) {
    return QStringLiteral("=====================结账======================\r\n"
                          "收银员  ：张三\r\n"
                          "桌    号：%1\r\n"
                          "开桌时间：%2\r\n"
                          "结账时间：%3\r\n"
                          "接收金额：%4\r\n"
                          "应付金额：%5\r\n"
                          "===============================================\r\n"
                          "\r\n")
        .arg(table, openTime, finishTime, received, due);
}

}  // namespace

class TestCheckoutDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }
    void windowAsLaidOut();
    void filledForTable3();
    void changeFollowsText_data();
    void changeFollowsText();
    void changeInSinglePrecision();
    void finishSettlesAndLogs_data();
    void finishSettlesAndLogs();
    void emptyReceivedIsRecordedEmpty();
    void escapeDoesNothing();
    void leaveWithoutEffect_data();
    void leaveWithoutEffect();
    void refillForAnotherTable();
    void figuresAreCopies();
    void logoutClosesIt();
    void invalidPriceIsTold_data();
    void invalidPriceIsTold();
    void unwrittenRecordIsReportedAndKept();
    void figuresNeverCoverTheirUnits_data();
    void figuresNeverCoverTheirUnits();
    void screenshot();
};

void TestCheckoutDialog::windowAsLaidOut() {
    Hall hall;
    hall.OpenFor(3, 162);
    CheckoutDialog* dialog = hall.Show(3);

    QCOMPARE(dialog->objectName(), QStringLiteral("Form2"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("结账"));
    QVERIFY(!dialog->isModal());
    // 3150 x 4245 twips as documented, grown downward by the goods and to the right by the
    // payment: 6150 x 7500.
    QCOMPARE(dialog->size(), QSize(410, 500));
    // At 15 twips to the pixel, 6150 x 7500 is 410 x 500. Equal limits keep the user from resizing
    // the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!dialog->windowIcon().isNull());

    // The texts whose blanks count.
    QCOMPARE(hall.Text("Label1"), QStringLiteral("桌    号："));
    QCOMPARE(hall.Text("Label11"), QStringLiteral("应付费用："));
    QCOMPARE(hall.Text("Label16"), QStringLiteral("找    零："));
    QCOMPARE(hall.Button("Command1")->text(), QStringLiteral("完 成"));
    QCOMPARE(hall.Button("Command2")->text(), QStringLiteral("取 消"));

    for (const char* name : {"Label12", "Label17"}) {
        auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSizeF(), 15.75);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    QCOMPARE(hall.Received()->font().pointSizeF(), 15.75);
    QVERIFY(!hall.Received()->font().bold());

    // Qt lets Enter press a default or auto-default button of a dialog. Neither button is one, so
    // Enter in Text1 finishes only through the dialog's own handling.
    for (const char* name : {"Command1", "Command2"}) {
        QVERIFY(!hall.Button(name)->isDefault());
        QVERIFY(!hall.Button(name)->autoDefault());
    }
    // The chain also holds widgets that cannot take the focus, such as labels; they are skipped to
    // get the order in which Tab moves.
    QWidget* next = hall.Received()->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    QCOMPARE(next, hall.Button("Command1"));
    next = next->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    QCOMPARE(next, hall.Button("Command2"));
}

void TestCheckoutDialog::filledForTable3() {
    Hall hall;
    hall.Board.OpenTable(3);
    // The board has not woken for these minutes yet: the filling catches it up first.
    hall.Clock.Advance(162 * kMinute);
    CheckoutDialog* dialog = hall.Show(3);

    QCOMPARE(hall.Text("Label2"), QStringLiteral("3"));
    QCOMPARE(hall.Text("Label5"), QStringLiteral("14:05:12"));
    QCOMPARE(hall.Text("Label7"), QStringLiteral("2"));
    QCOMPARE(hall.Text("Label9"), QStringLiteral("42"));
    // 2 时 42 分 is charged as three hours at 10.
    QCOMPARE(hall.Text("Label12"), QStringLiteral("30"));
    QCOMPARE(hall.Text("Text1"), QString());
    QCOMPARE(hall.Text("Label17"), QStringLiteral("0"));
    QCOMPARE(dialog->focusWidget(), hall.Received());
    QVERIFY(hall.Prompts.asked.isEmpty());
}

// Each row is typed against 30 due. Deleting one digit of "50" leaves 5, hence -25; deleting both
// leaves an empty field, which gives 0 and not -30.
void TestCheckoutDialog::changeFollowsText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("change");
    QTest::newRow("50 received") << "50" << 0 << "20";
    QTest::newRow("deleted again") << "50" << 2 << "0";
    QTest::newRow("one digit deleted") << "50" << 1 << "-25";
    QTest::newRow("less than due") << "10" << 0 << "-20";
    QTest::newRow("fraction") << "30.5" << 0 << "0.5";
    QTest::newRow("negative") << "-5" << 0 << "-35";
    // Not numbers: the change cannot be given, so none is shown.
    QTest::newRow("letters") << "abc" << 0 << "?";
    QTest::newRow("digits then letters") << "50元" << 0 << "?";
    QTest::newRow("lone minus") << "-" << 0 << "?";
    QTest::newRow("lone point") << "." << 0 << "?";
    QTest::newRow("blanks") << "   " << 0 << "?";
    // 45 nines are about 1e45, above the largest float of about 3.4e38, so the text is a number
    // but has no value in single precision.
    QTest::newRow("beyond single precision") << QString(45, QLatin1Char('9')) << 0 << "?";
}

void TestCheckoutDialog::changeFollowsText() {
    QFETCH(QString, typed);
    QFETCH(int, deleted);
    QFETCH(QString, change);
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);

    // Keys can only be typed for Latin-1 text; the rest is pasted.
    if (typed.toLatin1() == typed.toUtf8())
        QTest::keyClicks(hall.Received(), typed);
    else
        hall.Received()->insert(typed);
    for (int i = 0; i < deleted; ++i) QTest::keyClick(hall.Received(), Qt::Key_Backspace);
    QCOMPARE(hall.Text("Label17"), change);
}

void TestCheckoutDialog::changeInSinglePrecision() {
    Hall hall;
    hall.OpenFor(4, 5 * 60 + 36);  // 6 hours at 8.2
    hall.Show(4);
    QCOMPARE(hall.Text("Label12"), QStringLiteral("49.2"));

    // Pasting counts like typing.
    hall.Received()->insert(QStringLiteral("50"));
    // The float nearest to 49.2 is about 49.2000008, so 50 less that is 0.79999924, shown with
    // seven digits.
    QCOMPARE(hall.Text("Label17"), QStringLiteral("0.7999992"));
}

void TestCheckoutDialog::finishSettlesAndLogs_data() {
    QTest::addColumn<int>("key");  // 0: click 完 成
    QTest::newRow("完 成") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestCheckoutDialog::finishSettlesAndLogs() {
    QFETCH(int, key);
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));
    // The board is not told of these 18 seconds, yet the record must say 16:47:30: the time is
    // taken when finishing, not when filling.
    hall.Clock.Advance(18 * 1000);  // 16:47:30

    if (key == 0)
        QTest::mouseClick(hall.Button("Command1"), Qt::LeftButton);
    else
        QTest::keyClick(hall.Received(), Qt::Key(key));

    QVERIFY(hall.DialogGone());
    const TableState& table = hall.Board.Table(3);
    QVERIFY(!table.IsInUse());
    QCOMPARE(table.OpenTime, QStringLiteral("00:00:00"));
    QCOMPARE(table.Hours, QStringLiteral("0"));
    QCOMPARE(table.Minutes, QStringLiteral("0"));
    QCOMPARE(hall.LogText(), Record("3", "14:05:12", "16:47:30", "50", "30"));
    QVERIFY(hall.Prompts.asked.isEmpty());
}

// Finishing needs no amount: the record keeps the line with nothing after the colon instead of
// putting 0 or the charge there.
void TestCheckoutDialog::emptyReceivedIsRecordedEmpty() {
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClick(hall.Received(), Qt::Key_Return);

    QVERIFY(hall.DialogGone());
    QVERIFY(hall.LogText().contains(QStringLiteral("\r\n接收金额：\r\n应付金额：30\r\n")));
}

// A Qt dialog closes on Escape unless it handles the key itself, so the key is sent both to the
// field and to the dialog.
void TestCheckoutDialog::escapeDoesNothing() {
    Hall hall;
    hall.OpenFor(3, 162);
    CheckoutDialog* dialog = hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));
    QTest::keyClick(hall.Received(), Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Escape);

    QVERIFY(!hall.DialogGone());
    QVERIFY(dialog->isVisible());
    QCOMPARE(hall.Text("Text1"), QStringLiteral("50"));
    QVERIFY(hall.Board.Table(3).IsInUse());
}

void TestCheckoutDialog::leaveWithoutEffect_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("取 消") << false;
    QTest::newRow("close box") << true;
}

// Leaving settles nothing: the table stays in use, no log file appears, and the typed amount goes
// with the dialog.
void TestCheckoutDialog::leaveWithoutEffect() {
    QFETCH(bool, closeBox);
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));

    if (closeBox)
        hall.dialog->close();
    else
        QTest::mouseClick(hall.Button("Command2"), Qt::LeftButton);

    QVERIFY(hall.DialogGone());
    QVERIFY(hall.Board.Table(3).IsInUse());
    QVERIFY(!QFile::exists(hall.LogPath()));

    // Still counting: 3 时 18 分 is half an hour more.
    hall.Pass(36);
    // 162 and 36 minutes make 198, charged as 3.5 hours at 10. The old dialog is deleted, so this
    // is a new one with an empty Text1.
    hall.Show(3);
    QCOMPARE(hall.Text("Label7"), QStringLiteral("3"));
    QCOMPARE(hall.Text("Label9"), QStringLiteral("18"));
    QCOMPARE(hall.Text("Label12"), QStringLiteral("35"));
    QCOMPARE(hall.Text("Text1"), QString());
    QCOMPARE(hall.Text("Label17"), QStringLiteral("0"));
}

void TestCheckoutDialog::refillForAnotherTable() {
    Hall hall;
    hall.Board.OpenTable(3);
    hall.Clock.Advance(20 * 1000);
    hall.OpenFor(5, 80);  // table 5 opened 20 s later: 1 时 20 分 at 8
    CheckoutDialog* dialog = hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));
    QCOMPARE(hall.Text("Label17"), QStringLiteral("35"));

    QCOMPARE(hall.Show(5), dialog);
    QCOMPARE(hall.Text("Label2"), QStringLiteral("5"));
    QCOMPARE(hall.Text("Label5"), QStringLiteral("14:05:32"));
    QCOMPARE(hall.Text("Label7"), QStringLiteral("1"));
    QCOMPARE(hall.Text("Label9"), QStringLiteral("20"));
    QCOMPARE(hall.Text("Label12"), QStringLiteral("12"));
    QCOMPARE(hall.Text("Text1"), QStringLiteral("50"));
    QCOMPARE(hall.Text("Label17"), QStringLiteral("35"));  // stale until Text1 changes
    QCOMPARE(dialog->focusWidget(), hall.Received());

    // The finish goes by the table filled last and its charge of 12, whatever change is still
    // shown; table 3 keeps running.
    QTest::mouseClick(hall.Button("Command1"), Qt::LeftButton);
    QVERIFY(hall.DialogGone());
    QVERIFY(!hall.Board.Table(5).IsInUse());
    QVERIFY(hall.Board.Table(3).IsInUse());
    QCOMPARE(hall.LogText(), Record("5", "14:05:32", "15:25:32", "50", "12"));
}

// The labels are filled once and do not follow the board. After 20 more minutes the board is at 3
// 时 2 分 while the dialog still shows 2 时 42 分, and resetting another table leaves it alone too.
void TestCheckoutDialog::figuresAreCopies() {
    Hall hall;
    hall.OpenFor(3, 162);
    hall.OpenFor(5, 0);
    hall.Show(3);

    hall.Pass(20);
    hall.Board.ResetTable(5);
    QCOMPARE(hall.Board.Table(3).Hours, QStringLiteral("3"));
    QCOMPARE(hall.Text("Label7"), QStringLiteral("2"));
    QCOMPARE(hall.Text("Label9"), QStringLiteral("42"));
    QCOMPARE(hall.Text("Label12"), QStringLiteral("30"));

    QTest::keyClicks(hall.Received(), QStringLiteral("30"));
    QTest::keyClick(hall.Received(), Qt::Key_Return);
    // The charge shown, 30, is recorded with the time of finishing: 14:05:12 and 182 minutes give
    // 17:07:12.
    QCOMPARE(hall.LogText(), Record("3", "14:05:12", "17:07:12", "30", "30"));
}

// A logout drops the checkout as 取 消 does. The table goes on counting meanwhile: after the next
// login it stands at 167 minutes, still charged as three hours.
void TestCheckoutDialog::logoutClosesIt() {
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));

    hall.Login.LogOut();
    QVERIFY(hall.DialogGone());
    QVERIFY(hall.Board.Table(3).IsInUse());
    QVERIFY(!QFile::exists(hall.LogPath()));

    hall.Pass(5);
    hall.Login.LogInCashier(QStringLiteral("张三"));
    hall.Show(3);
    QCOMPARE(hall.Text("Label9"), QStringLiteral("47"));
    QCOMPARE(hall.Text("Label12"), QStringLiteral("30"));
    QCOMPARE(hall.Text("Text1"), QString());
    QCOMPARE(hall.Text("Label17"), QStringLiteral("0"));
}

void TestCheckoutDialog::invalidPriceIsTold_data() {
    QTest::addColumn<int>("table");
    QTest::newRow("no price") << 6;
    QTest::newRow("price not a number") << 7;
}

// A price that is missing or not a number charges 0 and is reported once for each filling, yet
// does not stop the checkout. With 0 due, 5 received gives a change of 5.
void TestCheckoutDialog::invalidPriceIsTold() {
    QFETCH(int, table);
    Hall hall;
    hall.OpenFor(table, 100);
    hall.Show(table);

    QCOMPARE(hall.Text("Label12"), QStringLiteral("0"));
    QCOMPARE(hall.Prompts.asked.size(), 1);
    QCOMPARE(hall.Prompts.asked[0].Title, QStringLiteral("单价无效"));
    QVERIFY(hall.Prompts.asked[0].Text.startsWith(QStringLiteral("“%1”号桌").arg(table)));
    QCOMPARE(hall.dialog->focusWidget(), hall.Received());

    hall.Show(table);  // told again for each filling, not for each change
    QTest::keyClicks(hall.Received(), QStringLiteral("5"));
    QCOMPARE(hall.Prompts.asked.size(), 2);
    QCOMPARE(hall.Text("Label17"), QStringLiteral("5"));

    QTest::keyClick(hall.Received(), Qt::Key_Return);
    QVERIFY(hall.DialogGone());
    QVERIFY(!hall.Board.Table(table).IsInUse());
    QVERIFY(hall.LogText().endsWith(QStringLiteral("接收金额：5\r\n应付金额：0\r\n") +
                                    QString(47, QLatin1Char('=')) + QStringLiteral("\r\n\r\n")));
}

// With the log folder blocked, finishing still frees the table; the record is kept and later
// written ahead of the next one.
void TestCheckoutDialog::unwrittenRecordIsReportedAndKept() {
    Hall hall;
    const QString logFolder = hall.Dir.Folder().LogFolder();
    QVERIFY(QDir(logFolder).removeRecursively());
    {
        // The braces close the file at once; it stays behind, empty, and no folder can be made
        // under its name.
        QFile blocker(logFolder);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));
    hall.Clock.Advance(18 * 1000);
    QTest::keyClick(hall.Received(), Qt::Key_Return);

    // The bill is settled even though its record could not be written yet.
    QVERIFY(hall.DialogGone());
    QVERIFY(!hall.Board.Table(3).IsInUse());
    QCOMPARE(hall.Log.PendingCount(), 1);
    QCOMPARE(hall.Prompts.asked.size(), 1);
    const ScriptedPrompter::Asked& told = hall.Prompts.asked[0];
    QCOMPARE(told.What, ScriptedPrompter::Kind::Message);
    QCOMPARE(told.Title, QStringLiteral("日志写入失败"));
    QVERIFY(told.Text.contains(QStringLiteral("结账时间：16:47:30\n接收金额：50\n应付金额：30\n")));
    // It is in the state file, and the message says so.
    QVERIFY(told.Text.contains(QStringLiteral("程序已把它保存在球桌状态文件中")));
    QVERIFY(hall.State.Current());

    // Once the folder is back, the kept record goes in first, then the next one.
    QVERIFY(QFile::remove(logFolder));
    QVERIFY(QDir().mkpath(logFolder));
    // Table 5 opens at 16:47:30, where the clock stands, and is settled 80 minutes later at
    // 18:07:30.
    hall.OpenFor(5, 80);
    hall.Show(5);
    QTest::keyClick(hall.Received(), Qt::Key_Return);
    QCOMPARE(hall.Log.PendingCount(), 0);
    QCOMPARE(hall.Prompts.asked.size(), 1);
    QCOMPARE(hall.LogText(), Record("3", "14:05:12", "16:47:30", "50", "30") +
                                 Record("5", "16:47:30", "18:07:30", "", "12"));
}

// Regenerates the picture of the dialog for the documentation when asked to.
void TestCheckoutDialog::figuresNeverCoverTheirUnits_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::newRow("0.7999992") << 4 << 5 * 60 + 36 << "50" << "49.2" << "0.7999992";
    // 100 hours 10 minutes are charged as 100.5 hours at 999, hence 100399.5.
    QTest::newRow("six characters") << 8 << 100 * 60 + 10 << "100000" << "100399.5" << "-399.5";
    // The exact change is -10129869; seven significant digits round it to -10129870.
    QTest::newRow("long change") << 8 << 130 * 60 << "-9999999" << "129870" << "-10129870";
    QTest::newRow("short figures") << 3 << 42 << "20" << "10" << "10";
}

// Each figure ends before the unit after it, and every unit lies inside its frame and
// the frame inside the window; short figures leave everything where it was laid out.
void TestCheckoutDialog::figuresNeverCoverTheirUnits() {
    QFETCH(int, table);
    QFETCH(int, minutes);
    QFETCH(QString, received);
    QFETCH(QString, due);
    QFETCH(QString, change);
    Hall hall;
    hall.OpenFor(table, minutes);
    hall.Show(table);
    hall.Received()->setText(received);
    QCOMPARE(hall.Text("Label12"), due);
    QCOMPARE(hall.Text("Label17"), change);
    const QStringList rows[] = {{"Label2", "Label3"},
                                {"Label7", "Label8", "Label9", "Label10"},
                                {"Label12", "Label13"},
                                {"Label17", "Label18"}};
    for (const QStringList& row : rows) {
        for (qsizetype i = 1; i < row.size(); ++i) {
            auto* before = hall.dialog->findChild<QLabel*>(row[i - 1]);
            auto* after = hall.dialog->findChild<QLabel*>(row[i]);
            // The right() of a QRect is its last column inside, x + width - 1, so a strict
            // less-than means that the labels share no pixel.
            QVERIFY2(before->geometry().right() < after->x(), qPrintable(row[i]));
            QVERIFY2(after->geometry().right() < after->parentWidget()->width(), qPrintable(row[i]));
        }
    }
    // When a frame grows for a long figure, the window has to grow with it.
    for (const char* frame : {"Frame1", "Frame2"})
        QVERIFY(hall.dialog->findChild<QWidget*>(frame)->geometry().right() < hall.dialog->width());
    // A change of at most two characters, such as 10, must not move anything: Label18 and the
    // window stay as laid out.
    if (change.size() <= 2) {
        QCOMPARE(hall.dialog->findChild<QLabel*>("Label18")->x(), 144);
        QCOMPARE(hall.dialog->width(), 410);
    }
}

void TestCheckoutDialog::screenshot() {
    const QString path = qEnvironmentVariable("QINVAR_CHECKOUT_PICTURE");
    // QSKIP returns from the test, so an ordinary run writes no picture.
    if (path.isEmpty()) QSKIP("set QINVAR_CHECKOUT_PICTURE to a .png path to write the picture");
    Hall hall;
    hall.OpenFor(3, 162);
    hall.Show(3);
    QTest::keyClicks(hall.Received(), QStringLiteral("50"));
    QVERIFY(hall.dialog->grab().save(path));
}

QTEST_MAIN(TestCheckoutDialog)
#include "tst_checkoutdialog.moc"
