// The main window: start-up, login captions, table panels, pictures, single dialogs, the
// resize rule, and that no text of the window is cut off.

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "AppIcon.h"
#include "Clock.h"
#include "DayLog.h"
#include "FirstStart.h"
#include "Fonts.h"
#include "Gbk.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "ResizeRule.h"
#include "ScriptedPrompter.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "TestHall.h"
#include "Waker.h"
#include "WindowTable.h"

namespace {

// One hall with a main window, a manual clock and scripted prompts.
struct Hall : TestHall {
    // Without settings no file is written, so Start() meets the questions of a first start;
    // withSet goes to TestHall and decides whether the set folder is there. Tests that queue no
    // answers for those questions see them cancelled.
    explicit Hall(bool withSet = true, bool withSettings = true) : TestHall(withSet, true) {
        if (withSettings) {
            // Tables 1, 2 and 5 have a price and the rest have none; tests rely on both, for
            // instance table 4 for the missing price. The passwords are "admin" for the
            // administrator and "123" for 张三, stored in encoded form.
            const QString text = QStringLiteral("[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia5=15\r\n"
                                                "[Master]\r\nPsw=%1\r\n[Cashier]\r\nName1=张三\r\nPsw1=%2\r\n")
                                     .arg(EncodePassword(QStringLiteral("admin")),
                                          EncodePassword(QStringLiteral("123")));
            // The name is Chinese, so the text goes to the file as GBK bytes and not in Qt's own
            // encoding.
            Dir.WriteSettingsBytes(Gbk::Encode(text));
        }
    }
    // Loads before showing. A first start asks its questions in here, so their answers have to be
    // queued before the call. A failed QVERIFY leaves only this helper: the failure is recorded,
    // but the calling test runs on.
    void Start() {
        // The window works on the hall's own services, so a test can change hall.Board or
        // hall.Login directly and then read the result from the labels.
        window = std::make_unique<MainWindow>(Shared);
        window->MainWindowLoaded();
        window->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Gives null when no child has both the name and the type. Text() and the click helpers use
    // the result unchecked, so the names written here must match the window's object names
    // exactly.
    template <class T = QWidget>
    T* Find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    QString Text(const QString& name) const { return Find<QLabel>(name)->text(); }
    // The window asks its question while the click is being handled, so the yes/no answer must
    // already be in Prompts.yesNo when this is called.
    void ClickPicture(int n) {
        QTest::mouseClick(Find(QStringLiteral("Picture1(%1)").arg(n)), Qt::LeftButton);
    }
    // Works from the logged-out state only: the password is queued first because the click asks
    // for it. With the administrator logged in, the same button logs out instead.
    void LogInAdministrator() {
        Prompts.passwords << QStringLiteral("admin");
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
    }

    // As a member of the derived struct it is destroyed before the TestHall base, so the window
    // never outlives the services it works on.
    std::unique_ptr<MainWindow> window;
};

// QImage comparison also looks at the pixel format, so both overloads bring their picture to one
// format. Otherwise equal pictures from a label and from a pixmap could compare as different.
QImage Image(const QLabel* picture) { return picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
QImage Image(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

// One plain colour lets a test tell which file is shown from a single pixel in the middle,
// whatever scaling the panel applies. The format is given as BMP, so the path's extension does not
// decide it.
void WritePicture(const QString& path, Qt::GlobalColor colour) {
    // The picture's folder need not exist in a fresh hall, and save() does not create it.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(150, 150, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}

}  // namespace

// The private slots are the tests, and a slot ending in _data fills the rows for the slot of the
// same name. Halls and folders are locals of a slot, so one test or row hands no logins, tables or
// files to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first window is built. The tests that compare label widths with
    // measured text depend on the font being in place by then.
    void initTestCase() { InstallDefaultFont(); }
    // Called after every test and data row, failed ones included, so a window left open cannot be
    // found by a later test that searches the top-level widgets.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }

    void StartsIdleWithPricesAndNobodyLoggedIn() {
        Hall hall;
        hall.Start();
        QCOMPARE(hall.window->windowTitle(), QStringLiteral("Qinvar台球计费系统"));
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command1"))->text(), QStringLiteral("收银员登录"));
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command2"))->text(), QStringLiteral("管理员登录"));
        // Command3 opens the about box and needs no login, whereas Command4 and Command5 belong to
        // the administrator and the cashier and stay hidden until one of them logs in.
        QVERIFY(hall.Find(QStringLiteral("Command3"))->isVisible());
        QVERIFY(!hall.Find(QStringLiteral("Command4"))->isVisible());
        QVERIFY(!hall.Find(QStringLiteral("Command5"))->isVisible());
        QCOMPARE(hall.Text(QStringLiteral("StatusBar1Panel1")), QStringLiteral("登录状态：未登录"));
        // Indexed by table number less one: table 5 reads prices[4], "15". A table without a price
        // shows an empty label, not "0".
        const QStringList prices{"6", "8", "", "", "15", "", "", "", "", ""};
        // This hall has no picture files, so the panels must show the built-in picture.
        const QImage idle = Image(BuiltInIdlePicture());
        for (int n = 1; n <= 10; ++n) {
            QCOMPARE(hall.Find<QGroupBox>(QStringLiteral("Frame1(%1)").arg(n))->title(),
                     QString::number(n) + QStringLiteral("号桌"));
            QCOMPARE(hall.Text(QStringLiteral("Label9(%1)").arg(n)), prices[n - 1]);
            QCOMPARE(hall.Text(QStringLiteral("Label2(%1)").arg(n)), QStringLiteral("00:00:00"));
            QCOMPARE(hall.Text(QStringLiteral("Label4(%1)").arg(n)), QStringLiteral("0"));
            QCOMPARE(hall.Text(QStringLiteral("Label6(%1)").arg(n)), QStringLiteral("0"));
            QCOMPARE(Image(hall.Find<QLabel>(QStringLiteral("Picture1(%1)").arg(n))), idle);
        }
        // The settings file was there, so the start had nothing to ask.
        QVERIFY(hall.Prompts.asked.isEmpty());
    }

    // The missing folder is a row of its own because the first start then has to create the folder
    // as well as the file.
    void FirstStartCreatesTheFileBeforePricesAreRead_data() {
        QTest::addColumn<bool>("withSet");
        QTest::newRow("set folder present") << true;
        QTest::newRow("set folder missing") << false;
    }
    void FirstStartCreatesTheFileBeforePricesAreRead() {
        QFETCH(bool, withSet);
        Hall hall(withSet, false);
        // Two equal answers: the password and its repetition. They are queued before Start()
        // because the questions come while the window loads.
        hall.Prompts.passwords << QStringLiteral("pw1") << QStringLiteral("pw1");
        hall.Start();
        QVERIFY(hall.Settings.Exists());
        QCOMPARE(hall.Prompts.asked.size(), 2);
        QCOMPARE(hall.Prompts.asked[0].Text, QStringLiteral("首次使用，请设置管理员和收银员张三的初始密码"));
        QCOMPARE(hall.Prompts.asked[1].Text, QStringLiteral("请再次输入初始密码"));
        QCOMPARE(hall.Prompts.asked[0].Title, QStringLiteral("首次使用"));
        // These prices stand in the newly created file. Had the window read prices before the file
        // was made, all ten labels would be empty.
        const QStringList prices{"6", "8", "10", "", "", "", "", "", "", ""};
        for (int n = 1; n <= 10; ++n) QCOMPARE(hall.Text(QStringLiteral("Label9(%1)").arg(n)), prices[n - 1]);
        // The one initial password serves both roles, so 张三 can log in with it at once.
        hall.Prompts.passwords << QStringLiteral("pw1");
        QTest::mouseClick(hall.Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(hall.Login.CashierName(), QStringLiteral("张三"));
    }

    void FirstStartCancelledRunsWithoutFileAndAsksNextTime() {
        Hall hall(true, false);
        // No password is queued, which the scripted prompter treats as a cancelled question; hence
        // one question and not two.
        hall.Start();
        QVERIFY(!hall.Settings.Exists());
        QCOMPARE(hall.Prompts.asked.size(), 1);
        for (int n = 1; n <= 10; ++n) QVERIFY(hall.Text(QStringLiteral("Label9(%1)").arg(n)).isEmpty());
        // "123" is the password that works with the usual settings. Here there is no file and so
        // no cashier for it to match.
        hall.Prompts.passwords << QStringLiteral("123");
        QTest::mouseClick(hall.Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(hall.Login.State(), LoginState::NotLoggedIn);
        // Runs the first start again on the same folder, as the next launch would. It is cancelled
        // again and returns false, but the question has been asked anew.
        QCOMPARE(FirstStart(hall.Settings, hall.Prompts).Run(), false);
        QCOMPARE(hall.Prompts.asked.last().Title, QStringLiteral("首次使用"));
    }

    // The answers are used up in order, and when they run out the next question counts as
    // cancelled. The messages are what the user is shown on the way, and created says whether a
    // settings file results.
    void FirstStartRefusals_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("created");
        const QString chinese10 = QStringLiteral("台球台球台球台球台球");
        // Eleven characters are refused at the first question, before any repetition is asked, so
        // three answers are enough: the bad one and a matching pair.
        QTest::newRow("too long, then good")
            << QStringList{"12345678901", "abc", "abc"}
            << QStringList{QStringLiteral("首次使用: 密码长度应为1到10个字符，请重新输入！")} << true;
        // Ten characters pass the length check, but their encoded form is too long for the file.
        // Nothing is queued after that, so the run ends cancelled.
        QTest::newRow("stored form too long")
            << QStringList{chinese10}
            << QStringList{QStringLiteral(
                   "首次使用: 该密码保存后超出设置文件允许的长度，请换用较短或字符较简单的密码！")}
            << false;
        // A mismatch starts over from the first question: "abc" and "abd" are dropped, and "x1"
        // has to be given twice.
        QTest::newRow("mismatch, then good")
            << QStringList{"abc", "abd", "x1", "x1"}
            << QStringList{QStringLiteral("首次使用: 两次输入的密码不一致，请重新设置！")} << true;
        // The character is refused as soon as it is entered, without a repetition, and the message
        // names it with its code point.
        QTest::newRow("emoji, then good")
            << QStringList{QStringLiteral("a😀"), "abc", "abc"}
            << QStringList{QStringLiteral(
                   "首次使用: "
                   "密码中的字符“😀”（U+1F600）无法保存到设置文件，请删除或换用其他字符！")}
            << true;
        // Cancelling is not an error, so no message is shown.
        QTest::newRow("cancel at the repeat") << QStringList{"abc"} << QStringList{} << false;
        // The upper limit is inclusive: ten characters are stored, while the eleven of the first
        // row are refused.
        QTest::newRow("ten characters fit") << QStringList{"abcdefghij", "abcdefghij"} << QStringList{} << true;
    }
    void FirstStartRefusals() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, created);
        TestFolder folder;
        SettingsFile settings(folder.Folder());
        ScriptedPrompter prompter;
        for (const QString& a : answers) prompter.passwords << a;
        QCOMPARE(FirstStart(settings, prompter).Run(), created);
        QCOMPARE(settings.Exists(), created);
        QCOMPARE(prompter.Messages(), messages);
        if (created) {
            const QString stored = settings.ReadSetting(QStringLiteral("Master"), QStringLiteral("Psw"), 40);
            // The file holds the encoded form, not the typed text. Comparing with the last answer
            // works because every row that creates a file ends with the accepted password.
            QCOMPARE(stored, EncodePassword(answers.last()));
        }
    }

    // Each row blocks a different step: making the folder, writing the file, or taking the lock
    // for the save. The message must tell these apart.
    void FirstStartSaysWhyTheFileCouldNotBeMade_data() {
        QTest::addColumn<QString>("setIs");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("set is a file") << QStringLiteral("file") << QStringLiteral("错误: 无法创建设置文件夹：");
        QTest::newRow("set cannot take files") << QStringLiteral("proc") << QStringLiteral("错误: 无法写入设置文件：");
        // The saves' lock refuses: its own reason, naming the lock, not the settings file.
        QTest::newRow("the saves' lock is a folder") << QStringLiteral("lock") << QStringLiteral("错误: ");
    }
    void FirstStartSaysWhyTheFileCouldNotBeMade() {
        QFETCH(QString, setIs);
        QFETCH(QString, messageStart);
        // The folder starts without its set folder, so each branch below can put its own obstacle
        // in that place.
        TestFolder folder(false);
        const QString set = folder.Folder().SettingsFolder();
        if (setIs == QStringLiteral("file")) {
            // Opening for writing creates an empty file under the folder's name, so no folder can
            // be made there.
            QFile f(set);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (setIs == QStringLiteral("lock")) {
            // A folder standing at the lock's path keeps the lock from being taken as a file.
            QVERIFY(QDir().mkpath(folder.Folder().SettingsLockPath()));
        } else {
            // Not even root can create a file there.
            QVERIFY(QFile::link(QStringLiteral("/proc"), set));
        }
        SettingsFile settings(folder.Folder());
        ScriptedPrompter prompter;
        // Both passwords are valid and equal, so the only message left to expect is the one about
        // the failed save.
        prompter.passwords << QStringLiteral("abc") << QStringLiteral("abc");
        QCOMPARE(FirstStart(settings, prompter).Run(), false);
        QCOMPARE(prompter.Messages().size(), 1);
        QVERIFY2(prompter.Messages().first().startsWith(messageStart), qPrintable(prompter.Messages().first()));
        // The message shows the path with the platform's separators, so the expected path is
        // brought to the same form.
        const QString lock = QDir::toNativeSeparators(folder.Folder().SettingsLockPath());
        // Checked in both directions: the lock's path must appear in the lock row and must not
        // appear in the other two.
        QCOMPARE(prompter.Messages().first().contains(lock), setIs == QStringLiteral("lock"));
    }

    // One row per role. The button that logged in becomes the log-out button while the other keeps
    // its caption, and only that role's settings button appears.
    void ButtonsFollowTheLogin_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("caption1");
        QTest::addColumn<QString>("caption2");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("command4");
        QTest::addColumn<bool>("command5");
        QTest::newRow("cashier") << "Command1" << "123" << QStringLiteral("注    销") << QStringLiteral("管理员登录")
                                 << QStringLiteral("登录状态：收银员：张三") << false << true;
        QTest::newRow("administrator") << "Command2" << "admin" << QStringLiteral("收银员登录")
                                       << QStringLiteral("注    销") << QStringLiteral("登录状态：管理员") << true
                                       << false;
    }
    void ButtonsFollowTheLogin() {
        QFETCH(QString, button);
        QFETCH(QString, password);
        QFETCH(QString, caption1);
        QFETCH(QString, caption2);
        QFETCH(QString, status);
        QFETCH(bool, command4);
        QFETCH(bool, command5);
        Hall hall;
        hall.Start();
        hall.Prompts.passwords << password;
        QTest::mouseClick(hall.Find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command1"))->text(), caption1);
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command2"))->text(), caption2);
        QCOMPARE(hall.Text(QStringLiteral("StatusBar1Panel1")), status);
        QCOMPARE(hall.Find(QStringLiteral("Command4"))->isVisible(), command4);
        QCOMPARE(hall.Find(QStringLiteral("Command5"))->isVisible(), command5);
        // Both buttons occupy the same place, so showing the two at once would put one over the
        // other.
        QCOMPARE(hall.Find(QStringLiteral("Command4"))->geometry(), hall.Find(QStringLiteral("Command5"))->geometry());

        // Logging out asks for confirmation, so a yes has to be waiting before the same button is
        // clicked again.
        hall.Prompts.yesNo << true;
        QTest::mouseClick(hall.Find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command1"))->text(), QStringLiteral("收银员登录"));
        QCOMPARE(hall.Find<QPushButton>(QStringLiteral("Command2"))->text(), QStringLiteral("管理员登录"));
        QCOMPARE(hall.Text(QStringLiteral("StatusBar1Panel1")), QStringLiteral("登录状态：未登录"));
        QVERIFY(!hall.Find(QStringLiteral("Command4"))->isVisible());
        QVERIFY(!hall.Find(QStringLiteral("Command5"))->isVisible());
    }

    void PictureClickOpensTicksAndOffersCheckout() {
        Hall hall;
        // Red stands for in use and blue for idle, so the pixel checks below show which of the two
        // files the panel displays.
        WritePicture(hall.Dir.Folder().InUsePicture(), Qt::red);
        WritePicture(hall.Dir.Folder().IdlePicture(), Qt::blue);
        hall.Start();
        hall.ClickPicture(1);
        // With nobody logged in the click gives only this message; no opening question is asked,
        // so none needs an answer.
        QCOMPARE(hall.Prompts.Messages(), QStringList{QStringLiteral("未登录: 请先登录！")});

        hall.LogInAdministrator();
        hall.Prompts.yesNo << true;
        hall.ClickPicture(1);
        QCOMPARE(hall.Prompts.asked.last().Text, QStringLiteral("“1”号桌是否确定开桌？"));
        QVERIFY(hall.Board.Table(1).IsInUse());
        // The manual clock starts at 14:05:12 and has not been advanced yet, so that is the
        // opening time.
        QCOMPARE(hall.Text(QStringLiteral("Label2(1)")), QStringLiteral("14:05:12"));
        QCOMPARE(Image(hall.Find<QLabel>(QStringLiteral("Picture1(1)"))).pixel(75, 75), qRgb(255, 0, 0));

        // 61 minutes show as 1 in the hours label and 1 in the minutes label. Table 2 is idle and
        // must stay at 0.
        hall.PassMinutes(61);
        QCOMPARE(hall.Text(QStringLiteral("Label4(1)")), QStringLiteral("1"));
        QCOMPARE(hall.Text(QStringLiteral("Label6(1)")), QStringLiteral("1"));
        QCOMPARE(hall.Text(QStringLiteral("Label6(2)")), QStringLiteral("0"));

        // The same click on a table in use leads to the checkout question, and a yes opens the
        // checkout window instead of ending the table directly.
        hall.Prompts.yesNo << true;
        hall.ClickPicture(1);
        QCOMPARE(hall.Prompts.asked.last().Text, QStringLiteral("“1”号桌是否确定结账？"));
        QVERIFY(hall.window->CheckoutWindow());
        QCOMPARE(hall.window->CheckoutWindow()->objectName(), QStringLiteral("Form2"));
        QVERIFY(hall.window->CheckoutWindow()->isVisible());

        // The table is reset on the board itself, not through the checkout window, to show that
        // the panel follows the board whoever changes it.
        hall.Board.ResetTable(1);
        QCOMPARE(Image(hall.Find<QLabel>(QStringLiteral("Picture1(1)"))).pixel(75, 75), qRgb(0, 0, 255));
        QCOMPARE(hall.Text(QStringLiteral("Label2(1)")), QStringLiteral("00:00:00"));
    }

    void MissingPictureFilesLeaveDrawnStandIns() {
        Hall hall;
        hall.Start();
        hall.LogInAdministrator();
        hall.Prompts.yesNo << true;
        hall.ClickPicture(10);
        QVERIFY(hall.Board.Table(10).IsInUse());
        // No in-use picture was written, so the opened table falls back to the built-in one.
        QCOMPARE(Image(hall.Find<QLabel>(QStringLiteral("Picture1(10)"))), Image(BuiltInInUsePicture()));
        QFile garbage(hall.Dir.Folder().IdlePicture());
        QDir().mkpath(QFileInfo(garbage).path());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
        // Closing flushes the bytes, so the unreadable file is complete before the table becomes
        // idle.
        garbage.close();
        hall.Board.ResetTable(10);
        QCOMPARE(Image(hall.Find<QLabel>(QStringLiteral("Picture1(10)"))), Image(BuiltInIdlePicture()));
    }

    // The button opens the window whose object name is in form. An empty password means that the
    // button works without a login.
    void DialogsExistAtMostOnce_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("form");
        QTest::newRow("about") << "Command3" << "" << "Form3";
        QTest::newRow("administrator settings") << "Command4" << "admin" << "Form4";
        QTest::newRow("cashier settings") << "Command5" << "123" << "Form5";
    }
    void DialogsExistAtMostOnce() {
        QFETCH(QString, button);
        QFETCH(QString, password);
        QFETCH(QString, form);
        Hall hall;
        hall.Start();
        if (!password.isEmpty()) {
            hall.Prompts.passwords << password;
            // Form4 is reached only as administrator, so its row logs in with Command2; the
            // cashier's row uses Command1.
            QTest::mouseClick(hall.Find<QPushButton>(form == QStringLiteral("Form4") ? QStringLiteral("Command2")
                                                                                    : QStringLiteral("Command1")),
                              Qt::LeftButton);
        }
        // Counts visible windows only, since a closed one may stay in the list until it is
        // deleted.
        auto count = [&] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == form && w->isVisible()) ++n;
            return n;
        };
        QTest::mouseClick(hall.Find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(count(), 1);
        // A QPointer turns null when its window is destroyed, which lets the steps below tell a
        // kept window from a replaced one.
        QPointer<QWidget> first;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == form) first = w;
        // The second click must keep the first window: the count stays at 1 and the pointer is
        // still valid.
        QTest::mouseClick(hall.Find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(count(), 1);
        QVERIFY(first && first->isVisible());
        first->close();
        // Closing destroys the window only later, from the event loop, so the test waits. After
        // that the button has to build a new one.
        QTRY_VERIFY(!first);
        QTest::mouseClick(hall.Find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(count(), 1);
    }

    void AboutBoxAsLaidOut() {
        Hall hall;
        hall.Start();
        hall.window->AboutButtonClicked();
        QDialog* about = hall.window->AboutWindow();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
        QCOMPARE(about->size(), QSize(390, 238));
        QVERIFY(!(about->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(about->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("版本：5.8"));
        // The longest text of the box, wrapped at a fixed width. The checks below ask that its
        // wrapped height fits the label and that the label lies wholly inside Frame1.
        auto* note = about->findChild<QLabel*>(QStringLiteral("Label7"));
        QVERIFY(note->wordWrap());
        QCOMPARE(note->width(), 169);
        QVERIFY(note->parentWidget()->rect().contains(note->geometry()));
        QCOMPARE(note->parentWidget()->objectName(), QStringLiteral("Frame1"));
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        QVERIFY(note->geometry().bottom() < note->parentWidget()->height());
    }

    void ClosingTheMainWindowClosesTheOthers() {
        Hall hall;
        hall.Start();
        hall.window->AboutButtonClicked();
        // Closing may hide the about box or delete it. The QPointer makes both outcomes testable
        // without touching a dead object.
        QPointer<QDialog> about = hall.window->AboutWindow();
        QVERIFY(about->isVisible());
        hall.window->close();
        QVERIFY(!about || !about->isVisible());
        // No table is in use, so the main window closes without a question.
        QVERIFY(hall.Prompts.asked.isEmpty());
    }

    // Sizes are in twips, 15 to a pixel. From the minimum of 16100 by 9735 upwards the board is
    // centred; below it the size is raised and the board gets the fixed offsets 120 and 720.
    void ResizeRule_data() {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<bool>("wholePixels");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("newWidth");
        QTest::addColumn<float>("newHeight");
        // Left is (20000 - 15735) / 2 = 2132.5. Top is (12000 - 615 - 375 - 8055) / 2 + 615 - 240
        // = 1852.5.
        QTest::newRow("large") << 20000.f << 12000.f << false << 2132.5f << 1852.5f << 20000.f << 12000.f;
        QTest::newRow("as created") << 15975.f << 9225.f << false << 120.f << 720.f << 16100.f << 9735.f;
        // 16100 twips are not a whole number of pixels, so the width becomes 1073 pixels, which is
        // 16095 twips. The height of 9735 is exactly 649 pixels.
        QTest::newRow("as created, whole pixels") << 15975.f << 9225.f << true << 120.f << 720.f << 16095.f << 9735.f;
        // 16095 is still below 16100, so the window counts as too narrow and left stays 120 rather
        // than the centred 180. Applying the rule again to its own result therefore changes
        // nothing.
        QTest::newRow("narrowest in pixels") << 16095.f << 9735.f << true << 120.f << 720.f << 16095.f << 9735.f;
        // The first whole-pixel width above the minimum: (16110 - 15735) / 2 = 187.5.
        QTest::newRow("one pixel wider") << 16110.f << 9735.f << true << 187.5f << 720.f << 16110.f << 9735.f;
        // The minimum itself is already centred, (16100 - 15735) / 2 = 182.5, so left jumps here
        // from 120. Top does not jump, as its formula gives 720 at 9735 too.
        QTest::newRow("exact minimum") << 16100.f << 9735.f << false << 182.5f << 720.f << 16100.f << 9735.f;
        // Width and height are judged separately: the low height is raised to its minimum while
        // the board is still centred across the width.
        QTest::newRow("wide but low") << 20000.f << 9000.f << true << 2132.5f << 720.f << 20000.f << 9735.f;
        QTest::newRow("narrow but high") << 12000.f << 12000.f << true << 120.f << 1852.5f << 16095.f << 12000.f;
    }
    void ResizeRule() {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(bool, wholePixels);
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, newWidth);
        QFETCH(float, newHeight);
        // The callback receives the wanted and the current size and returns what the window can
        // really take. This one grants every wish, so the fractional results stay visible.
        const auto exact = [](float wanted, float) { return wanted; };
        const ResizeOutcome out = ResizeRule::Apply(
            width, height, BoardSizes{},
            wholePixels ? ResizeRule::Achievable(&ResizeRule::WholePixels) : ResizeRule::Achievable(exact));
        QCOMPARE(out.FrameLeft, left);
        QCOMPARE(out.FrameTop, top);
        QCOMPARE(out.OuterWidth, newWidth);
        QCOMPARE(out.OuterHeight, newHeight);
    }

    void MaximizedBelowMinimumKeepsItsSize() {
        // Returns the current size whatever is wanted, like a maximised window that cannot be
        // resized. The size then stays below the minimum, but the board still gets 120 and 720
        // instead of a negative centred offset.
        const auto fixed = [](float, float current) { return current; };
        const ResizeOutcome out = ResizeRule::Apply(15000, 9000, BoardSizes{}, fixed);
        QCOMPARE(out.OuterWidth, 15000.f);
        QCOMPARE(out.OuterHeight, 9000.f);
        QCOMPARE(out.FrameLeft, 120.f);
        QCOMPARE(out.FrameTop, 720.f);
    }

    void WindowHoldsItsMinimumAndCentresTheBoard() {
        Hall hall;
        hall.Start();
        MainWindow& w = *hall.window;
        auto* board = hall.Find(QStringLiteral("Frame100"));
        // The rule works on the outer size while resize() sets the inner one, so the frame's share
        // is measured here and subtracted below.
        const QSize frame = w.frameGeometry().size() - w.size();
        QTRY_COMPARE(w.frameGeometry().size(), QSize(1073, 649));
        QCOMPARE(board->pos(), QPoint(8, 48));
        w.resize(QSize(1400, 900) - frame);
        QTRY_COMPARE(w.frameGeometry().size(), QSize(1400, 900));
        // Worked through, left is (21000 - 15735) / 2 = 2632.5 twips and top is (13500 - 9045) / 2
        // + 375 = 2602.5 twips. TwipsToPixels is left to do the rounding on both sides of the
        // comparison.
        QCOMPARE(board->pos(), QPoint(TwipsToPixels((1400 * 15 - 15735) / 2.0),
                                      TwipsToPixels((900 * 15 - 615 - 375 - 8055) / 2.0 + 615 - 240)));
        auto* status = hall.Find<QStatusBar>(QStringLiteral("StatusBar1"));
        // The bar keeps its 25 pixels at the bottom and spans the new width; only the board is
        // centred.
        QCOMPARE(status->geometry(), QRect(0, w.height() - 25, w.width(), 25));
        QCOMPARE(hall.Find(QStringLiteral("Command1"))->pos(), QPoint(0, 0));
        // Below the minimum in both directions. The window has to grow back, and the board returns
        // to 120 / 15 = 8 and 720 / 15 = 48.
        w.resize(900, 500);
        QTRY_COMPARE(w.frameGeometry().size(), QSize(1073, 649));
        QCOMPARE(board->pos(), QPoint(8, 48));
    }

    void MinimizedChangesNothingAndRestoreAppliesTheRule() {
        Hall hall;
        hall.Start();
        MainWindow& w = *hall.window;
        w.setWindowState(Qt::WindowMinimized);
        // While the window is minimised the minimum must not be enforced, so 600 by 400 stays
        // until it is restored.
        w.resize(600, 400);
        QCOMPARE(w.size(), QSize(600, 400));
        w.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(w.frameGeometry().size(), QSize(1073, 649));
    }

    // Past 99 hours the hours figure pushes "时" and the minutes on instead of covering them.
    void HoursPast99KeepClearOfTheirUnit() {
        Hall hall;
        hall.Start();
        // Opened on the board directly, which needs neither a login nor a question.
        hall.Board.OpenTable(2);
        // 6007 minutes are 100 hours and 7 minutes, the first hour count with three digits.
        hall.PassMinutes(100 * 60 + 7);
        QCOMPARE(hall.Text(QStringLiteral("Label4(2)")), QStringLiteral("100"));
        const QStringList row{"Label4(2)", "Label5(2)", "Label6(2)", "Label7(2)"};
        // Goes along the row from left to right. QRect::right() is the last column inside the
        // label, so a strict "less than" means that neighbours share no pixel.
        for (qsizetype i = 1; i < row.size(); ++i)
            QVERIFY2(hall.Find(row[i - 1])->geometry().right() < hall.Find(row[i])->x(),
                     qPrintable(row[i]));
        QVERIFY(hall.Find(row.last())->geometry().right() < hall.Find(QStringLiteral("Frame1(2)"))->width());
        // The idle panels keep their laid-out places.
        QCOMPARE(hall.Find(QStringLiteral("Label5(1)"))->x(), 96);
    }

    // What a screen reader is told: a window, each table by its caption, each picture by
    // its table and state, each label by its own text or nothing.
    void ReadableByAssistiveTechnology() {
        Hall hall;
        hall.Start();
        hall.Board.OpenTable(3);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(hall.window.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Qinvar台球计费系统"));
        // "(none)" keeps a widget without an accessible interface apart from one with an empty
        // name; otherwise the empty price of table 4 could pass for the wrong reason.
        auto name = [&](const QString& object) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(hall.Find(object));
            return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
        };
        for (int n = 1; n <= TableBoard::kTables; ++n)
            QCOMPARE(name(QStringLiteral("Frame1(%1)").arg(n)), QStringLiteral("%1号桌").arg(n));
        QCOMPARE(name(QStringLiteral("Picture1(3)")), QStringLiteral("3号桌，使用中"));
        QCOMPARE(name(QStringLiteral("Picture1(4)")), QStringLiteral("4号桌，空闲"));
        QCOMPARE(name(QStringLiteral("Label8(4)")), QStringLiteral("单    价："));
        QCOMPARE(name(QStringLiteral("Label9(1)")), QStringLiteral("6"));
        // A table without a price has an empty label, and its name must be empty too.
        QCOMPARE(name(QStringLiteral("Label9(4)")), QString());
        QCOMPARE(name(QStringLiteral("Label5(4)")), QStringLiteral("时"));
        // The name is read again after the time has passed, to show that it follows the label's
        // text.
        hall.PassMinutes(7);
        QCOMPARE(name(QStringLiteral("Label6(3)")), QStringLiteral("7"));
    }

    // The tooltip of a table in use; the layout and the panel's texts stay as they are.
    void PictureTellsTheAmountSoFar() {
        Hall hall;
        hall.Start();
        auto* picture = hall.Find(QStringLiteral("Picture1(1)"));
        QVERIFY(picture->toolTip().isEmpty());
        hall.Board.OpenTable(1);
        hall.PassMinutes(40);
        // At a price of 6, 40 minutes come to 6 yuan. The next step, to 9 yuan, is due at minute
        // 40 + 26 = 66.
        QCOMPARE(picture->toolTip(), QStringLiteral("到现在应付 6 元\n再过 26 分钟为 9 元"));
        // Without a price the amount is counted at 0, the tooltip says so, and there is no line
        // about a next step.
        hall.Board.OpenTable(4);
        QCOMPARE(hall.Find(QStringLiteral("Picture1(4)"))->toolTip(),
                 QStringLiteral("本桌没有有效的单价，按单价 0 元计算\n到现在应付 0 元"));
        hall.Board.ResetTable(1);
        QVERIFY(picture->toolTip().isEmpty());
    }

    // Labels padded with blanks ("单    价：") line up with four-character ones
    // ("开桌时间：") as in 宋体: equally wide within 1 px, in every window that has them.
    void PaddedLabelsAsWideAsFourCharacters() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        hall.Prompts.yesNo << true;
        hall.ClickPicture(1);
        QDialog* checkout = hall.window->CheckoutWindow();
        QVERIFY(checkout);
        // Counts the labels that were measured. Without the final check on 17 of them, a search
        // that matched nothing would pass.
        int padded = 0;
        for (QWidget* window :
             {static_cast<QWidget*>(hall.window.get()), static_cast<QWidget*>(checkout)}) {
            for (QLabel* label : window->findChildren<QLabel*>()) {
                const QString text = label->text();
                // findChildren() also descends into dialogs owned by the window, so labels of
                // another window are passed over and none is counted twice. 0xFF1A is the
                // full-width colon.
                if (label->window() != window || !text.contains(QStringLiteral("    ")) ||
                    !text.endsWith(QChar(0xFF1A)))
                    continue;
                ++padded;
                // The reference width is measured in the label's own font, so the comparison holds
                // for whatever font is installed.
                const int four =
                    QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("开桌时间："));
                QVERIFY2(qAbs(label->width() - four) <= 1,
                         qPrintable(QStringLiteral("%1 %2: %3 px, four characters %4 px")
                                        .arg(label->objectName(), text)
                                        .arg(label->width())
                                        .arg(four)));
            }
        }
        // 单    价： on each panel; 桌    号： and 找    零：; the payment's 方式, 平台, 券号, 抹零 and 优惠
        QCOMPARE(padded, 10 + 2 + 5);
    }

    // Every entry field is named by its own label for a screen reader, never by the frame
    // around it; a table's picture describes the amount so far.
    void EntryFieldsNamedByTheirLabels() {
        Hall hall;
        hall.Start();
        // Gives "object=name" for each field. The list is sorted because findChildren() follows
        // the object tree, whose order is of no interest here.
        auto names = [](QWidget* window) {
            QStringList out;
            for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
                out << edit->objectName() + QLatin1Char('=') +
                           (face ? face->text(QAccessible::Name) : QString());
            }
            out.sort();
            return out;
        };
        hall.Login.LogInAdministrator();
        hall.window->AdminSettingsButtonClicked();
        QStringList form4 = {"Text1=目前的密码", "Text2=新密码"};
        // The number in the field's name runs two ahead of the cashier's: cashier 1 has Text3(1)
        // and Text3(2), cashier 5 has Text7(1) and Text7(2).
        for (int slot = 1; slot <= 5; ++slot)
            form4 << QStringLiteral("Text%1(1)=收银员%2姓名").arg(slot + 2).arg(slot)
                  << QStringLiteral("Text%1(2)=收银员%2密码").arg(slot + 2).arg(slot);
        // The price fields count from zero: table 1 is Text8(0) and table 10 is Text8(9).
        for (int table = 1; table <= 10; ++table)
            form4 << QStringLiteral("Text8(%1)=%2号桌单价").arg(table - 1).arg(table);
        form4.sort();
        QCOMPARE(names(hall.window->AdminSettingsWindow()), form4);
        // The role is changed before the cashier's settings and the checkout are opened, so the
        // three windows are checked under the login that uses them.
        hall.Login.LogOut();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.window->CashierSettingsButtonClicked();
        QCOMPARE(names(hall.window->CashierSettingsWindow()),
                 (QStringList{"Text1=目前的密码", "Text2=新密码"}));
        hall.Board.OpenTable(1);
        hall.PassMinutes(40);
        hall.Prompts.yesNo << true;
        hall.ClickPicture(1);
        QCOMPARE(names(hall.window->CheckoutWindow()),
                 (QStringList{"Text1=接收金额", "Text2=券号", "Text3=挂账人", "Text4=第二金额",
                              "Text5=抹零", "Text6=优惠", "Text7=优惠原因"}));

        QAccessibleInterface* picture =
            QAccessible::queryAccessibleInterface(hall.Find(QStringLiteral("Picture1(1)")));
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("1号桌，使用中"));
        // The description carries the same text as the tooltip, so the amount also reaches someone
        // who cannot hover over the picture.
        QCOMPARE(picture->text(QAccessible::Description),
                 QStringLiteral("到现在应付 6 元\n再过 26 分钟为 9 元"));
    }

    void NoTextIsCutOff() {
        Hall hall;
        hall.Start();
        // A logged-in cashier gives the status bar a longer text with a name in it, which makes
        // the check on its panel below stricter.
        hall.Prompts.passwords << QStringLiteral("123");
        QTest::mouseClick(hall.Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        hall.Prompts.yesNo << true;
        hall.ClickPicture(1);
        // 3599 minutes are 59 hours and 59 minutes, two digits in each figure.
        hall.PassMinutes(59 * 60 + 59);
        // Rendering the window also applies any layout still pending, so the sizes measured below
        // are final.
        const QImage shot = hall.window->grab().toImage();
        QVERIFY(!shot.isNull());
        for (QLabel* label : hall.window->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            const QFontMetrics metrics(label->font());
            const QRect need = metrics.boundingRect(label->text());
            // contentsRect() leaves out margins and frame, so this compares the text with the room
            // it really has.
            QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(label->text()),
                     qPrintable(label->objectName()));
            QVERIFY2(label->contentsRect().height() >= need.height(), qPrintable(label->objectName()));
            // Inside its container, not under the next panel.
            QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(label->objectName()));
        }
        for (QPushButton* button : hall.window->findChildren<QPushButton*>()) {
            // A button has to be strictly wider than its caption, as its border needs room as
            // well.
            const QFontMetrics metrics(button->font());
            QVERIFY2(button->width() > metrics.horizontalAdvance(button->text()), qPrintable(button->objectName()));
        }
        // A table's picture is found through the caption: "3号桌" less its last two characters gives
        // 3, and so Picture1(3).
        for (QGroupBox* frame : hall.window->findChildren<QGroupBox*>()) {
            const QFontMetrics metrics(frame->font());
            QVERIFY(frame->width() > metrics.horizontalAdvance(frame->title()));
            // The picture sits below the caption.
            if (auto* picture = frame->findChild<QLabel*>(QStringLiteral("Picture1(%1)").arg(frame->title().chopped(2))))
                QVERIFY2(picture->y() >= metrics.height() - 2, qPrintable(frame->objectName()));
        }
        auto* panel = hall.Find<QLabel>(QStringLiteral("StatusBar1Panel1"));
        QVERIFY(panel->width() >= panel->sizeHint().width());
        // A floor that does not depend on the text, so the panel stays wide even when the caption
        // is short.
        QVERIFY(panel->width() >= 200);
    }
};

// Supplies main() with a QApplication and runs the slots. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
