// The administrator settings dialog as a window: its opening sequence, the administrator
// password frame, and its life within the administrator's login.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QtTest>

#include "AdminHall.h"
#include "TextsFit.h"
#include "AdminSettingsDialog.h"
#include "PasswordFrame.h"
#include "PasswordCodec.h"
#include "SingleInstance.h"

namespace {
// Title and text joined by a colon and a space, the form in which Prompts.Messages() lists them.
// Most checks compare the whole string, so punctuation and its width count.
const QString kVerifyOk = QStringLiteral("成功: 密码验证成功！");
const QString kVerifyFailed = QStringLiteral("失败: 密码验证失败，请重新输入！");
const QString kChangeOk = QStringLiteral("成功: 密码修改成功！");
const QString kTooLong = QStringLiteral("错误: 密码位数不能大于10位，请修改！");

// Enters a password in the administrator frame and clicks its button, checking nothing itself. The
// click is synchronous, so the answer is already among the hall's prompts on return.
void Verify(QWidget* dialog, const QString& entry) {
    Edit(dialog, QStringLiteral("Text1"))->setText(entry);
    Button(dialog, QStringLiteral("Command1"))->click();
}
}  // namespace

// Works the dialog through its named controls and judges it by three things: the prompts recorded
// by the hall, the state of the fields and buttons, and the bytes of the settings file. Each test
// builds its own AdminHall and writes the settings it needs before making the dialog, because the
// fields are filled when the dialog is constructed. The tests of login life go through ShowSingle
// and a QPointer, which tells whether the dialog still exists.
class TestAdminSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void opensWithSaveButtonsDisabled();
    void verification_data();
    void verification();
    void change_data();
    void change();
    void secondClickStoresAsterisks();
    void failedWriteKeepsPassword();
    void logoutDiscardsEdits_data();
    void logoutDiscardsEdits();
    void showingAgainKeepsEdits();
    void textsFit();
};

void TestAdminSettingsDialog::opensWithSaveButtonsDisabled() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);

    QCOMPARE(dialog.objectName(), QStringLiteral("Form4"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("管理员设置"));
    QVERIFY(!dialog.windowIcon().isNull());
    // 6480 x 5160 twips as documented, grown by the two rows of the books' buttons below
    // the frames (the frames keep their places).
    QCOMPARE(dialog.size(), QSize(432, 425));
    // The documented height, 5160 / 15 = 344 px, is where the first added row starts; the second
    // stands 40 px below it.
    QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("Command12"))->geometry().top(), 384);
    // The frame ends at 8 + 329 = 337, above the added rows at 344.
    QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("Frame3"))->geometry(), QRect(264, 8, 161, 329));
    QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("CommandJournal"))->geometry().top(), 344);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The loading changed boxes of both grids; the save buttons are disabled all the same.
    QCOMPARE(Edit(&dialog, QStringLiteral("Text3(1)"))->text(), QStringLiteral("张三"));
    QCOMPARE(Edit(&dialog, QStringLiteral("Text8(0)"))->text(), QStringLiteral("6"));
    QVERIFY(!Button(&dialog, QStringLiteral("Command3"))->isEnabled());
    QVERIFY(!Button(&dialog, QStringLiteral("Command4"))->isEnabled());
    // Command2 is disabled for another reason than the save buttons: it waits for the right
    // password, not for an edit.
    QVERIFY(!Button(&dialog, QStringLiteral("Command2"))->isEnabled());
    QCOMPARE(Button(&dialog, QStringLiteral("Command1"))->text(), QStringLiteral("验证"));
    // This caption has a space between its characters and the next has none; the comparison is
    // exact.
    QCOMPARE(Button(&dialog, QStringLiteral("Command3"))->text(), QStringLiteral("保 存"));
    QCOMPARE(Button(&dialog, QStringLiteral("Command4"))->text(), QStringLiteral("保存"));

    // Tab order, starting from Text1. The loop below alternates the two slots, Text3(1), Text3(2),
    // Text4(1) and so on, and the Text8 boxes count from 0 where those count from 1.
    QStringList expected = {"Text1", "Command1", "Text2", "Command2", "Command3"};
    for (int array = 3; array <= 7; ++array)
        expected << QStringLiteral("Text%1(1)").arg(array)
                 << QStringLiteral("Text%1(2)").arg(array);
    for (int box = 0; box <= 9; ++box) expected << QStringLiteral("Text8(%1)").arg(box);
    expected << QStringLiteral("Command4") << QStringLiteral("CommandJournal")
             << QStringLiteral("Command10") << QStringLiteral("Command11")
             << QStringLiteral("Command12")
             << QStringLiteral("Command13");  // the books and goods rows last
    QStringList order;
    QWidget* first = Edit(&dialog, QStringLiteral("Text1"));
    QWidget* w = first;
    // The focus chain is a ring that also holds widgets Tab never stops at, hence the filter on
    // the policy. Disabled buttons still count, since their policy is unchanged; that is why
    // Command2 to Command4 are expected here.
    do {
        if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(order, expected);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), first);
    // Escape does nothing: only the close box closes the window.
    QTest::keyClick(first, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(hall.Prompts.asked.isEmpty());
}

void TestAdminSettingsDialog::verification_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("verified");

    QTest::newRow("right password") << true << "888"
                                    << "888" << true;
    // The entry is the beginning of the stored password, so a comparison that stops at the shorter
    // text would wrongly pass.
    QTest::newRow("wrong password") << true << "888"
                                    << "88" << false;
    QTest::newRow("letter case counts") << true << "Abc"
                                        << "abc" << false;
    // Without a file the stored column is not used. This row and the next show that a missing
    // password counts as an empty one: an empty entry matches it, anything else fails.
    QTest::newRow("no file, an entry") << false << ""
                                       << "888" << false;
    QTest::newRow("no file, empty entry") << false << ""
                                          << "" << true;
    QTest::newRow("255 characters against an empty password")
        << true << "" << QString(255, QLatin1Char('8')) << false;
}

void TestAdminSettingsDialog::verification() {
    QFETCH(bool, withFile);
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(bool, verified);
    AdminHall hall;
    if (withFile)
        hall.Settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw,
                                   EncodePassword(stored));
    AdminSettingsDialog dialog(hall.Shared);

    Verify(&dialog, entry);

    // Comparing with a one-element list also proves that no second message was shown.
    QCOMPARE(hall.Prompts.Messages(), QStringList(verified ? kVerifyOk : kVerifyFailed));
    QCOMPARE(Button(&dialog, QStringLiteral("Command2"))->isEnabled(), verified);
    QCOMPARE(Edit(&dialog, QStringLiteral("Text1"))->text(), entry);

    // Once verified, Command1 does nothing; until then every click tries again.
    Verify(&dialog, QStringLiteral("other"));
    // The second entry, "other", matches none of the stored passwords, so an unverified dialog
    // adds a second failure message while a verified one stays at one message.
    QCOMPARE(hall.Prompts.Messages().size(), verified ? 1 : 2);
    QCOMPARE(Button(&dialog, QStringLiteral("Command1"))->text(),
             verified ? QStringLiteral("已验证") : QStringLiteral("验证"));
}

void TestAdminSettingsDialog::change_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    const QString tooManyDoubleByte =
        QStringLiteral("错误: ") + PasswordFrame::StoredFormTooLongMessage();
    // This row and the next sit on either side of the limit: 10 characters pass, 11 are refused.
    QTest::newRow("10 characters") << "abcdefghij" << kChangeOk;
    QTest::newRow("11 characters") << "abcdefghijk" << kTooLong;
    QTest::newRow("empty") << "" << kChangeOk;
    // Ten characters pass the count of characters, so the refusal comes from the second limit, on
    // the length of the stored form. The ten tildes in the next row pass both.
    QTest::newRow("ten Chinese characters") << "一二三四五六七八九十" << tooManyDoubleByte;
    QTest::newRow("ten printable ASCII, 39 bytes") << "~~~~~~~~~~" << kChangeOk;
}

void TestAdminSettingsDialog::change() {
    QFETCH(QString, password);
    QFETCH(QString, message);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("888"));
    // Drops the message of the verification, so that the list compared below holds the change's
    // message alone.
    hall.Prompts.asked.clear();
    // Taken after verification and before the change, so that a refused password can be shown to
    // leave the file the same byte for byte.
    const QByteArray before = hall.Dir.SettingsBytes();

    Edit(&dialog, QStringLiteral("Text2"))->setText(password);
    Button(&dialog, QStringLiteral("Command2"))->click();

    QCOMPARE(hall.Prompts.Messages(), QStringList(message));
    // The expected message decides which outcome is checked: a stored password with both fields
    // masked, or an untouched file.
    if (message == kChangeOk) {
        QVERIFY(hall.Dir.SettingsBytes().contains(
            TestHall::Line(SettingsKeys::kPsw, EncodePassword(password))));
        // Six asterisks replace both fields whatever the password's length, the empty one
        // included, so the mask does not give the length away.
        QCOMPARE(Edit(&dialog, QStringLiteral("Text1"))->text(), QStringLiteral("******"));
        QCOMPARE(Edit(&dialog, QStringLiteral("Text2"))->text(), QStringLiteral("******"));
        // Cashier slot 1 shares the first-run password; only the administrator's changed.
        QVERIFY(hall.Dir.SettingsBytes().contains(
            TestHall::Line(SettingsKeys::Psw(1), EncodePassword(QStringLiteral("888")))));
        // A second dialog reads the password back from the settings, which shows that the stored
        // form verifies and not just that it was written.
        AdminSettingsDialog reopened(hall.Shared);
        hall.Prompts.asked.clear();
        Verify(&reopened, password);
        QCOMPARE(hall.Prompts.Messages(), QStringList(kVerifyOk));
    } else {
        QCOMPARE(hall.Dir.SettingsBytes(), before);
        // The refused password stays in the field, where it can be corrected.
        QCOMPARE(Edit(&dialog, QStringLiteral("Text2"))->text(), password);
    }
}

// After a change Text2 really contains six asterisks. A second click takes them as the next new
// password, so "new" is replaced in the file and success is reported again.
void TestAdminSettingsDialog::secondClickStoresAsterisks() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("888"));
    Edit(&dialog, QStringLiteral("Text2"))->setText(QStringLiteral("new"));
    Button(&dialog, QStringLiteral("Command2"))->click();

    Button(&dialog, QStringLiteral("Command2"))->click();

    QVERIFY(hall.Dir.SettingsBytes().contains(
        TestHall::Line(SettingsKeys::kPsw, EncodePassword(QStringLiteral("******")))));
    QCOMPARE(hall.Prompts.Messages().count(kChangeOk), 2);
}

void TestAdminSettingsDialog::failedWriteKeepsPassword() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    AdminSettingsDialog dialog(hall.Shared);
    Verify(&dialog, QStringLiteral("888"));
    hall.Prompts.asked.clear();
    // The folder goes only after the dialog has loaded and verified, so the write is the one step
    // left to fail.
    QVERIFY(QDir(hall.Dir.Folder().SettingsFolder()).removeRecursively());

    Edit(&dialog, QStringLiteral("Text2"))->setText(QStringLiteral("new"));
    Button(&dialog, QStringLiteral("Command2"))->click();

    // The message says why: the folder is gone.
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    // The first line of the message is fixed and the reason follows after the line break, so the
    // two are checked separately.
    QVERIFY(hall.Prompts.Messages().first().startsWith(QStringLiteral("失败: 密码修改失败！\n")));
    QVERIFY(hall.Prompts.Messages().first().contains(QStringLiteral("所在文件夹不存在")));
    // A failed save must not create the file anew.
    QVERIFY(!QFileInfo::exists(hall.Dir.Folder().SettingsFilePath()));
    // The fields are masked only after a successful write; here both keep their text, and the
    // change can be tried again.
    QCOMPARE(Edit(&dialog, QStringLiteral("Text1"))->text(), QStringLiteral("888"));
    QCOMPARE(Edit(&dialog, QStringLiteral("Text2"))->text(), QStringLiteral("new"));
}

void TestAdminSettingsDialog::logoutDiscardsEdits_data() {
    QTest::addColumn<bool>("verified");
    QTest::newRow("not verified") << false;
    QTest::newRow("verified") << true;
}

// Edits both grids without saving, logs out, and checks that neither the file nor the next dialog
// knows of them, whether or not the password had been verified.
void TestAdminSettingsDialog::logoutDiscardsEdits() {
    QFETCH(bool, verified);
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const QByteArray before = hall.Dir.SettingsBytes();
    const Services services = hall.Shared;
    QPointer<AdminSettingsDialog> slot;
    ShowSingle(slot, [&] { return new AdminSettingsDialog(services); });
    if (verified) Verify(slot, QStringLiteral("888"));
    Edit(slot, QStringLiteral("Text3(1)"))->setText(QStringLiteral("李四"));
    Edit(slot, QStringLiteral("Text8(0)"))->setText(QStringLiteral("20"));

    hall.Login.LogOut();
    // The dialog need not be gone when LogOut returns, so this runs the event loop until the
    // QPointer turns null.
    QTRY_VERIFY(slot.isNull());
    QCOMPARE(hall.Dir.SettingsBytes(), before);

    hall.Login.LogInAdministrator();
    // The slot is empty again, so ShowSingle calls the factory and the new dialog loads its values
    // from the file.
    ShowSingle(slot, [&] { return new AdminSettingsDialog(services); });
    QCOMPARE(Edit(slot, QStringLiteral("Text3(1)"))->text(), QStringLiteral("张三"));
    QCOMPARE(Edit(slot, QStringLiteral("Text8(0)"))->text(), QStringLiteral("6"));
    // Verification ends with the dialog it was given in; after a new login the password has to be
    // entered again.
    QCOMPARE(Button(slot, QStringLiteral("Command1"))->text(), QStringLiteral("验证"));
    QVERIFY(!Button(slot, QStringLiteral("Command3"))->isEnabled());
    slot->close();
}

// Gives the open dialog three things to lose, its verification and an edit in either grid, then
// asks ShowSingle for it again. While the slot is filled the factory must not run, so the same
// object comes back with everything kept.
void TestAdminSettingsDialog::showingAgainKeepsEdits() {
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    const Services services = hall.Shared;
    QPointer<AdminSettingsDialog> slot;
    AdminSettingsDialog* first =
        ShowSingle(slot, [&] { return new AdminSettingsDialog(services); });
    Verify(first, QStringLiteral("888"));
    Edit(first, QStringLiteral("Text4(1)"))->setText(QStringLiteral("李四"));
    Edit(first, QStringLiteral("Text8(5)"))->setText(QStringLiteral("15"));
    // The file changes meanwhile; an open dialog is not loaded again.
    hall.Settings.WriteSetting(SettingsKeys::kDanJia, SettingsKeys::DanJia(1), QStringLiteral("9"));

    AdminSettingsDialog* second =
        ShowSingle(slot, [&] { return new AdminSettingsDialog(services); });

    QCOMPARE(second, first);
    QCOMPARE(Button(second, QStringLiteral("Command1"))->text(), QStringLiteral("已验证"));
    QCOMPARE(Edit(second, QStringLiteral("Text4(1)"))->text(), QStringLiteral("李四"));
    QCOMPARE(Edit(second, QStringLiteral("Text8(5)"))->text(), QStringLiteral("15"));
    // Loading again would show the 9 just written to the file.
    QCOMPARE(Edit(second, QStringLiteral("Text8(0)"))->text(), QStringLiteral("6"));
    QVERIFY(Button(second, QStringLiteral("Command3"))->isEnabled());
    QVERIFY(Button(second, QStringLiteral("Command4"))->isEnabled());
    second->close();
}

// Every caption is shown whole at the window's fixed size; with QINVAR_SCREENSHOTS set to a
// folder the window is also saved there as form4.png.
void TestAdminSettingsDialog::textsFit() {
    // Fills the last price, a second cashier and a password of the full ten characters, so that
    // the fit is judged on a well-filled window.
    AdminHall hall;
    hall.Settings.WriteFirstRunValues(QStringLiteral("888"));
    hall.Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(2),
                               QStringLiteral("李四"));
    hall.Settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(2),
                               EncodePassword(QStringLiteral("1234567890")));
    hall.Settings.WriteSetting(SettingsKeys::kDanJia, SettingsKeys::DanJia(10),
                               QStringLiteral("120"));
    AdminSettingsDialog dialog(hall.Shared);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    VerifyTextsFit(&dialog);
    // A failed check inside VerifyTextsFit returns from that function alone, so the result is
    // asked for here to stop before a picture is saved.
    if (QTest::currentTestFailed()) return;
    const QString folder = qEnvironmentVariable("QINVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("form4.png"))));
}

QTEST_MAIN(TestAdminSettingsDialog)
#include "tst_adminsettingsdialog.moc"
