// The cashier's own password dialog: verification against the cashier's own slot, the
// change of the lowest slot carrying the name, the length and stored-form rules, and the
// dialog's life within the cashier's login.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "CashierPasswordDialog.h"
#include "PasswordCodec.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "TestHall.h"
#include "TextsFit.h"

namespace {

// One slot of section Cashier as the hall's file holds it.
struct Slot {
    // The name matched against the logged-in cashier's. It may be empty, and several slots may
    // carry the same name; the rows below use both cases.
    QString Name;
    // The password in plain text. Hall encodes it on the way into the file, so the rows can
    // compare it with what is typed.
    QString Password;
};

// A hall whose section Cashier holds the given slots, in order from slot 1.
struct Hall : TestHall {
    // The list is written to the settings file before a test builds its dialog, so the dialog
    // finds the accounts there from the start. Nobody is logged in yet; a test that needs a
    // cashier calls Login.LogInCashier itself.
    explicit Hall(const QList<Slot>& accounts) {
        for (int i = 0; i < accounts.size(); ++i) {
            // The list counts from 0 and the file's keys from 1: accounts[0] becomes Name(1) and
            // Psw(1).
            Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(i + 1),
                                  accounts[i].Name);
            // The file holds the encoded form, which is also why the checks below compare with
            // EncodePassword(...) and not with the plain text.
            Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(i + 1),
                                  EncodePassword(accounts[i].Password));
        }
    }
};

// Finds a field by its object name. A wrong name gives a null pointer, which the callers
// dereference without a test, so a renamed field shows up as a crash here and not as a failed
// comparison.
QLineEdit* Edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

// Sets the whole text at once and clicks 验证. Neither step needs the window shown or active, so
// most tests can work on a dialog that was not shown.
void Verify(QWidget* dialog, const QString& entry) {
    Edit(dialog, "Text1")->setText(entry);
    Button(dialog, "Command1")->click();
}

// The caption of Command1 once the password has been accepted. It replaces 验证 and is how the tests
// read the verified state, together with Command2 being enabled.
const QString kVerified = QStringLiteral("已验证");
// The message texts are compared whole with Prompts.Messages(), including the part before the
// colon.
const QString kVerifyOk = QStringLiteral("成功: 密码验证成功！");
const QString kVerifyFailed = QStringLiteral("失败: 密码验证失败，请重新输入！");
const QString kChangeOk = QStringLiteral("成功: 密码修改成功！");
const QString kTooLong = QStringLiteral("错误: 密码位数不能大于10位，请修改！");
// The text comes from PasswordFrame, so a change of its wording there does not break these rows;
// only the prefix is fixed here.
const QString kTooManyDoubleByte =
    QStringLiteral("错误: ") + PasswordFrame::StoredFormTooLongMessage();

}  // namespace

// Lets QtTest carry QList<Slot> in a data column and QFETCH read it back. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace, after Slot is complete.
Q_DECLARE_METATYPE(Slot)

class TestCashierPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void opensNotVerified();
    // QtTest pairs a slot ending in _data with the slot of the same name and runs that test once
    // per row.
    void enterKeys_data();
    void enterKeys();
    void verification_data();
    void verification();
    void verifiedClickDoesNothing();
    void change_data();
    void change();
    void secondClickStoresAsterisks();
    void changeRewritesLowestSlotWithName_data();
    void changeRewritesLowestSlotWithName();
    void changeWithoutSlotShowsNothing();
    void failedWriteKeepsFields();
    void logoutClosesDialog_data();
    void logoutClosesDialog();
    void showingAgainKeepsState();
    void textsFit();
};

// No cashier is logged in here: the look, the focus order and the starting state are checked
// without one.
void TestCashierPasswordDialog::opensNotVerified() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    CashierPasswordDialog dialog(hall.Shared);
    QCOMPARE(dialog.objectName(), QStringLiteral("Form5"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改收银员登录密码"));
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.size(), QSize(264, 113));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Fails if either of the two buttons is present, since the mask keeps both bits.
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Button(&dialog, "Command1")->text(), QStringLiteral("验证"));
    QVERIFY(!Button(&dialog, "Command2")->isEnabled());
    QCOMPARE(Edit(&dialog, "Text1")->echoMode(), QLineEdit::Password);
    QCOMPARE(Edit(&dialog, "Text2")->echoMode(), QLineEdit::Password);

    // Focus order Text1, Text2, Command2, Command1, and back to Text1.
    Button(&dialog, "Command2")->setEnabled(true);
    // The focus chain is a ring that also holds widgets Tab does not stop at, such as the dialog
    // itself, so those are filtered out by focus policy. The loop tests at its end because it
    // starts on the very widget that ends it.
    QStringList order;
    QWidget* w = Edit(&dialog, "Text1");
    do {
        if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != Edit(&dialog, "Text1"));
    QCOMPARE(order, QStringList({"Text1", "Text2", "Command2", "Command1"}));
    // Puts back the disabled state the dialog opened with before the window is shown.
    Button(&dialog, "Command2")->setEnabled(false);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), Edit(&dialog, "Text1"));
    // Escape does nothing: only the close box closes the window.
    QTest::keyClick(Edit(&dialog, "Text1"), Qt::Key_Escape);
    // A QDialog closes on Escape by default, so this fails if the dialog stops handling that key
    // itself.
    QVERIFY(dialog.isVisible());
    QVERIFY(hall.Prompts.asked.isEmpty());
}

// Enter presses 验证 from the current password and from a focused button; from the new
// password it presses 修改 only once verified and typed in since the last change. The
// focus follows: the wrong text selected in its field, the new password after success.
void TestCashierPasswordDialog::enterKeys_data() {
    QTest::addColumn<QString>("entry");      // typed in Text1 before anything
    QTest::addColumn<QStringList>("steps");  // "enter:<field>" or "type:<field>:<text>"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored");  // Psw1 afterwards, as a password
    QTest::addColumn<QString>("focus");   // objectName of the focus at the end
    QTest::newRow("wrong password, Enter")
        << "abc" << QStringList{"enter:Text1"} << QStringList{kVerifyFailed} << "old"
        << "Text1";
    QTest::newRow("right password, Enter")
        << "old" << QStringList{"enter:Text1"} << QStringList{kVerifyOk} << "old"
        << "Text2";
    QTest::newRow("Enter on focused 验证")
        << "old" << QStringList{"enter:Command1"} << QStringList{kVerifyOk} << "old"
        << "Text2";
    // Enter in Text2 has no effect while nothing is verified: no message appears and Psw1 still
    // holds "old", although a new password has been typed.
    QTest::newRow("new password before verifying")
        << "old" << QStringList{"type:Text2:new1", "enter:Text2"} << QStringList{} << "old"
        << "Text2";
    // The first Enter verifies "old", the typing makes the new password eligible, and the second
    // Enter stores "new1"; hence two messages in that order.
    QTest::newRow("verified, new password, Enter")
        << "old" << QStringList{"enter:Text1", "type:Text2:new1", "enter:Text2"}
        << QStringList{kVerifyOk, kChangeOk} << "new1"
        << "Text2";
    QTest::newRow("verified, Enter without typing")
        << "old" << QStringList{"enter:Text1", "enter:Text2"} << QStringList{kVerifyOk} << "old"
        << "Text2";
    // After the change Text2 shows asterisks that nobody typed. If the second Enter pressed 修改
    // again, it would store those asterisks, as secondClickStoresAsterisks shows for a click, and
    // a third message would appear.
    QTest::newRow("a second Enter after a change stores nothing")
        << "old" << QStringList{"enter:Text1", "type:Text2:new1", "enter:Text2", "enter:Text2"}
        << QStringList{kVerifyOk, kChangeOk} << "new1"
        << "Text2";
}

void TestCashierPasswordDialog::enterKeys() {
    QFETCH(QString, entry);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    QFETCH(QString, focus);
    Hall hall({{QStringLiteral("张三"), QStringLiteral("old")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    dialog.show();
    // Focus and key handling need the active window; without this wait focusWidget() could still
    // be null when it is read below.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The entry is sent as keys, not with setText, so that it passes through the same input
    // handling as an operator's typing.
    QTest::keyClicks(Edit(&dialog, "Text1"), entry);
    for (const QString& step : steps) {
        // "type:Text2:new1" splits into "type", "Text2" and "new1"; "enter:Text1" has no third
        // part. A text with a colon in it would be cut short.
        const QStringList parts = step.split(QLatin1Char(':'));
        QWidget* target = dialog.findChild<QWidget*>(parts[1]);
        target->setFocus();
        if (parts[0] == QLatin1String("type"))
            QTest::keyClicks(target, parts[2]);
        else
            QTest::keyClick(target, Qt::Key_Return);
    }
    QCOMPARE(hall.Prompts.Messages(), messages);
    // Read back from the settings rather than from the dialog, so the row checks what was really
    // stored. For rows without a change this is still the encoded "old".
    QCOMPARE(hall.Settings.ReadSetting(SettingsKeys::kCashier, SettingsKeys::Psw(1),
                                       SettingsKeys::kPswBuffer),
             EncodePassword(stored));
    // Rows with more steps move the focus themselves through setFocus, so the focus that the
    // dialog chooses is checked only where a single Enter was pressed.
    if (steps.size() == 1) {
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A wrong entry stands selected, so typing replaces it.
        QCOMPARE(Edit(&dialog, "Text1")->selectedText(),
                 focus == QLatin1String("Text1") ? entry : QString());
    }
}

// A password counts only if one slot holds both the cashier's name and that password. The rows
// vary the slot order, the letter case, the empty name and the length of the entry.
void TestCashierPasswordDialog::verification_data() {
    QTest::addColumn<QList<Slot>>("accounts");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("verified");

    const Slot zhang{QStringLiteral("张三"), QStringLiteral("abc")};
    const Slot li{QStringLiteral("李四"), QStringLiteral("xyz")};
    QTest::newRow("own password") << QList<Slot>{zhang, li} << "李四"
                                  << "xyz" << true;
    QTest::newRow("wrong password") << QList<Slot>{zhang, li} << "李四"
                                    << "xy" << false;
    QTest::newRow("letter case counts") << QList<Slot>{zhang, li} << "李四"
                                        << "XYZ" << false;
    // "abc" is in the file, but in the slot of 张三. The name and the password have to match in the
    // same slot.
    QTest::newRow("only another name's password") << QList<Slot>{zhang, li} << "李四"
                                                  << "abc" << false;
    // Slot 1 holds the right password under another name. A search that stopped at the first equal
    // password would refuse 李四, whose own slot is the second.
    QTest::newRow("same password, other name first")
        << QList<Slot>{{QStringLiteral("王五"), QStringLiteral("xyz")}, li} << "李四"
        << "xyz" << true;
    // An empty cashier name is matched like any other: slot 2 has no name and the password "q", so
    // the entry is accepted.
    QTest::newRow("slot without a name")
        << QList<Slot>{zhang, {QString(), QStringLiteral("q")}} << ""
        << "q" << true;
    // Beyond the stored form's range: a wrong password, never the empty stored form that
    // the empty slot holds.
    QTest::newRow("255 characters against an empty slot")
        << QList<Slot>{zhang, {QString(), QString()}} << "" << QString(255, QLatin1Char('a'))
        << false;
    QTest::newRow("300 characters") << QList<Slot>{zhang} << "张三" << QString(300, u'啊') << false;
}

void TestCashierPasswordDialog::verification() {
    QFETCH(QList<Slot>, accounts);
    QFETCH(QString, cashier);
    QFETCH(QString, entry);
    QFETCH(bool, verified);
    Hall hall(accounts);
    hall.Login.LogInCashier(cashier);
    CashierPasswordDialog dialog(hall.Shared);
    // Taken after the setup has written its slots, so a difference at the end can come only from
    // the verification.
    const QByteArray before = hall.Dir.SettingsBytes();

    Verify(&dialog, entry);

    // Success and failure give one message each. A failure leaves the caption and the disabled 修改
    // as they were, the entry stays in its field either way, and the file is not written.
    QCOMPARE(hall.Prompts.Messages(), QStringList(verified ? kVerifyOk : kVerifyFailed));
    QCOMPARE(Button(&dialog, "Command1")->text(), verified ? kVerified : QStringLiteral("验证"));
    QCOMPARE(Button(&dialog, "Command2")->isEnabled(), verified);
    QCOMPARE(Edit(&dialog, "Text1")->text(), entry);
    QCOMPARE(hall.Dir.SettingsBytes(), before);
}

// Once verified, the button is spent: a further click with a wrong entry neither shows a message
// nor takes the verification back.
void TestCashierPasswordDialog::verifiedClickDoesNothing() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("abc"));
    // Drops the success message of the first click, so the emptiness check below sees the second
    // click alone.
    hall.Prompts.asked.clear();

    Verify(&dialog, QStringLiteral("wrong"));

    QVERIFY(hall.Prompts.asked.isEmpty());
    QCOMPARE(Button(&dialog, "Command1")->text(), kVerified);
    QVERIFY(Button(&dialog, "Command2")->isEnabled());
}

// Two limits apply: at most 10 characters, then a stored form that fits. Of the stored sizes named
// here, 39 bytes are accepted and 41 refused. Characters that cannot be stored are refused with a
// message naming the character.
void TestCashierPasswordDialog::change_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("10 characters") << "abcdefghij" << kChangeOk;
    QTest::newRow("11 characters") << "abcdefghijk" << kTooLong;
    // An empty new password is accepted and stored like any other.
    QTest::newRow("empty") << "" << kChangeOk;
    // Ten Chinese characters pass the length test; their stored form does not fit.
    QTest::newRow("ten Chinese characters") << "一二三四五六七八九十" << kTooManyDoubleByte;
    // Five double-byte characters pass and the sixth, in the next row, is too much, although both
    // are well under the 10 characters allowed.
    QTest::newRow("stored form of 34 bytes") << "啊啊啊啊啊" << kChangeOk;
    QTest::newRow("stored form of 41 bytes") << "啊啊啊啊啊啊" << kTooManyDoubleByte;
    QTest::newRow("ten printable ASCII, 39 bytes") << "~~~~~~~~~~" << kChangeOk;
    // Code page 936 would write these as "?": every such password would be the same one.
    QTest::newRow("an emoji")
        << QStringLiteral("ab😀")
        << QStringLiteral(
               "错误: 密码中的字符“😀”（U+1F600）无法保存到设置文件，请删除或换用其他字符！");
    // The first character can be stored and the second cannot, so the message must name the
    // second. In a QString it takes two code units, yet it has to be reported as the single code
    // point U+20000.
    QTest::newRow("CJK extension B")
        << QStringLiteral("台") + QString::fromUcs4(U"\U00020000", 1)
        << QStringLiteral("错误: 密码中的字符“") + QString::fromUcs4(U"\U00020000", 1) +
               QStringLiteral("”（U+20000）无法保存到设置文件，请删除或换用其他字符！");
}

// Starts from a verified dialog, because 修改 is disabled before that and a click on it would do
// nothing.
void TestCashierPasswordDialog::change() {
    QFETCH(QString, password);
    QFETCH(QString, message);
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("abc"));
    hall.Prompts.asked.clear();
    // The reference for refused passwords: a refusal must leave the file identical byte for byte.
    const QByteArray before = hall.Dir.SettingsBytes();

    Edit(&dialog, "Text2")->setText(password);
    Button(&dialog, "Command2")->click();

    QCOMPARE(hall.Prompts.Messages(), QStringList(message));
    const QByteArray after = hall.Dir.SettingsBytes();
    if (message == kChangeOk) {
        QVERIFY(after.contains(TestHall::Line(QStringLiteral("Psw1"), EncodePassword(password))));
        // After a success both fields show six asterisks whatever the length of the password, even
        // for the empty one.
        QCOMPARE(Edit(&dialog, "Text1")->text(), QStringLiteral("******"));
        QCOMPARE(Edit(&dialog, "Text2")->text(), QStringLiteral("******"));
        // The new password is what a next verification reads back.
        CashierPasswordDialog reopened(hall.Shared);
        hall.Prompts.asked.clear();
        Verify(&reopened, password);
        QCOMPARE(hall.Prompts.Messages(), QStringList(kVerifyOk));
    } else {
        // On a refusal the typed text stays in its field, so the user can correct it instead of
        // starting again.
        QCOMPARE(after, before);
        QCOMPARE(Edit(&dialog, "Text1")->text(), QStringLiteral("abc"));
        QCOMPARE(Edit(&dialog, "Text2")->text(), password);
    }
    // The dialog stays verified after a success as well as after a refusal, so another change
    // needs no new verification.
    QCOMPARE(Button(&dialog, "Command1")->text(), kVerified);
    QVERIFY(Button(&dialog, "Command2")->isEnabled());
}

// The first click stores "new" and leaves six asterisks in Text2; the second click takes those as
// the next password. Unlike Enter, a click on 修改 does not wait for new typing.
void TestCashierPasswordDialog::secondClickStoresAsterisks() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("abc"));
    Edit(&dialog, "Text2")->setText(QStringLiteral("new"));
    Button(&dialog, "Command2")->click();

    Button(&dialog, "Command2")->click();

    const QByteArray bytes = hall.Dir.SettingsBytes();
    QVERIFY(bytes.contains(TestHall::Line(QStringLiteral("Psw1"), EncodePassword(QStringLiteral("******")))));
    // Both clicks report success; a count of 1 would mean that the second one was ignored.
    QCOMPARE(hall.Prompts.Messages().count(kChangeOk), 2);
}

// Verification may succeed at any slot with the cashier's name, but the change goes to the lowest
// slot with that name. The column "rewritten" holds that slot's number, counted from 1.
void TestCashierPasswordDialog::changeRewritesLowestSlotWithName_data() {
    QTest::addColumn<QList<Slot>>("accounts");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("rewritten");

    // Only slot 4 has both 李四 and "d", so it is the one that verifies. Slot 2 carries the same
    // name and is lower, so "b" becomes "new" and slot 4 keeps "d".
    QTest::newRow("verified at slot 4, slot 2 carries the name")
        << QList<Slot>{{"张三", "a"}, {"李四", "b"}, {"王五", "c"}, {"李四", "d"}} << "李四"
        << "d" << 2;
    // The same rule with an empty name: "d" verifies at slot 4, and slot 3 is rewritten as the
    // first one without a name.
    QTest::newRow("empty name, first empty slot")
        << QList<Slot>{{"张三", "a"}, {"李四", "b"}, {"", "c"}, {"", "d"}} << ""
        << "d" << 3;
}

void TestCashierPasswordDialog::changeRewritesLowestSlotWithName() {
    QFETCH(QList<Slot>, accounts);
    QFETCH(QString, cashier);
    QFETCH(QString, entry);
    QFETCH(int, rewritten);
    Hall hall(accounts);
    hall.Login.LogInCashier(cashier);
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, entry);

    Edit(&dialog, "Text2")->setText(QStringLiteral("new"));
    Button(&dialog, "Command2")->click();

    const QByteArray bytes = hall.Dir.SettingsBytes();
    // Looks at every slot, not just the rewritten one, so a change that also touched another slot
    // fails too. In the first row slots 1 to 4 must hold "a", "new", "c" and "d".
    for (int slot = 1; slot <= accounts.size(); ++slot) {
        const QString expected =
            slot == rewritten ? QStringLiteral("new") : accounts[slot - 1].Password;
        QVERIFY2(bytes.contains(TestHall::Line(SettingsKeys::Psw(slot), EncodePassword(expected))),
                 qPrintable(SettingsKeys::Psw(slot)));
    }
}

// The change looks up the name in the file again instead of remembering the slot that verified.
// With 张三 gone from slot 1 it finds none, writes nothing and shows no message.
void TestCashierPasswordDialog::changeWithoutSlotShowsNothing() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("abc"));
    // The administrator renamed the slot in the meantime.
    hall.Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1),
                               QStringLiteral("赵六"));
    hall.Prompts.asked.clear();
    const QByteArray before = hall.Dir.SettingsBytes();

    Edit(&dialog, "Text2")->setText(QStringLiteral("new"));
    Button(&dialog, "Command2")->click();

    QVERIFY(hall.Prompts.asked.isEmpty());
    QCOMPARE(hall.Dir.SettingsBytes(), before);
    // The typed password is still there and not replaced by asterisks, which is the one visible
    // sign that nothing was stored.
    QCOMPARE(Edit(&dialog, "Text2")->text(), QStringLiteral("new"));
}

void TestCashierPasswordDialog::failedWriteKeepsFields() {
    // A slot without a name still matches once the folder set is gone (every read is then
    // empty), so the change reaches its write, which fails.
    Hall hall({{QString(), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QString());
    CashierPasswordDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("abc"));
    // Has to come after Verify, which needs the slot's password from the file. Wrapped in QVERIFY
    // because a folder left in place would let the write succeed.
    QVERIFY(QDir(hall.Dir.Folder().SettingsFolder()).removeRecursively());
    hall.Prompts.asked.clear();

    Edit(&dialog, "Text2")->setText(QStringLiteral("new"));
    Button(&dialog, "Command2")->click();

    // The message says why: the folder is gone.
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    // The line break belongs to the check: the fixed text ends there and the reason follows on the
    // next line.
    QVERIFY(hall.Prompts.Messages().first().startsWith(QStringLiteral("失败: 密码修改失败！\n")));
    QVERIFY(hall.Prompts.Messages().first().contains(QStringLiteral("所在文件夹不存在")));
    // A failed change must not bring the folder or the file back.
    QVERIFY(!QFileInfo::exists(hall.Dir.Folder().SettingsFilePath()));
    // Both fields keep their text and 修改 stays enabled, so the change can be tried again without
    // verifying anew.
    QCOMPARE(Edit(&dialog, "Text1")->text(), QStringLiteral("abc"));
    QCOMPARE(Edit(&dialog, "Text2")->text(), QStringLiteral("new"));
    QVERIFY(Button(&dialog, "Command2")->isEnabled());
}

void TestCashierPasswordDialog::logoutClosesDialog_data() {
    QTest::addColumn<bool>("verified");
    QTest::newRow("not verified") << false;
    QTest::newRow("verified") << true;
}

// A dialog left open over a logout would let the next cashier use the verification of the previous
// one. Both states are tried, since a verified dialog has more to lose.
void TestCashierPasswordDialog::logoutClosesDialog() {
    QFETCH(bool, verified);
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")},
               {QStringLiteral("李四"), QStringLiteral("xyz")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    const Services services = hall.Shared;
    // A QPointer turns null when its dialog is deleted, which is how the test sees that the window
    // is really gone and not merely hidden.
    QPointer<CashierPasswordDialog> slot;
    ShowSingle(slot, [&] { return new CashierPasswordDialog(services); });
    Edit(slot, "Text2")->setText(QStringLiteral("typed"));
    if (verified) Verify(slot, QStringLiteral("abc"));

    hall.Login.LogOut();
    // Retries while events are processed, because the deletion may happen only once control is
    // back in the event loop.
    QTRY_VERIFY(slot.isNull());

    // A different cashier logs in and must get a fresh dialog: caption 验证, 修改 disabled and none of
    // the text typed before.
    hall.Login.LogInCashier(QStringLiteral("李四"));
    ShowSingle(slot, [&] { return new CashierPasswordDialog(services); });
    QCOMPARE(Button(slot, "Command1")->text(), QStringLiteral("验证"));
    QVERIFY(!Button(slot, "Command2")->isEnabled());
    QVERIFY(Edit(slot, "Text2")->text().isEmpty());
    slot->close();
}

// Asking for the dialog while it is open must bring back the same object. A new one would lose the
// verification and the text already typed.
void TestCashierPasswordDialog::showingAgainKeepsState() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    const Services services = hall.Shared;
    QPointer<CashierPasswordDialog> slot;
    CashierPasswordDialog* first =
        ShowSingle(slot, [&] { return new CashierPasswordDialog(services); });
    Verify(first, QStringLiteral("abc"));
    Edit(first, "Text2")->setText(QStringLiteral("typed"));

    CashierPasswordDialog* second =
        ShowSingle(slot, [&] { return new CashierPasswordDialog(services); });

    // Equal pointers show that the second call did not run its factory to make another dialog.
    QCOMPARE(second, first);
    QCOMPARE(Button(second, "Command1")->text(), kVerified);
    QCOMPARE(Edit(second, "Text1")->text(), QStringLiteral("abc"));
    QCOMPARE(Edit(second, "Text2")->text(), QStringLiteral("typed"));
    second->close();
}

// Every caption is shown whole at the window's fixed size; with QINVAR_SCREENSHOTS set to a
// folder the window is also saved there as form5.png.
void TestCashierPasswordDialog::textsFit() {
    Hall hall({{QStringLiteral("张三"), QStringLiteral("abc")}});
    hall.Login.LogInCashier(QStringLiteral("张三"));
    CashierPasswordDialog dialog(hall.Shared);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    VerifyTextsFit(&dialog);
    // A failed check inside VerifyTextsFit returns from that function alone, so the failure is
    // asked for here; otherwise a picture would still be saved.
    if (QTest::currentTestFailed()) return;
    const QString folder = qEnvironmentVariable("QINVAR_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // Brings the dialog into its fullest state for the picture: verified, with 修改 enabled and
        // both fields filled.
        Verify(&dialog, QStringLiteral("abc"));
        Edit(&dialog, "Text2")->setText(QStringLiteral("new"));
        // The test fails if the picture cannot be written, for instance because the folder does
        // not exist.
        QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("form5.png"))));
    }
}

// Creates the QApplication that widgets need before running the tests.
QTEST_MAIN(TestCashierPasswordDialog)
#include "tst_cashierpassworddialog.moc"
