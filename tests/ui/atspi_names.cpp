// What a screen reader hears, read back over AT-SPI (run by with-atspi.sh inside
// on-openbox.sh): every entry field of the checkout, the administrator's settings and the
// cashier's password dialog is named by its own label, never by the frame around it; a
// table's picture describes the amount so far and offers the click as its action.

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include "AdminSettingsDialog.h"
#include "CashierPasswordDialog.h"
#include "Fonts.h"
#include "Gbk.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "TestHall.h"

class TestAtSpiNames : public QObject {
    Q_OBJECT
private slots:
    // A skip here skips the test function too, so no window is built without an X server.
    void initTestCase() {
        InstallDefaultFont();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server and the accessibility bus (run by with-atspi.sh)");
    }

    // All three windows stay open together, so one run of the probe reads them all.
    void EveryEntryFieldAndPicture() {
        TestHall hall;
        hall.Dir.WriteSettingsBytes(Gbk::Encode(
            QStringLiteral("[DanJia]\r\nDanJia1=6\r\n[Cashier]\r\nName1=张三\r\nPsw1=%1\r\n")
                .arg(EncodePassword(QStringLiteral("123")))));
        MainWindow window(hall.Shared);
        window.MainWindowLoaded();
        window.ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        hall.PassMinutes(40);
        // Queued before the click: with no answer waiting, the prompter would not say yes and the
        // checkout would not open.
        hall.Prompts.yesNo << true;
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("Picture1(1)")),
                          Qt::LeftButton);
        QVERIFY(window.CheckoutWindow());
        CashierPasswordDialog form5(hall.Shared);
        form5.show();
        AdminSettingsDialog form4(hall.Shared);
        form4.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form4));
        QTest::qWait(500);

        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QINVAR_ATSPI_PROBE), QCoreApplication::applicationName()});
        // The probe asks this process over the bus: the event loop must run meanwhile.
        QVERIFY(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 90000));
        const QStringList lines =
            QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The closing line shows that the probe reached its end. A probe that failed to start or
        // broke off leaves it out, and its error output becomes the failure message.
        QVERIFY2(lines.contains(QStringLiteral("done")),
                 qPrintable(QString::fromUtf8(probe.readAllStandardError())));

        QStringList entries;
        QString picture1;
        for (const QString& line : lines) {
            // Tab-separated: the kind first, then for an entry the window title at 1 and the
            // field's name at 3, for a picture the name from 2 on. value() gives an empty string
            // for a short line, so none is read out of range.
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.value(0) == QLatin1String("entry"))
                entries << f.value(1) + QLatin1Char('|') + f.value(3);
            if (f.value(0) == QLatin1String("picture") &&
                f.value(2).startsWith(QStringLiteral("1号桌")))
                picture1 = f.mid(2).join(QLatin1Char('|'));
        }
        // Both lists are sorted because the order in which the probe meets the fields doesn't
        // matter. Duplicates stay, so a field heard twice still fails.
        entries.sort();
        QStringList expected = {
            QStringLiteral("结账|接收金额"), QStringLiteral("结账|券号"), QStringLiteral("结账|挂账人"),
            QStringLiteral("结账|第二金额"), QStringLiteral("结账|抹零"), QStringLiteral("结账|优惠"),
            QStringLiteral("结账|优惠原因"), QStringLiteral("修改收银员登录密码|目前的密码"),
            QStringLiteral("修改收银员登录密码|新密码"), QStringLiteral("管理员设置|目前的密码"),
            QStringLiteral("管理员设置|新密码")};
        // Five cashiers with two fields each and ten table prices join the eleven names above: 31
        // entries in all.
        for (int slot = 1; slot <= 5; ++slot)
            expected << QStringLiteral("管理员设置|收银员%1姓名").arg(slot)
                     << QStringLiteral("管理员设置|收银员%1密码").arg(slot);
        for (int table = 1; table <= 10; ++table)
            expected << QStringLiteral("管理员设置|%1号桌单价").arg(table);
        expected.sort();
        QCOMPARE(entries, expected);
        // Counted from the widgets themselves, so a field added to a window but heard by nobody
        // fails here even though the list above still matches.
        int fields = 0;
        for (QWidget* w : {static_cast<QWidget*>(window.CheckoutWindow()),
                           static_cast<QWidget*>(&form4), static_cast<QWidget*>(&form5)})
            fields += int(w->findChildren<QLineEdit*>().size());
        QCOMPARE(int(entries.size()), fields);  // every entry field was heard
        // At 6 an hour, 40 minutes already come to 6, and 26 more, 66 in all, bring 9. The line
        // break inside the description arrives as a backslash and an n, which keeps each record on
        // one line.
        QCOMPARE(picture1,
                 QStringLiteral("1号桌，使用中|到现在应付 6 元\\n再过 26 分钟为 9 元|Press"));
    }
};

QTEST_MAIN(TestAtSpiNames)
#include "atspi_names.moc"
