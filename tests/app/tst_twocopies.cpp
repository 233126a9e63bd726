// Two copies of the program itself on one hall folder, in the five ways the guard was seen
// to give way: the lock file made read-only by its owner, removed while the first copy
// runs, replaced by a link to a missing file or by a folder, and a second member of a
// group that shares the hall folder. Each ends with one board: the second start says why
// it does not run and ends, the first runs on, and the state file is as it was.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include "ChildProcess.h"
#include "Clock.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "UserHall.h"

namespace {

constexpr int kWaitMs = 30000;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestTwoCopies : public QObject {
    Q_OBJECT
private slots:
    void oneBoard_data();
    void oneBoard();
};

void TestTwoCopies::oneBoard_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("says");
    QTest::newRow("lock file read-only (0400) by its owner") << "read-only"
                                                             << "已把正在运行的窗口调到最前面";
    QTest::newRow("lock file removed while the first runs") << "removed"
                                                            << "已把正在运行的窗口调到最前面";
    QTest::newRow("a link to a missing file at its path") << "link"
                                                          << "是一个符号链接";
    QTest::newRow("a folder at its path") << "folder"
                                          << "是一个文件夹";
    QTest::newRow("another member of a group-shared hall folder")
        << "group"
        << "正在运行的是另一个用户（61471）的程序";
}

void TestTwoCopies::oneBoard() {
    QFETCH(QString, way);
    QFETCH(QString, says);
    const bool group = way == u"group";
    if (group && !UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall(group);
    const ProgramFolder folder(hall.Path());
    const QString program = hall.Path() + QStringLiteral("/qinvar");
    QVERIFY(QFile::copy(QStringLiteral(QINVAR_PROGRAM), program));
    hall.Give(program, group ? 0750 : 0700);
    QVERIFY(SettingsFile(folder).WriteFirstRunValues(QStringLiteral("Two#Copies1")));
    hall.Give(folder.SettingsFilePath(), group ? 0660 : 0600);
    QFile::remove(folder.SettingsLockPath());  // made by this test's own save
    // Table 1 in use: each copy that gets as far as its board asks whether to resume it.
    const SystemClock clock;
    {
        StateFile state(folder.StateFilePath());
        QVERIFY(
            state.AddTable({1, QStringLiteral("18:00:00"), clock.Now().toMSecsSinceEpoch() - 600000,
                            clock.BootId(), clock.ElapsedMs() - 600000}));
    }
    hall.Give(folder.StateFilePath(), group ? 0660 : 0600);
    const QByteArray state = Bytes(folder.StateFilePath());
    const QByteArray lock = QFile::encodeName(folder.LockFilePath());
    if (way == u"read-only") {
        QVERIFY(QFile(folder.LockFilePath()).open(QIODevice::WriteOnly));
        hall.Give(folder.LockFilePath(), 0400);
    }

    ChildProcess first(program, {}, hall.Hall(true));
    QVERIFY(first.Started());
    // The first copy holds the lock (this test may open any file) and is at its question.
    QElapsedTimer waited;
    waited.start();
    bool held = false;
    while (!held && waited.elapsed() < kWaitMs && first.Status() < 0) {
        const int probe = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        held = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        if (probe >= 0) ::close(probe);
        if (!held) QTest::qWait(20);
    }
    QVERIFY2(held, first.Output().constData());
    QTest::qWait(500);
    QVERIFY2(first.Status() < 0, first.Output().constData());

    if (way == u"removed" || way == u"link" || way == u"folder")
        QCOMPARE(::unlink(lock.constData()), 0);
    if (way == u"link") QCOMPARE(::symlink("nowhere", lock.constData()), 0);
    if (way == u"folder") QCOMPARE(::mkdir(lock.constData(), 0700), 0);

    ChildProcess second(program, {}, group ? hall.Stranger(true) : hall.Hall(true));
    QVERIFY(second.Started());
    QVERIFY(!second.WaitForLineStarting("", kWaitMs).isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(second.Output()).contains(says),
                              second.Output().constData(), kWaitMs);
    qInfo("%s", second.Output().simplified().constData());
    // Its message is open; an end signal ends it, with the status of a refused start.
    const int secondStatus = second.SignalAndWait(SIGTERM, kWaitMs);
    QVERIFY2(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1,
             second.Output().constData());

    QVERIFY2(first.Status() < 0, "the first copy runs on");
    const int firstStatus = first.SignalAndWait(SIGTERM, kWaitMs);
    QVERIFY2(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0, first.Output().constData());
    QCOMPARE(Bytes(folder.StateFilePath()), state);
}

QTEST_GUILESS_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
