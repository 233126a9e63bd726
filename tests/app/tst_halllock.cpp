// The hall lock against what a hall and another account can do to it: lock files that are
// no lock of ours are refused with a message, a read-only one still guards, a removed one
// still refuses a second start and stops the running copy's state-file writes, and
// nothing another account binds, floods or locks makes a start or a save wait. The second
// starts run as children with bounded waits, so a start that would hang fails the test
// instead of holding it.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ChildProcess.h"
#include "HallLock.h"
#include "LockFile.h"
#include "StateFile.h"
#include "UserHall.h"

namespace {

// Children start slowly in a sanitizer build; a hang shows as the whole wait passing.
constexpr int kWaitMs = 20000;

std::unique_ptr<ChildProcess> Peer(const ChildProcess::As& as, const QStringList& args) {
    auto child = std::make_unique<ChildProcess>(QStringLiteral(QINVAR_GUARD_PEER), args, as);
    return child;
}

// "start <outcome> <raised|-> <ms> <message>" of a second start, split.
struct Second {
    QByteArray Outcome, Raised;
    qint64 Ms = -1;
    QString Message;
};
Second SecondStart(const UserHall& hall, const ChildProcess::As& as) {
    auto child = Peer(as, {QStringLiteral("acquire"), hall.LockPath()});
    const QByteArray line = child->WaitForLineStarting("start ", kWaitMs);
    const QList<QByteArray> f = line.split(' ');
    Second s;
    if (f.size() < 4) return s;
    s.Outcome = f[1];
    s.Raised = f[2];
    s.Ms = f[3].toLongLong();
    s.Message =
        QString::fromUtf8(line.mid(f[0].size() + f[1].size() + f[2].size() + f[3].size() + 4));
    return s;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray NameOf(const UserHall& hall) {
    auto child = Peer(hall.Hall(), {QStringLiteral("name"), hall.LockPath()});
    return child->WaitForLineStarting("qinvar/", kWaitMs);
}

}  // namespace

class TestHallLock : public QObject {
    Q_OBJECT
private slots:
    void refusedLockFiles_data();
    void refusedLockFiles();
    void readOnlyLockFileStillGuards();
    void removedLockStillRefusesASecondStart();
    void lostLockStopsTheStateWrites_data();
    void lostLockStopsTheStateWrites();
    void squattedNameIsReportedAndHoldsNoStart_data();
    void squattedNameIsReportedAndHoldsNoStart();
    void strangersGetNothingAndCommandNothing();
    void strangersFlockOnSetNeitherBlocksNorFails();
    void groupMembersTakeTheHallInTurn();
    void groupMembersShareTheHallsFiles();
};

void TestHallLock::refusedLockFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("link to a missing file") << "dangling"
                                            << "是一个符号链接";
    QTest::newRow("link to a file of the hall's user") << "link"
                                                       << "是一个符号链接";
    QTest::newRow("folder") << "folder"
                            << "是一个文件夹";
    QTest::newRow("named pipe") << "fifo"
                                << "不是普通文件";
    QTest::newRow("the hall's own file it cannot open") << "closed"
                                                        << "没有读取权限），该文件属于用户 ";
    QTest::newRow("another account's file") << "stranger"
                                            << "属于另一个用户（61472）";
    QTest::newRow("none, in a folder it cannot write") << "read-only folder" << "无法创建";
}

void TestHallLock::refusedLockFiles() {
    // No board on a lock that is no lock of ours: one start, a message naming the file
    // and what is wrong with it, and the thing at the path left as it was.
    QFETCH(QString, kind);
    QFETCH(QString, says);
    if (kind == u"stranger" && !UserHall::NoStranger().isEmpty())
        QSKIP(UserHall::NoStranger().constData());
    UserHall hall;
    const QByteArray lock = QFile::encodeName(hall.LockPath());
    const QString other = hall.Path() + QStringLiteral("/other");
    if (kind == u"dangling") QCOMPARE(::symlink("nowhere", lock.constData()), 0);
    if (kind == u"link") {
        QVERIFY(QFile(other).open(QIODevice::WriteOnly));
        hall.Give(other, 0600);
        QCOMPARE(::symlink("other", lock.constData()), 0);
    }
    if (kind == u"folder") QCOMPARE(::mkdir(lock.constData(), 0700), 0);
    if (kind == u"fifo") QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
    if (kind == u"closed" || kind == u"stranger") {
        QVERIFY(QFile(hall.LockPath()).open(QIODevice::WriteOnly));
        hall.Give(hall.LockPath(), kind == u"closed" ? 0000 : 0644);
        if (kind == u"stranger")
            QCOMPARE(::chown(lock.constData(), UserHall::kStrangerUid, UserHall::kGroup), 0);
    }
    if (kind == u"read-only folder") {
        hall.Give(hall.Path(), 0500);
        const Second second = SecondStart(hall, hall.Hall());
        hall.Give(hall.Path(), 0700);
        QCOMPARE(second.Outcome, QByteArray("refused"));
        QVERIFY2(second.Message.contains(hall.LockPath()) && second.Message.contains(says) &&
                     second.Message.contains(QStringLiteral("是否可写")),
                 qPrintable(second.Message));
        QVERIFY(!QFileInfo::exists(hall.LockPath()));
        return;
    }
    struct stat before {};
    QCOMPARE(::lstat(lock.constData(), &before), 0);

    const Second second = SecondStart(hall, hall.Hall());
    QCOMPARE(second.Outcome, QByteArray("refused"));
    QVERIFY2(second.Message.contains(hall.LockPath()) && second.Message.contains(says) &&
                 second.Message.contains(QStringLiteral("程序没有启动")),
             qPrintable(second.Message));
    struct stat after {};
    QCOMPARE(::lstat(lock.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestHallLock::readOnlyLockFileStillGuards() {
    // Its owner made the lock file read-only: flock needs no write, so the file still
    // locks, and the second start is refused and reaches the running copy.
    UserHall hall;
    QVERIFY(QFile(hall.LockPath()).open(QIODevice::WriteOnly));
    hall.Give(hall.LockPath(), 0400);
    auto first = Peer(hall.Hall(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(first->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
    QCOMPARE(first->WaitForLineStarting("listening", kWaitMs), QByteArray("listening"));
    const int probe = ::open(QFile::encodeName(hall.LockPath()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(probe >= 0);
    QVERIFY2(::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK, "the first copy holds the file");
    ::close(probe);
    const Second second = SecondStart(hall, hall.Hall());
    QCOMPARE(second.Outcome, QByteArray("running"));
    QCOMPARE(second.Raised, QByteArray("raised"));
    QVERIFY2(second.Message.contains(QStringLiteral("已经在运行")), qPrintable(second.Message));
    QCOMPARE(first->WaitForLineStarting("raised", kWaitMs), QByteArray("raised"));
}

void TestHallLock::removedLockStillRefusesASecondStart() {
    // The lock file removed while a copy runs: the second start makes and takes a new
    // one, but the running copy answers on the socket, and that refuses the start.
    UserHall hall;
    auto first = Peer(hall.Hall(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(first->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
    QCOMPARE(first->WaitForLineStarting("listening", kWaitMs), QByteArray("listening"));
    QVERIFY(QFile::remove(hall.LockPath()));
    const Second second = SecondStart(hall, hall.Hall());
    QCOMPARE(second.Outcome, QByteArray("running"));
    QCOMPARE(second.Raised, QByteArray("raised"));
}

void TestHallLock::lostLockStopsTheStateWrites_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "removed";
    QTest::newRow("replaced by another file") << "replaced";
    QTest::newRow("replaced by a link to the state file") << "link";
}

void TestHallLock::lostLockStopsTheStateWrites() {
    // Before each write the running copy checks that the file it locked is still the one
    // at the path; once it is not (another copy may hold the new one), it writes no more,
    // says so, and keeps the change in memory for the screen.
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString lockPath = dir.path() + QStringLiteral("/球桌状态.lock");
    const QString statePath = dir.path() + QStringLiteral("/球桌状态.txt");
    HallLock lock(lockPath);
    QCOMPARE(lock.Acquire(), HallLock::Start::Held);
    StateFile state(statePath);
    state.SetWriteCheck([&lock](QString* why) { return lock.StillHeld(why); });
    const qint64 wall = QDateTime(QDate(2024, 3, 7), QTime(18, 0)).toMSecsSinceEpoch();
    QVERIFY(state.AddTable({1, QStringLiteral("18:00:00"), wall, QString(), 0}));
    const QByteArray written = Bytes(statePath);

    QVERIFY(QFile::remove(lockPath));
    if (change == u"replaced") QVERIFY(QFile(lockPath).open(QIODevice::WriteOnly));
    if (change == u"link")
        QCOMPARE(::symlink(QFile::encodeName(statePath).constData(),
                           QFile::encodeName(lockPath).constData()),
                 0);
    QVERIFY(!state.AddTable({2, QStringLiteral("18:05:00"), wall + 300000, QString(), 0}));
    QCOMPARE(Bytes(statePath), written);
    QVERIFY2(state.LastError().contains(lockPath) &&
                 state.LastError().contains(QStringLiteral("不再写入")),
             qPrintable(state.LastError()));
    QCOMPARE(state.State().Tables.size(), 2);
    // A file at the path again is no lock of this copy's: the writes stay stopped.
    if (change == u"removed") QVERIFY(QFile(lockPath).open(QIODevice::WriteOnly));
    QVERIFY(!state.RemoveTable(1));
    QCOMPARE(Bytes(statePath), written);
}

void TestHallLock::squattedNameIsReportedAndHoldsNoStart_data() {
    QTest::addColumn<bool>("stranger");
    QTest::newRow("a process of the hall's user that never answers") << false;
    QTest::newRow("another account's listener") << true;
}

void TestHallLock::squattedNameIsReportedAndHoldsNoStart() {
    // Whatever listens on the socket's name first and never answers: the running copy
    // says another program holds it, and a second start ends within two seconds with its
    // message.
    QFETCH(bool, stranger);
    if (stranger && !UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall;
    const QByteArray name = NameOf(hall);
    QVERIFY(!name.isEmpty());
    auto squatter = Peer(stranger ? hall.Stranger() : hall.Hall(),
                         {QStringLiteral("listen"), QString::fromLatin1(name)});
    QCOMPARE(squatter->WaitForLineStarting("", kWaitMs), QByteArray("ready"));

    auto first = Peer(hall.Hall(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(first->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
    const QByteArray report = first->WaitForLineStarting("not-listening", kWaitMs);
    QVERIFY2(report.contains("另一个程序占用") && report.contains(name), report.constData());

    const Second second = SecondStart(hall, hall.Hall());
    QCOMPARE(second.Outcome, QByteArray("running"));
    QCOMPARE(second.Raised, QByteArray("-"));
    QVERIFY2(second.Ms >= 0 && second.Ms < 2000, QByteArray::number(second.Ms).constData());
    QVERIFY2(second.Message.contains(QStringLiteral("无法联系正在运行的程序")),
             qPrintable(second.Message));
}

void TestHallLock::strangersGetNothingAndCommandNothing() {
    // Another account connects thousands of times: it reads nothing, raises nothing, and
    // the running copy still answers its own user at once afterwards.
    if (!UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall;
    auto first = Peer(hall.Hall(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(first->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
    QCOMPARE(first->WaitForLineStarting("listening", kWaitMs), QByteArray("listening"));
    const QByteArray name = NameOf(hall);

    auto flood = Peer(hall.Stranger(), {QStringLiteral("flood"), QString::fromLatin1(name),
                                        QStringLiteral("20000")});
    const QByteArray done = flood->WaitForLineStarting("done ", 60000);
    QVERIFY(!done.isEmpty());
    // This test runs as root, a stranger to the hall's user too: connected, it gets EOF.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    int fd = -1;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
        ::close(fd);
        fd = -1;
        QTest::qWait(20);
    }
    QVERIFY2(fd >= 0, std::strerror(errno));
    ::fcntl(fd, F_SETFL, 0);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[64];
    QCOMPARE(::recv(fd, buffer, sizeof buffer, 0), ssize_t(0));
    ::close(fd);

    const Second second = SecondStart(hall, hall.Hall());
    QCOMPARE(second.Outcome, QByteArray("running"));
    QCOMPARE(second.Raised, QByteArray("raised"));
    QCOMPARE(first->WaitForLineStarting("raised", kWaitMs), QByteArray("raised"));
    QCOMPARE(first->Output().count("raised"), qsizetype(1));
    const QList<QByteArray> stat =
        Bytes(QStringLiteral("/proc/%1/stat").arg(first->Pid())).split(' ');
    qInfo("%s; the running copy's processor time so far: %lld ticks", done.constData(),
          stat.value(13).toLongLong() + stat.value(14).toLongLong());
}

void TestHallLock::strangersFlockOnSetNeitherBlocksNorFails() {
    // A hall's own set folder left readable by all (as a copied hall folder may be): any
    // account can flock it, and a save neither waits for that nor fails.
    if (!UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall;
    hall.Give(hall.Path(), 0755);
    hall.Give(hall.Path() + QStringLiteral("/set"), 0755);
    const QString settings = hall.Path() + QStringLiteral("/set/set.ini");
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Cashier]\r\nName1=a\r\n");
    file.close();
    hall.Give(settings, 0600);
    auto holder =
        Peer(hall.Stranger(), {QStringLiteral("flock"), hall.Path() + QStringLiteral("/set")});
    QCOMPARE(holder->WaitForLineStarting("", kWaitMs), QByteArray("ready"));
    auto save = Peer(hall.Hall(), {QStringLiteral("save"), hall.Path()});
    QElapsedTimer took;
    took.start();
    QCOMPARE(save->WaitForLineStarting("", kWaitMs), QByteArray("saved"));
    qInfo("saved in %lld ms with the set folder held", took.elapsed());
    QVERIFY(Bytes(settings).contains("Name2="));
}

void TestHallLock::groupMembersTakeTheHallInTurn() {
    // A hall folder its group shares on purpose: the lock file is made group-readable, so
    // a member's second start while another's copy runs is refused, naming who runs it,
    // and once that copy ends the other member takes the hall.
    if (!UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall(true);
    auto first = Peer(hall.Hall(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(first->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
    struct stat lock {};
    QCOMPARE(::stat(QFile::encodeName(hall.LockPath()).constData(), &lock), 0);
    QCOMPARE(lock.st_mode & 07777, mode_t(0640));
    QCOMPARE(lock.st_gid, UserHall::kGroup);

    const Second second = SecondStart(hall, hall.Stranger());
    QCOMPARE(second.Outcome, QByteArray("running"));
    QVERIFY2(second.Message.contains(QStringLiteral("正在运行的是另一个用户（61471）的程序")),
             qPrintable(second.Message));
    first->Kill();
    auto next = Peer(hall.Stranger(), {QStringLiteral("hold"), hall.LockPath()});
    QCOMPARE(next->WaitForLineStarting("start ", kWaitMs), QByteArray("start held"));
}

void TestHallLock::groupMembersShareTheHallsFiles() {
    // In a hall folder its group shares, what one member's copy makes (the state file, the
    // day file and its folder, the journal) the next member's copy reads and appends to.
    if (!UserHall::NoStranger().isEmpty()) QSKIP(UserHall::NoStranger().constData());
    UserHall hall(true);
    for (const ChildProcess::As& member : {hall.Hall(), hall.Stranger()}) {
        auto peer = Peer(member, {QStringLiteral("files"), hall.Path()});
        QCOMPARE(peer->WaitForLineStarting("files ", kWaitMs),
                 QByteArray("files 0 kept appended opened"));
    }
    struct stat made {};
    for (const char* name : {"/球桌状态.txt", "/日志/2026-12-24.txt", "/账本/流水.txt"}) {
        const QByteArray path = QFile::encodeName(hall.Path()) + name;
        QCOMPARE(::stat(path.constData(), &made), 0);
        QCOMPARE(made.st_mode & 0060, mode_t(0060));
        QCOMPARE(made.st_gid, UserHall::kGroup);
    }
    QFile day(hall.Path() + QStringLiteral("/日志/2026-12-24.txt"));
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), QByteArray("record\r\nrecord\r\n"));
}

QTEST_GUILESS_MAIN(TestHallLock)
#include "tst_halllock.moc"
