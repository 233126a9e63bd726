// Every message says where a checkout's record really is. With a file-size limit of 0
// (ulimit -f 0) neither the state file nor the day file can be written: the checkout says
// the record is in no file, shows it to copy, and the main window keeps it at its top and
// tries both files again at every change until one takes it. The reason named is the
// file-size limit, not a full disk.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include "DayLog.h"
#include "FileSizeLimit.h"
#include "Gbk.h"
#include "StateFile.h"

#if defined(HAVE_QINVAR_UI) && defined(HAVE_QINVAR_CHECKOUT_UI)
#include "CheckoutDialog.h"
#include "MainWindow.h"
#include "TestHall.h"
#endif

class TestRecordWhereabouts : public QObject {
    Q_OBJECT
private slots:
    void recordInNoFileIsSaidShownAndRetried();
};

void TestRecordWhereabouts::recordInNoFileIsSaidShownAndRetried() {
#if !defined(HAVE_QINVAR_UI) || !defined(HAVE_QINVAR_CHECKOUT_UI)
    QSKIP("the windows are not built");
#else
    TestHall hall;
    QVERIFY(hall.Settings.WriteFirstRunValues(QStringLiteral("Where#Is9")));
    hall.Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\nDanJia5=8\r\n");
    hall.Board.SetStateFile(&hall.State);
    const Services shared(hall.Dir.Folder(), hall.Clock, hall.Settings, hall.Board, hall.Login,
                          hall.Prompts, hall.Log, &hall.State);
    MainWindow window(shared);
    window.MainWindowLoaded();
    window.show();
    hall.Login.LogInCashier(QStringLiteral("张三"));
    // No strip while every record is in a file (it is made at the first that is not).
    auto* banner = window.findChild<QWidget*>(QStringLiteral("UnwrittenRecords"));
    QVERIFY(!banner || !banner->isVisible());
    const QString dayFile = hall.Dir.Folder().LogFolder() + QLatin1Char('/') +
                            DayLog::FileNameFor(hall.Clock.Now().date());

    FileSizeLimit limit(0);
    hall.Board.OpenTable(3);
    hall.PassMinutes(2 * 60 + 42);
    hall.Prompts.asked.clear();
    auto* dialog = new CheckoutDialog(shared);
    dialog->OpenCheckout(3);
    TestHall::Type(dialog, QStringLiteral("Text1"), QStringLiteral("50"));
    TestHall::Click(dialog, QStringLiteral("Command1"));
    delete dialog;

    // The message: in no file, the record's text, the file-size limit as the reason.
    // (The table's reset that the state file could not take is said on its own, first.)
    QVERIFY(!hall.Prompts.Messages().isEmpty());
    const QString told = hall.Prompts.Messages().last();
    QVERIFY(told.startsWith(QStringLiteral("日志写入失败: ")));
    QVERIFY2(told.contains(QStringLiteral("这条记录没有保存在任何文件中")), qPrintable(told));
    QVERIFY(!told.contains(QStringLiteral("保存在球桌状态文件中")));
    QVERIFY(told.contains(QStringLiteral("接收金额：50\n应付金额：30")));
    QVERIFY2(told.contains(QStringLiteral("文件大小超出系统限制")), qPrintable(told));
    QVERIFY(!told.contains(QStringLiteral("磁盘空间已满")));
    QCOMPARE(QFileInfo(dayFile).size(), 0);
    StateFile onDisk(hall.State.Path());
    QVERIFY(!onDisk.Load(hall.Clock.Now()).Found);

    // At the top of the window, with the record to copy, and it stays.
    QTRY_VERIFY((banner = window.findChild<QWidget*>(QStringLiteral("UnwrittenRecords"))) &&
                banner->isVisible());
    QVERIFY(banner->geometry().top() < window.height() / 4);
    auto* text = banner->findChild<QPlainTextEdit*>(QStringLiteral("UnwrittenRecordsText"));
    QVERIFY(
        text->toPlainText().contains(QStringLiteral("2024-3-7.txt\n=====================结账")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("接收金额：50")));
    // Asked for, the window as the operator sees it then (QINVAR_WHEREABOUTS_PICTURE).
    if (const QString picture = qEnvironmentVariable("QINVAR_WHEREABOUTS_PICTURE"); !picture.isEmpty()) {
        limit.Clear();
        QTest::qWait(300);
        QVERIFY(window.grab().save(picture));
        limit.Set(0);
    }
    hall.Board.OpenTable(5);  // a change while the limit holds: tried again, still nowhere
    QCoreApplication::processEvents();
    QVERIFY(banner->isVisible());

    // The limit goes: the next change writes the record, and the strip goes with it.
    limit.Clear();
    hall.PassMinutes(1);
    QTRY_VERIFY(!banner->isVisible());
    QCOMPARE(hall.Log.PendingCount(), 0);
    QFile day(dayFile);
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(Gbk::Decode(day.readAll()).count(QStringLiteral("接收金额：50")), 1);
    window.KeepTablesOnClose();
    window.close();
#endif
}

QTEST_MAIN(TestRecordWhereabouts)
#include "tst_recordwhereabouts.moc"
