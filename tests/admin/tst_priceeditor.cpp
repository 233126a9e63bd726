// The unit prices of the administrator settings dialog: shown as read with the 4-byte
// buffer, saved exactly as typed, counted from the next start only.

#include <sys/stat.h>

#include <QDir>
#include <QtTest>

#include "AdminHall.h"
#include "AdminSettingsDialog.h"
#include "Clock.h"
#include "PriceEditor.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {
// Prompts are compared whole, heading and text joined by a colon, so a changed word in the dialog
// has to be changed here too.
const QString kQuestion = QStringLiteral("修改: 是否确定保存修改后的单价？");

// Tables count from 1, unlike the lists in these tests, which are read with table - 1.
QLineEdit* PriceBox(QWidget* dialog, int table) {
    return Edit(dialog, PriceEditor::PriceBoxName(table));
}
QPushButton* Save(QWidget* dialog) { return Button(dialog, QStringLiteral("Command4")); }

// The price a board started now would take for table n.
QString PriceAtNextStart(const SettingsFile& settings, int table) {
    // Declared before the board, so that it is destroyed after it.
    ManualClock clock;
    TableBoard board(clock, new FakeWaker);
    board.LoadPrices(settings);
    return board.Table(table).UnitPrice;
}
}  // namespace

// Each test writes the first-run settings into its own AdminHall. Where it saves, it queues the
// answer, presses the button and compares the file's bytes.
class TestPriceEditor : public QObject {
    Q_OBJECT
private slots:
    void firstRunFile();
    void savedAsTyped_data();
    void savedAsTyped();
    void answeringNoWritesNothing();
    void typingAndRestoringEnablesSave();
    void runningBoardKeepsItsPrice();
    void unsavedIsTold_data();
    void unsavedIsTold();
};

void TestPriceEditor::firstRunFile() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    // The first run prices three tables only. The other seven are shown empty, not as 0.
    const QStringList shown = {"6", "8", "10", "", "", "", "", "", "", ""};
    for (int table = 1; table <= 10; ++table) {
        QCOMPARE(PriceBox(&dialog, table)->text(), shown[table - 1]);
        QCOMPARE(PriceBox(&dialog, table)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    // Nothing was typed, so the button is enabled by hand: click() on a disabled button does
    // nothing.
    Save(&dialog)->setEnabled(true);
    // The answer has to wait in the queue before the click, because the question is asked while
    // click() runs.
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    QCOMPARE(hall.AllPrompts(), QStringList(kQuestion));
    QString section = QStringLiteral("[DanJia]\r\n");
    for (int table = 1; table <= 10; ++table)
        section += SettingsKeys::DanJia(table) + "=" + shown[table - 1] + "\r\n";
    // Compared from the file's first byte, as this section comes first and others follow it. Empty
    // prices are written as well, as a key with nothing behind the equals sign.
    QVERIFY(hall.Dir.SettingsBytes().startsWith(Gbk::Encode(section)));
    QVERIFY(Save(&dialog)->isEnabled());
}

void TestPriceEditor::savedAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack");
    // Four bytes hold three characters and the closing zero, so "1000" comes back as "100" while
    // "7.5" just fits.
    QTest::newRow("1000") << "1000"
                          << "100";
    QTest::newRow("7.5") << "7.5"
                         << "7.5";
    // The save does not test for a number: text goes to the file and comes back as it is.
    QTest::newRow("not a number") << "abc"
                                  << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks kept inside") << "1 2"
                                        << "1 2";
}

// The file and the screen may differ after a save: typed 1000 stands in the file in full, while
// both a new dialog and a new board read 100.
void TestPriceEditor::savedAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    PriceBox(&dialog, 2)->setText(typed);
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::DanJia(2), typed)));
    AdminSettingsDialog reopened(hall.Shared);
    QCOMPARE(PriceBox(&reopened, 2)->text(), readBack);
    QCOMPARE(PriceAtNextStart(hall.Settings, 2), readBack);

    // A further save writes what the box shows.
    Save(&reopened)->setEnabled(true);
    hall.Prompts.yesNo.enqueue(true);
    Save(&reopened)->click();
    QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::DanJia(2), readBack)));
}

void TestPriceEditor::answeringNoWritesNothing() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QByteArray before = hall.Dir.SettingsBytes();
    AdminSettingsDialog dialog(hall.Shared);
    PriceBox(&dialog, 1)->setText(QStringLiteral("9"));

    hall.Prompts.yesNo.enqueue(false);
    Save(&dialog)->click();
    // Comparing all bytes also shows that the file was not rewritten with the same values in
    // another form.
    QCOMPARE(hall.Dir.SettingsBytes(), before);
    QVERIFY(Save(&dialog)->isEnabled());
    QCOMPARE(PriceBox(&dialog, 1)->text(), QStringLiteral("9"));

    // The second click must ask again: an earlier No is not remembered, and neither is the typing
    // lost.
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();
    QCOMPARE(hall.AllPrompts(), QStringList({kQuestion, kQuestion}));
    QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::DanJia(1), "9")));
}

// 10 becomes 105 and then 10 again. The button must still be enabled, so it follows the act of
// typing and not a comparison with the stored price.
void TestPriceEditor::typingAndRestoringEnablesSave() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    QLineEdit* box = PriceBox(&dialog, 3);
    box->setFocus();
    // Puts the cursor behind the 10, so that the 5 is added at the end and Backspace takes off
    // that same 5.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_5);
    QTest::keyClick(box, Qt::Key_Backspace);

    QCOMPARE(box->text(), QStringLiteral("10"));
    QVERIFY(Save(&dialog)->isEnabled());
    // Typing a price leaves the roster's save button alone, as the two parts are saved separately.
    QVERIFY(!Button(&dialog, QStringLiteral("Command3"))->isEnabled());
}

void TestPriceEditor::runningBoardKeepsItsPrice() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    TableBoard& board = hall.Board;
    // The running board takes 6 for table 1 now, before the dialog changes the file.
    board.LoadPrices(hall.Settings);
    board.OpenTable(1);
    AdminSettingsDialog dialog(hall.Shared);
    // Made after OpenTable, so that the signal of opening the table is not counted among the
    // changes.
    QSignalSpy changes(&board, &TableBoard::TableChanged);

    PriceBox(&dialog, 1)->setText(QStringLiteral("20"));
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    QCOMPARE(board.Table(1).UnitPrice, QStringLiteral("6"));
    QVERIFY(board.Table(1).IsInUse());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(PriceAtNextStart(hall.Settings, 1), QStringLiteral("20"));
}

// The expected texts hold %1 where the settings file's path belongs, since each hall's path is
// known only when the test runs.
void TestPriceEditor::unsavedIsTold_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    const QString notSaved = QStringLiteral("失败: 单价未能保存，所有修改均未写入。\n");
    QTest::newRow("named pipe in place of the copy")
        << "fifo"
        << notSaved + QStringLiteral("无法创建设置文件的临时副本：%1.tmp（该位置不是普通文件）");
    QTest::newRow("a pasted line break") << "line break"
                                         << QStringLiteral(
                                                "失败: "
                                                "以下内容含有换行符等设置文件无法保存的字符，未能保"
                                                "存：\n5号桌的单价\n其余单价已保存。");
    QTest::newRow("an emoji")
        << "emoji"
        << QStringLiteral(
               "错误: 5号桌的单价中的字符“😀”（U+1F600）无法保存到设置文件，请删除或换用其他字符！");
}

void TestPriceEditor::unsavedIsTold() {
    // What the file cannot hold is refused (an emoji before the question), a failed save
    // says so after it; either way in one message, with every other price saved.
    QFETCH(QString, fault);
    QFETCH(QString, message);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QString path = hall.Dir.Folder().SettingsFilePath();
    AdminSettingsDialog dialog(hall.Shared);
    PriceBox(&dialog, 1)->setText(QStringLiteral("9"));
    // A writer that opens a named pipe may wait for a reader that never comes, so the save has to
    // look at what lies at the .tmp path before it uses it.
    if (fault == u"fifo") QCOMPARE(::mkfifo(QFile::encodeName(path + ".tmp").constData(), 0600), 0);
    // Written as typed, this text would end table 5's line and add a line that sets table 6 to 0.
    // The check further down looks for exactly that line.
    if (fault == u"line break") PriceBox(&dialog, 5)->setText(QStringLiteral("1\r\nDanJia6=0"));
    if (fault == u"emoji") PriceBox(&dialog, 5)->setText(QStringLiteral("😀"));
    // Taken after the fault is set up and before the save, so a difference can come only from the
    // save.
    const QByteArray before = hall.Dir.SettingsBytes();

    // Queued for the emoji as well, where no question is expected: the list of prompts shows
    // whether it was asked.
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    // Only the pipe's message names a path. Calling arg() on a text without a place marker would
    // only give a warning.
    const QString told = message.contains(u"%1") ? message.arg(path) : message;
    QCOMPARE(hall.AllPrompts(),
             fault == u"emoji" ? QStringList{told} : QStringList({kQuestion, told}));
    QVERIFY(Save(&dialog)->isEnabled());
    // A line break costs just the one price, and table 1's 9 is saved. In the other two cases even
    // that 9 must be missing from the file.
    if (fault == u"line break") {
        QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::DanJia(1), "9")));
        QVERIFY(!hall.Dir.SettingsBytes().contains("DanJia6=0"));
    } else {
        QCOMPARE(hall.Dir.SettingsBytes(), before);
    }
}

QTEST_MAIN(TestPriceEditor)
#include "tst_priceeditor.moc"
