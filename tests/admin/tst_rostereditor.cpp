// The cashier roster of the administrator settings dialog: what it shows of the five
// accounts, the tests before its question, and the ten writes of a save.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QtTest>

#include "AdminHall.h"
#include "AdminSettingsDialog.h"
#include "PasswordCodec.h"
#include "PasswordFrame.h"
#include "RosterEditor.h"

namespace {
const QString kQuestion = QStringLiteral("修改: 是否确定保存修改后的营业员内容？");

QLineEdit* NameBox(QWidget* dialog, int slot) {
    return Edit(dialog, RosterEditor::NameBoxName(slot));
}
QLineEdit* PasswordBox(QWidget* dialog, int slot) {
    return Edit(dialog, RosterEditor::PasswordBoxName(slot));
}
QPushButton* Save(QWidget* dialog) { return Button(dialog, QStringLiteral("Command3")); }

// Builds the bytes a save should leave: name and password by turns, with accounts[0] as slot 1.
// Passwords go through EncodePassword even when empty, and the whole text is turned into GBK at
// the end.
QByteArray CashierSection(const QList<std::pair<QString, QString>>& accounts) {
    QString text = QStringLiteral("[Cashier]\r\n");
    for (int i = 0; i < accounts.size(); ++i) {
        text += SettingsKeys::Name(i + 1) + "=" + accounts[i].first + "\r\n";
        text += SettingsKeys::Psw(i + 1) + "=" + EncodePassword(accounts[i].second) + "\r\n";
    }
    return Gbk::Encode(text);
}
}  // namespace

// Each test starts from its own AdminHall and file. The five slots count from 1, so lists are read
// with slot - 1. Expected passwords are made with EncodePassword, which ties these tests to the
// codec the program uses and not to stored text copied in here.
class TestRosterEditor : public QObject {
    Q_OBJECT
private slots:
    void firstRunFile();
    void slotWithoutNameKeepsPassword();
    void longNameSavedWholeShownCut();
    void testsBeforeQuestion_data();
    void testsBeforeQuestion();
    void answeringNoWritesNothing();
    void editEnablesSave_data();
    void editEnablesSave();
    void unsavedIsTold_data();
    void unsavedIsTold();
    void unwritableCharactersRefusedBeforeQuestion_data();
    void unwritableCharactersRefusedBeforeQuestion();
    void saveKeepsTheFilesCodes_data();
    void saveKeepsTheFilesCodes();
};

void TestRosterEditor::firstRunFile() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    QCOMPARE(NameBox(&dialog, 1)->text(), QStringLiteral("张三"));
    // 888 is the password handed to WriteFirstRunValues, so it has gone through the file's encoded
    // form and back.
    QCOMPARE(PasswordBox(&dialog, 1)->text(), QStringLiteral("888"));
    QCOMPARE(PasswordBox(&dialog, 1)->echoMode(), QLineEdit::Password);
    for (int slot = 2; slot <= 5; ++slot) {
        QVERIFY(NameBox(&dialog, slot)->text().isEmpty());
        QVERIFY(PasswordBox(&dialog, slot)->text().isEmpty());
    }

    // Only slot 2's name is new, but the save writes all five slots, so the file gains keys for
    // the empty ones too.
    NameBox(&dialog, 2)->setText(QStringLiteral("李四"));
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    QCOMPARE(hall.AllPrompts(), QStringList(kQuestion));
    // The ten writes in their order: the keys the first run lacks follow slot by slot.
    QVERIFY(hall.Dir.SettingsBytes().endsWith(
        CashierSection({{"张三", "888"}, {"李四", ""}, {"", ""}, {"", ""}, {"", ""}})));
    QVERIFY(Save(&dialog)->isEnabled());
    AdminSettingsDialog reopened(hall.Shared);
    QCOMPARE(NameBox(&reopened, 2)->text(), QStringLiteral("李四"));
    // An empty password is written in its encoded form and must read back as empty, not as that
    // form.
    for (int slot = 2; slot <= 5; ++slot) QVERIFY(PasswordBox(&reopened, slot)->text().isEmpty());
}

// A password without a name is an unusual state but must not be lost: a save that skipped or
// emptied nameless slots would change the bytes of slot 2.
void TestRosterEditor::slotWithoutNameKeepsPassword() {
    AdminHall hall;
    const QList<std::pair<QString, QString>> accounts = {
        {"张三", "888"}, {"", "secret"}, {"王五", "w5"}, {"", ""}, {"", ""}};
    // Written key by key in the same order as a save, name then password for each slot, so that
    // the later comparison of bytes is not upset by order alone.
    for (int i = 0; i < accounts.size(); ++i) {
        hall.Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(i + 1),
                                   accounts[i].first);
        hall.Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(i + 1),
                                   EncodePassword(accounts[i].second));
    }
    const QByteArray before = hall.Dir.SettingsBytes();
    AdminSettingsDialog dialog(hall.Shared);
    QCOMPARE(PasswordBox(&dialog, 2)->text(), QStringLiteral("secret"));
    QCOMPARE(NameBox(&dialog, 3)->text(), QStringLiteral("王五"));

    // A save without edits writes every slot back in the very form it was read in.
    Save(&dialog)->setEnabled(true);
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();
    // Equal bytes mean that reading a password and encoding it again gives the same stored text,
    // in all five slots.
    QCOMPARE(hall.Dir.SettingsBytes(), before);
}

void TestRosterEditor::longNameSavedWholeShownCut() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    // Each of these characters takes two bytes in GBK, which is how 20 of them make 40.
    const QString name(20, u'赵');  // 40 bytes
    AdminSettingsDialog dialog(hall.Shared);
    NameBox(&dialog, 1)->setText(name);
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();
    QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::Name(1), name)));

    AdminSettingsDialog reopened(hall.Shared);
    // 19 characters are 38 bytes. The cut falls between characters: half of a two-byte character
    // must not be shown, nor written back by the next save.
    QCOMPARE(NameBox(&reopened, 1)->text(), name.left(19));
    // Saving the untouched box now stores the 19 characters over the 20, as the save takes what
    // the box shows.
    Save(&reopened)->setEnabled(true);
    hall.Prompts.yesNo.enqueue(true);
    Save(&reopened)->click();
    QVERIFY(
        hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::Name(1), name.left(19))));
}

// There are two limits: at most 10 characters, and a limit on the stored form, which counts a
// Chinese character for more than a letter. An empty refusal marks a row that passes both and gets
// the question.
void TestRosterEditor::testsBeforeQuestion_data() {
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<QString>("refusal");

    const QString tooLong = QStringLiteral("错误: 密码位数不能大于10位，请修改！");
    const QString tooManyDoubleByte =
        QStringLiteral("错误: ") + PasswordFrame::StoredFormTooLongMessage();
    QTest::newRow("10 characters in every row") << QStringList(5, "0123456789") << QString();
    QTest::newRow("11 characters in row 3")
        << QStringList{"a", "b", "abcdefghijk", "d", "e"} << tooLong;
    // Ten characters pass the first test, yet they are 20 bytes in GBK, so only the second test
    // can stop them.
    QTest::newRow("ten Chinese characters in row 5")
        << QStringList{"a", "b", "c", "d", "一二三四五六七八九十"} << tooManyDoubleByte;
    // Row 1 has six Chinese characters, 12 bytes in GBK, and row 4 has eleven letters. The length
    // message must win although its row comes later, so the length of all rows is tested before
    // any stored form.
    QTest::newRow("the length test comes first")
        << QStringList{"啊啊啊啊啊啊", "b", "c", "abcdefghijk", "e"} << tooLong;
    // Five characters are 10 bytes, as many as ten letters, and pass.
    QTest::newRow("five Chinese characters fit")
        << QStringList{"啊啊啊啊啊", "", "", "", ""} << QString();
}

void TestRosterEditor::testsBeforeQuestion() {
    QFETCH(QStringList, passwords);
    QFETCH(QString, refusal);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QByteArray before = hall.Dir.SettingsBytes();
    AdminSettingsDialog dialog(hall.Shared);
    for (int slot = 1; slot <= 5; ++slot) PasswordBox(&dialog, slot)->setText(passwords[slot - 1]);
    // Queued for the refused rows too. If the question came after a refusal, it would be answered
    // with yes, and both the prompts and the file would show it.
    hall.Prompts.yesNo.enqueue(true);

    Save(&dialog)->click();

    // Exactly one prompt: the refusal takes the question's place and does not come before it.
    QCOMPARE(hall.AllPrompts(), QStringList(refusal.isEmpty() ? kQuestion : refusal));
    const QByteArray after = hall.Dir.SettingsBytes();
    if (refusal.isEmpty()) {
        // All five rows are looked up in their encoded form, so a password at the limit must be
        // stored whole.
        for (int slot = 1; slot <= 5; ++slot)
            QVERIFY(after.contains(
                TestHall::Line(SettingsKeys::Psw(slot), EncodePassword(passwords[slot - 1]))));
    } else {
        QCOMPARE(after, before);
    }
    QVERIFY(Save(&dialog)->isEnabled());
    // The typed passwords stay in the boxes after a refusal, including the one of row 3 that was
    // too long.
    QCOMPARE(PasswordBox(&dialog, 3)->text(), passwords[2]);
}

void TestRosterEditor::answeringNoWritesNothing() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QByteArray before = hall.Dir.SettingsBytes();
    AdminSettingsDialog dialog(hall.Shared);
    NameBox(&dialog, 1)->setText(QStringLiteral("李四"));

    hall.Prompts.yesNo.enqueue(false);
    Save(&dialog)->click();
    QCOMPARE(hall.Dir.SettingsBytes(), before);
    QVERIFY(Save(&dialog)->isEnabled());
    // The box keeps the typed name, so the second click saves it without typing it again.
    QCOMPARE(NameBox(&dialog, 1)->text(), QStringLiteral("李四"));

    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();
    QCOMPARE(hall.AllPrompts(), QStringList({kQuestion, kQuestion}));
    QVERIFY(hall.Dir.SettingsBytes().contains(TestHall::Line(SettingsKeys::Name(1), "李四")));
}

// One name and one password, in different slots, as both kinds of box have to be tied to the save
// button.
void TestRosterEditor::editEnablesSave_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("a name") << RosterEditor::NameBoxName(4);
    QTest::newRow("a password") << RosterEditor::PasswordBoxName(2);
}

void TestRosterEditor::editEnablesSave() {
    QFETCH(QString, box);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    QVERIFY(!Save(&dialog)->isEnabled());
    // A real key press and not setText, so the button has to react to what a user does.
    QTest::keyClick(Edit(&dialog, box), Qt::Key_A);
    QVERIFY(Save(&dialog)->isEnabled());
    // The prices' save button must stay disabled, or an edit of the roster would invite a save of
    // prices nobody changed.
    QVERIFY(!Button(&dialog, QStringLiteral("Command4"))->isEnabled());
}

// The first two faults stop the whole save, and their messages carry %1 for the path. The third
// stops one value and says which.
void TestRosterEditor::unsavedIsTold_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("set folder gone")
        << "gone"
        << QStringLiteral(
               "失败: "
               "收银员内容未能保存，所有修改均未写入。\n无法写入设置文件：%1（所在文件夹不存在）");
    QTest::newRow("file held by another copy of the program")
        << "held"
        << QStringLiteral(
               "失败: "
               "收银员内容未能保存，所有修改均未写入。\n设置文件正被另一个程序使用：%"
               "1，请稍后再试");
    QTest::newRow("a pasted name with a line break")
        << "line break"
        << QStringLiteral(
               "失败: "
               "以下内容含有换行符等设置文件无法保存的字符，未能保存：\n第2位收银员的名字\n其余收银"
               "员内容已保存。");
}

void TestRosterEditor::unsavedIsTold() {
    // A save that fails, whole or in part, says what was not saved, in one message after
    // the question; what could be saved is.
    QFETCH(QString, fault);
    QFETCH(QString, message);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QString path = hall.Dir.Folder().SettingsFilePath();
    AdminSettingsDialog dialog(hall.Shared);
    NameBox(&dialog, 1)->setText(QStringLiteral("李四"));
    // -1 stands for "no lock taken", so that only the case that opened the file closes it.
    int held = -1;
    // The folder goes after the dialog has read its values, so the fault meets only the save.
    if (fault == u"gone") QVERIFY(QDir(hall.Dir.Folder().SettingsFolder()).removeRecursively());
    if (fault == u"held") {
        // The lock is on a file of its own, not on the settings file. flock belongs to the opened
        // file, not to the process, so a lock taken here through a separate open also blocks the
        // dialog in this same process and can play the other program.
        held = ::open(QFile::encodeName(hall.Dir.Folder().SettingsLockPath()).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QCOMPARE(::flock(held, LOCK_EX), 0);
    }
    // Written as it is, this name would end after 王 and its second half would become a password
    // line for slot 2.
    if (fault == u"line break") NameBox(&dialog, 2)->setText(QStringLiteral("王\nPsw2=1"));
    const QByteArray before = hall.Dir.SettingsBytes();

    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();
    // Closing the descriptor gives the lock up. It comes after the click, so the lock is held for
    // the whole save.
    if (held >= 0) ::close(held);

    QCOMPARE(hall.AllPrompts(),
             QStringList({kQuestion, message.contains(u"%1") ? message.arg(path) : message}));
    QCOMPARE(NameBox(&dialog, 1)->text(), QStringLiteral("李四"));
    QVERIFY(Save(&dialog)->isEnabled());
    if (fault == u"line break") {
        const QByteArray after = hall.Dir.SettingsBytes();
        QVERIFY(after.contains(TestHall::Line(SettingsKeys::Name(1), "李四")));
        // Neither half may arrive: not the name cut off at the break, and not the line that would
        // follow it.
        QVERIFY(!after.contains(TestHall::Line(SettingsKeys::Name(2), "王")));
        QVERIFY(!after.contains("Psw2=1\r\n"));
    } else {
        QCOMPARE(hall.Dir.SettingsBytes(), before);
    }
}

void TestRosterEditor::unwritableCharactersRefusedBeforeQuestion_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    // One code point beyond U+FFFF, held by a QString as two QChars. The refusal has to show it
    // whole and give its number as U+20000, not those of the halves.
    const QString extB = QString::fromUcs4(U"\U00020000", 1);
    QTest::newRow("emoji in a name")
        << 3 << QStringLiteral("小😀") << QString()
        << QStringLiteral(
               "错误: "
               "第3位收银员的名字中的字符“😀”（U+1F600）无法保存到设置文件，请删除或换用其他字符！");
    QTest::newRow("CJK extension B in a password")
        << 4 << QString() << QStringLiteral("1") + extB
        << QStringLiteral(
               "错误: "
               "第4位收银员的密码中的字符“%1”（U+20000）无法保存到设置文件，请删除或换用其他字符！")
               .arg(extB);
}

// The refusal comes before the question, so a character the file cannot hold stops the save at
// once and nobody is asked to confirm it.
void TestRosterEditor::unwritableCharactersRefusedBeforeQuestion() {
    // Stored as "?", such a name would be altered and such passwords all alike.
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QByteArray before = hall.Dir.SettingsBytes();
    AdminSettingsDialog dialog(hall.Shared);
    // A valid edit in slot 1 beside the bad one. The file must stay as it was, so this name is not
    // saved on its own either.
    NameBox(&dialog, 1)->setText(QStringLiteral("李四"));
    // Each row gives a bad name or a bad password. The empty one of the two leaves its box
    // untouched.
    if (!name.isEmpty()) NameBox(&dialog, slot)->setText(name);
    if (!password.isEmpty()) PasswordBox(&dialog, slot)->setText(password);

    // No answer is queued, because no question may come: the one prompt expected is the refusal.
    Save(&dialog)->click();

    QCOMPARE(hall.AllPrompts(), QStringList(refusal));
    QCOMPARE(hall.Dir.SettingsBytes(), before);
    QVERIFY(Save(&dialog)->isEnabled());
}

// A hall's file with user-defined characters (made with the system's character editor) in
// names and a password: a save that changes one name rewrites the other nine values as the
// very bytes they had, in a GBK file and in one an editor saved as UTF-8 with its mark.
void TestRosterEditor::saveKeepsTheFilesCodes_data() {
    QTest::addColumn<bool>("utf8");
    QTest::newRow("GBK") << false;
    QTest::newRow("UTF-8 with its mark") << true;
}

void TestRosterEditor::saveKeepsTheFilesCodes() {
    QFETCH(bool, utf8);
    const QString rare = QStringLiteral("王\uE000");
    const QString password = QStringLiteral("\uE4C6a1");
    QString text = QStringLiteral("; 台球厅\r\n[DanJia]\r\nDanJia1=6\r\n[Cashier]\r\n");
    const QStringList names{rare, QStringLiteral("\uE233\uE4C5"), QStringLiteral("张三"), QString(),
                            QStringLiteral("\uF8F5")};
    for (int slot = 1; slot <= 5; ++slot) {
        text += SettingsKeys::Name(slot) + "=" + names[slot - 1] + "\r\n";
        // Only slot 1 has a password. It mixes a user-defined character with plain letters, so the
        // codec must handle both in one value.
        text += SettingsKeys::Psw(slot) + "=" + EncodePassword(slot == 1 ? password : QString()) +
                "\r\n";
    }
    // Makes both the file at the start and the one expected at the end, so the two differ only in
    // the text and never in the form. The three bytes put before UTF-8 text are its byte order
    // mark.
    const auto bytes = [&](const QString& t) {
        return utf8 ? QByteArray("\xEF\xBB\xBF") + t.toUtf8() : Gbk::Encode(t);
    };
    AdminHall hall;
    // Put into the file as raw bytes and not through hall.Settings, so that the test and not the
    // program chooses the encoding.
    hall.Dir.WriteSettingsBytes(bytes(text));

    AdminSettingsDialog dialog(hall.Shared);
    QCOMPARE(NameBox(&dialog, 1)->text(), rare);
    QCOMPARE(PasswordBox(&dialog, 1)->text(), password);
    NameBox(&dialog, 3)->setText(QStringLiteral("李四"));
    hall.Prompts.yesNo.enqueue(true);
    Save(&dialog)->click();

    // replace() changes the string it is called on, hence the copy of text. All the rest must be
    // equal too: the remark in the first line, the price section, the mark if there is one, and
    // the line ends.
    QCOMPARE(hall.Dir.SettingsBytes(), bytes(QString(text).replace(QStringLiteral("Name3=张三"),
                                                                   QStringLiteral("Name3=李四"))));
    AdminSettingsDialog reopened(hall.Shared);
    // Slots 1, 2 and 5 are those with user-defined characters in the name. They are read again
    // from the saved file, not from the first dialog's boxes.
    for (int slot : {1, 2, 5}) QCOMPARE(NameBox(&reopened, slot)->text(), names[slot - 1]);
    QCOMPARE(PasswordBox(&reopened, 1)->text(), password);
}

QTEST_MAIN(TestRosterEditor)
#include "tst_rostereditor.moc"
