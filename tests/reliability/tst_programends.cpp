// The program itself, ended while it asks whether to resume the tables of the last run:
// by SIGTERM, by SIGHUP, and by its X server going away. Each leaves the state file whole
// with the tables it held (an end is no answer), after the kept record was appended to
// its day file, once. While the program runs, a second one on the same data folder is
// refused and reaches the running one; once it has ended, however, the folder is free.
// The running program ignores SIGXFSZ and can leave no core file.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "HallLock.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "TestFolder.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestProgramEnds : public QObject {
    Q_OBJECT
private slots:
    void endDuringTheQuestionKeepsTheTables_data();
    void endDuringTheQuestionKeepsTheTables();
    void endAtTheFirstMessageEndsTheStart_data();
    void endAtTheFirstMessageEndsTheStart();
    void recordsInNoFileAtTheEnd_data();
    void recordsInNoFileAtTheEnd();
};

void TestProgramEnds::endDuringTheQuestionKeepsTheTables_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("SIGTERM") << QStringLiteral("term");
    QTest::newRow("SIGHUP") << QStringLiteral("hup");
    QTest::newRow("X server gone") << QStringLiteral("display");
}

void TestProgramEnds::endDuringTheQuestionKeepsTheTables() {
    QFETCH(QString, end);
    // The program takes the folder beside its executable as the hall: a copy of it in a
    // throw-away hall.
    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    const QString program = hall.Path() + QStringLiteral("/qinvar");
    QVERIFY(QFile::copy(QStringLiteral(QINVAR_PROGRAM), program));
    QVERIFY(QFile::setPermissions(
        program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(SettingsFile(folder).WriteFirstRunValues(QStringLiteral("Ends#Test1")));

    const SystemClock clock;
    const qint64 wall = clock.Now().toMSecsSinceEpoch();
    const qint64 boot = clock.ElapsedMs();
    const QString record =
        DayLog::BuildRecord(QStringLiteral("张三"), QStringLiteral("6"), QStringLiteral("13:00:00"),
                            QStringLiteral("13:40:00"), QStringLiteral("20"), QStringLiteral("6"));
    {
        StateFile state(folder.StateFilePath());
        state.Load(clock.Now());
        QVERIFY(state.AddTable(
            {3, QStringLiteral("14:05:12"), wall - 600000, clock.BootId(), boot - 600000}));
        QVERIFY(state.AddTable(
            {8, QStringLiteral("14:10:00"), wall - 300000, clock.BootId(), boot - 300000}));
        StateFile::Change change;
        change.Appends << KeptAppend{
            "record", 0, QStringLiteral("日志/") + DayLog::FileNameFor(clock.Now().date()),
            KeptAppend::kNotYet, Gbk::Encode(record)};
        QVERIFY(state.Keep(change));
    }
    const HallState kept = [&] {
        StateFile s(folder.StateFilePath());
        s.Load(clock.Now());
        return s.State();
    }();
    const QString dayFile =
        folder.LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(clock.Now().date());

    const bool hadAsanOptions = qEnvironmentVariableIsSet("ASAN_OPTIONS");
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    std::unique_ptr<ChildProcess> xserver;
    QByteArray display;
    if (end == QStringLiteral("display")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        xserver = std::make_unique<ChildProcess>(
            QStringLiteral("/usr/bin/Xvfb"),
            QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(xserver->Started());
        QVERIFY2(WaitFor(
                     [&] {
                         return xserver->WaitForLine(QByteArray(), 100) ||
                                xserver->Output().contains('\n');
                     },
                     20000),
                 "Xvfb names its display");
        display = ':' + xserver->Output().trimmed();
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Under AddressSanitizer's strict string checks the X keyboard library's own
        // strndup of a keymap name that is not NUL-terminated is reported (in that
        // library, at connection time): the check is relaxed for this child only, as is
        // the leak check, since Qt ends a program that lost its display with exit().
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            qputenv("ASAN_OPTIONS",
                    qgetenv("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ChildProcess running(program, {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (hadAsanOptions) qputenv("ASAN_OPTIONS", asanOptions);
    QVERIFY(running.Started());
    // The kept record goes to its day file before the question is asked.
    QVERIFY2(WaitFor([&] { return Bytes(dayFile) == Gbk::Encode(record); }, 30000),
             "the kept record is written first");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QVERIFY2(running.Status() < 0, "the program waits for the answer");

    // The running program ignores SIGXFSZ (a write past a file-size limit fails instead of
    // killing it) and makes no core file (one would hold the decoded passwords).
    const QByteArray procStatus = Bytes(QStringLiteral("/proc/%1/status").arg(running.Pid()));
    const QByteArray ignored =
        procStatus.mid(procStatus.indexOf("SigIgn:") + 7).split('\n').value(0).trimmed();
    QVERIFY2(ignored.toULongLong(nullptr, 16) & (1ULL << (SIGXFSZ - 1)), procStatus.constData());
    const QByteArray limits = Bytes(QStringLiteral("/proc/%1/limits").arg(running.Pid()));
    static const QRegularExpression noCore(QStringLiteral("Max core file size\\s+0\\s+0\\s"));
    QVERIFY2(noCore.match(QString::fromLatin1(limits)).hasMatch(), limits.constData());

    // A second start on the same folder is refused; the running one can be reached.
    HallLock second(folder.LockFilePath());
    QCOMPARE(second.Acquire(), HallLock::Start::Running);
    QVERIFY(second.Raised());

    int status = -1;
    if (end == QStringLiteral("display")) {
        xserver->Kill();
        status = running.SignalAndWait(0, 30000);
    } else {
        status = running.SignalAndWait(end == QStringLiteral("term") ? SIGTERM : SIGHUP, 30000);
        QVERIFY2(WIFEXITED(status), "the program ends the ordinary way");
    }
    QVERIFY2(status >= 0, "the program ends");

    StateFile after(folder.StateFilePath());
    const StateFile::Loaded loaded = after.Load(clock.Now());
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(after.State().Tables, kept.Tables);
    // The file may still name the record, at the place it is in its day file: never
    // written twice.
    QString error;
    QVERIFY2(after.WriteKept(&error), qPrintable(error));
    QCOMPARE(Bytes(dayFile), Gbk::Encode(record));
    // The lock went with the program.
    HallLock next(folder.LockFilePath());
    QCOMPARE(next.Acquire(), HallLock::Start::Held);
}

void TestProgramEnds::endAtTheFirstMessageEndsTheStart_data() {
    QTest::addColumn<QString>("first");
    QTest::newRow("the state file could not be read") << QStringLiteral("unreadable");
    QTest::newRow("the first start's password prompt") << QStringLiteral("first start");
}

void TestProgramEnds::endAtTheFirstMessageEndsTheStart() {
    // One SIGTERM while the first prompt of the start-up is open ends the program: the
    // prompt closes, nothing after it is asked (the resume question least of all), and
    // the tables stay kept for the next start.
    QFETCH(QString, first);
    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    const QString program = hall.Path() + QStringLiteral("/qinvar");
    QVERIFY(QFile::copy(QStringLiteral(QINVAR_PROGRAM), program));
    QVERIFY(QFile::setPermissions(
        program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (first == u"unreadable")
        QVERIFY(SettingsFile(folder).WriteFirstRunValues(QStringLiteral("Ends#Test1")));
    const SystemClock clock;
    {
        StateFile state(folder.StateFilePath());
        QVERIFY(
            state.AddTable({5, QStringLiteral("19:00:00"), clock.Now().toMSecsSinceEpoch() - 600000,
                            clock.BootId(), clock.ElapsedMs() - 600000}));
    }
    if (first == u"unreadable") {
        QFile file(folder.StateFilePath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("a line no program wrote\n");
    }
    const auto entries = [&] {
        return QDir(hall.Path())
            .entryList({QStringLiteral("球桌状态.txt?*")}, QDir::AllEntries | QDir::System);
    };

    qputenv("QT_QPA_PLATFORM", "offscreen");
    ChildProcess running(program, {});
    QVERIFY(running.Started());
    // The first prompt is about to open once the damaged file is set aside, or once the
    // lock is held (before the first start asks for the password).
    const QByteArray lock = QFile::encodeName(folder.LockFilePath());
    QVERIFY2(WaitFor(
                 [&] {
                     if (first == u"unreadable") return !entries().isEmpty();
                     const int probe = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
                     const bool held = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
                     if (probe >= 0) ::close(probe);
                     return held;
                 },
                 30000),
             "the start-up reaches its first prompt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QVERIFY2(running.Status() < 0, "the program waits at its prompt");
    const int status = running.SignalAndWait(SIGTERM, 20000);
    QVERIFY2(status >= 0, "the program ends");
    QVERIFY(WIFEXITED(status));

    StateFile after(folder.StateFilePath());
    after.Load(clock.Now());
    QCOMPARE(after.State().Tables.size(), 1);
    QCOMPARE(after.State().Tables.first().Number, 5);
}

void TestProgramEnds::recordsInNoFileAtTheEnd_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("SIGTERM") << QStringLiteral("term");
    QTest::newRow("SIGHUP") << QStringLiteral("hup");
    QTest::newRow("closed, then SIGTERM on the message") << QStringLiteral("close");
}

void TestProgramEnds::recordsInNoFileAtTheEnd() {
    // Checkout records in no file at the end of the program: an end signal never waits
    // for a click on the message that shows them (a logout or a shutdown would hang on it
    // until killed), but every record is on standard error first. After the operator's
    // close the message is there, saying what it always said, until a signal closes it.
    QFETCH(QString, end);
    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QVERIFY(SettingsFile(folder).WriteFirstRunValues(QStringLiteral("Ends#Test1")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ChildProcess::As withErrors;
    withErrors.WithErrors = true;
    ChildProcess running(
        QStringLiteral(QINVAR_UNWRITTEN_END),
        {folder.Path(), end == u"close" ? QStringLiteral("close") : QStringLiteral("wait")},
        withErrors);
    QVERIFY(running.Started());
    QVERIFY2(running.WaitForLine("ready", 30000), running.Output().constData());
    QList<QByteArray> records;
    for (const QByteArray& line : running.Output().split('\n'))
        if (line.startsWith("made ")) records << QByteArray::fromBase64(line.mid(5));
    QCOMPARE(records.size(), 3);

    QByteArray message;
    if (end == u"close") {
        message = running.WaitForLineStarting("message ", 30000);
        QVERIFY2(!message.isEmpty(), running.Output().constData());
        message = QByteArray::fromBase64(message.mid(8));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QVERIFY2(running.Status() < 0, "the message waits for the operator");
    }
    const int status = running.SignalAndWait(end == u"hup" ? SIGHUP : SIGTERM, 20000);
    const QByteArray output = running.Output();
    QVERIFY2(status >= 0, "the program ends at once");
    QVERIFY2(WIFEXITED(status), output.constData());
    if (end != u"close") QVERIFY2(!output.contains("\nmessage "), "no message after an end signal");

    const QByteArray header =
        QStringLiteral("以下结账记录既无法写入日志文件，也无法保存到%1，请抄录保存：\n\n")
            .arg(QDir::toNativeSeparators(folder.StateFilePath()))
            .toUtf8();
    const qsizetype at = output.indexOf(header);
    QVERIFY2(at >= 0, output.constData());
    const QByteArray told = output.mid(at);
    for (const QByteArray& record : records) QVERIFY2(told.contains(record), record.constData());
    if (end == u"close") {
        QCOMPARE(message.left(header.size()), header);
        QVERIFY(told.startsWith(message + '\n'));
    }
}

QTEST_GUILESS_MAIN(TestProgramEnds)
#include "tst_programends.moc"
