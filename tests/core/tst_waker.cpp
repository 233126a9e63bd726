// The real waker on CLOCK_BOOTTIME, against the system clock's elapsed milliseconds: it
// must share that clock, fire no earlier than its deadline, and stay silent once disarmed.

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "Clock.h"
#include "Waker.h"

class TstWaker : public QObject {
    Q_OBJECT
private slots:
    void firesAtDeadline();
    void pastDeadlineFiresAtOnce();
    void disarmedStaysSilent();
    void rearmReplacesDeadline();
    void bootTimeAsTheKernelSeesIt();
};

namespace {

qint64 NowMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The descriptors of this process that are timers.
QStringList TimerFds() {
    QStringList fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            char target[64] = {};
            const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
            if (::readlink(link.constData(), target, sizeof target - 1) > 0 &&
                QByteArray(target) == "anon_inode:[timerfd]")
                fds << QString::fromLatin1(entry->d_name);
        }
        ::closedir(dir);
    }
    return fds;
}

// The kernel's own account of a timer descriptor: "clockid: 7", "it_value: (9, 999873520)".
QByteArray FdInfo(const QString& fd) {
    QFile f(QStringLiteral("/proc/self/fdinfo/") + fd);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Field(const QByteArray& info, const QByteArray& name) {
    for (const QByteArray& line : info.split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed();
    return QByteArray();
}

constexpr const char* kInNamespace = "QINVAR_TIME_NAMESPACE";

}  // namespace

void TstWaker::bootTimeAsTheKernelSeesIt() {
    // The board's minutes must count through a suspend: its clock and its timer are the
    // boot-time clock. Where that clock and the monotonic one agree (no suspend since boot,
    // as on most test machines) nothing but the kernel can tell them apart, so the check runs
    // again in a time namespace whose boot-time clock is a million seconds ahead.
    const qint64 apart = NowMs(CLOCK_BOOTTIME) - NowMs(CLOCK_MONOTONIC);
    if (qEnvironmentVariableIsSet(kInNamespace))
        QVERIFY2(apart > 1000000, "the namespace moves the boot-time clock");

    const QStringList before = TimerFds();
    BootTimeWaker waker;
    QString timer;
    for (const QString& fd : TimerFds())
        if (!before.contains(fd)) timer = fd;
    QVERIFY2(!timer.isEmpty(), "the waker holds a timer descriptor");
    QCOMPARE(Field(FdInfo(timer), "clockid").toInt(), int(CLOCK_BOOTTIME));

    // The clock the board reads is the one the kernel calls boot time.
    const qint64 low = NowMs(CLOCK_BOOTTIME);
    const qint64 elapsed = SystemClock().ElapsedMs();
    const qint64 high = NowMs(CLOCK_BOOTTIME);
    QVERIFY(elapsed >= low && elapsed <= high);

    // A deadline ten seconds ahead on that clock is ten seconds ahead for the timer.
    waker.ArmAt(elapsed + 10000);
    const QList<QByteArray> left =
        Field(FdInfo(timer), "it_value").replace('(', ' ').replace(')', ' ').split(',');
    QCOMPARE(left.size(), 2);
    const qint64 leftMs =
        left[0].trimmed().toLongLong() * 1000 + left[1].trimmed().toLongLong() / 1000000;
    QVERIFY2(leftMs > 8000 && leftMs <= 10000, QByteArray::number(leftMs).constData());
    waker.Disarm();

    if (qEnvironmentVariableIsSet(kInNamespace) || qAbs(apart) > 1000) return;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInNamespace), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QStringLiteral("unshare"),
        {QStringLiteral("--time"), QStringLiteral("--boottime"), QStringLiteral("1000000"),
         QCoreApplication::applicationFilePath(), QStringLiteral("bootTimeAsTheKernelSeesIt")});
    if (!child.waitForStarted(5000)) QSKIP("unshare is not installed");
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    if (out.startsWith("unshare:")) QSKIP(("no time namespace here: " + out.trimmed()).constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
}

void TstWaker::firesAtDeadline() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    const qint64 deadline = clock.ElapsedMs() + 40;
    waker.ArmAt(deadline);
    QVERIFY(fired.wait(5000));
    QVERIFY(clock.ElapsedMs() >= deadline);
    QCOMPARE(fired.count(), 1);
    // One-shot: no second wake-up without a new deadline.
    QVERIFY(!fired.wait(150));
}

void TstWaker::pastDeadlineFiresAtOnce() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() - 10000);
    QVERIFY(fired.wait(1000));
    waker.ArmAt(0);
    QVERIFY(fired.wait(1000));
}

void TstWaker::disarmedStaysSilent() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() + 30);
    waker.Disarm();
    QVERIFY(!fired.wait(200));
}

void TstWaker::rearmReplacesDeadline() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() + 30);
    const qint64 later = clock.ElapsedMs() + 250;
    waker.ArmAt(later);
    QVERIFY(fired.wait(5000));
    QVERIFY(clock.ElapsedMs() >= later);
    QCOMPARE(fired.count(), 1);
}

QTEST_GUILESS_MAIN(TstWaker)
#include "tst_waker.moc"
