// The order of the system calls that make each write durable, seen under strace: a
// replaced file (the state file, the settings file) is written in full to its temporary
// copy, flushed, renamed over the file, and then its folder is flushed; a day-log record is
// written and flushed before the call returns, and a new day file's folder flushed after.
// Dropping any one of these flushes passes every other test, since only a power cut shows
// it.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "TestFolder.h"

namespace {

struct Call {
    QString Name;
    QString Args;
    long long Result = 0;
};

QList<Call> ReadTrace(const QString& path) {
    QList<Call> calls;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return calls;
    static const QRegularExpression line(QStringLiteral(R"(^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+))"));
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const auto m = line.match(QString::fromLatin1(raw));
        if (m.hasMatch()) calls.append({m.captured(1), m.captured(2), m.captured(3).toLongLong()});
    }
    return calls;
}

QString Fd(const Call& c) { return c.Args.section(QLatin1Char(','), 0, 0).trimmed(); }

// Index of the first call after from that matches, -1 if none.
qsizetype Find(const QList<Call>& calls, qsizetype from, const std::function<bool(const Call&)>& match) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < calls.size(); ++i)
        if (match(calls[i])) return i;
    return -1;
}

}  // namespace

class TestWriteOrder : public QObject {
    Q_OBJECT
private slots:
    void flushesComeInOrder_data();
    void flushesComeInOrder();
};

void TestWriteOrder::flushesComeInOrder_data() {
    QTest::addColumn<QString>("file");  // the end of the file's name as strace prints it
    QTest::addColumn<bool>("replaced");
    QTest::newRow("state file") << QStringLiteral(".txt") << true;  // 球桌状态.txt
    QTest::newRow("settings file") << QStringLiteral("/set/set.ini") << true;
    QTest::newRow("day log") << QStringLiteral("-3-7.txt") << false;  // 日志/2024-3-7.txt
}

void TestWriteOrder::flushesComeInOrder() {
    QFETCH(QString, file);
    QFETCH(bool, replaced);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) QSKIP("strace is not installed");
    TestFolder hall;
    const QString trace = hall.Path() + QStringLiteral("/trace.txt");
    QProcess child;
    // The leak check of a sanitizer build cannot run under ptrace.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                         QStringLiteral("trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2"),
                         QStringLiteral(QINVAR_WRITE_ORDER), hall.Path()});
    QVERIFY(child.waitForFinished(60000));
    if (child.exitCode() != 0 && ReadTrace(trace).isEmpty()) QSKIP("strace cannot trace here");
    QCOMPARE(child.exitCode(), 0);
    const QList<Call> calls = ReadTrace(trace);

    auto opens = [&](const QString& end) {
        return [end](const Call& c) {
            return c.Name == QStringLiteral("openat") && c.Result >= 0 &&
                   c.Args.section(QLatin1Char(','), 1, 1).trimmed().endsWith(end + QLatin1Char('"'));
        };
    };
    auto on = [](const QString& name, const QString& fd) {
        return [name, fd](const Call& c) { return c.Name == name && Fd(c) == fd && c.Result >= 0; };
    };
    auto folderFlushAfter = [&](qsizetype from) {
        // The very next file opened is the folder, and it is flushed before it is closed.
        const qsizetype open = Find(calls, from, [](const Call& c) {
            return c.Name == QStringLiteral("openat") && c.Result >= 0;
        });
        if (open < 0 || !calls[open].Args.contains(QStringLiteral("O_DIRECTORY"))) return qsizetype(-1);
        const QString dir = QString::number(calls[open].Result);
        const qsizetype flush = Find(calls, open, on(QStringLiteral("fsync"), dir));
        const qsizetype close = Find(calls, open, on(QStringLiteral("close"), dir));
        return flush >= 0 && flush < close ? flush : qsizetype(-1);
    };

    const qsizetype open = Find(calls, 0, opens(replaced ? file + QStringLiteral(".tmp") : file));
    QVERIFY2(open >= 0, "the file written is opened");
    const QString fd = QString::number(calls[open].Result);
    const qsizetype close = Find(calls, open, on(QStringLiteral("close"), fd));
    qsizetype lastWrite = -1;
    for (qsizetype i = open; i < close; ++i)
        if (on(QStringLiteral("write"), fd)(calls[i])) lastWrite = i;
    QVERIFY2(lastWrite > open, "written");
    const qsizetype flush = Find(calls, lastWrite, on(QStringLiteral("fsync"), fd));
    QVERIFY2(flush > lastWrite && flush < close, "flushed after its last write, before it is closed");
    qsizetype named = close;  // from here on the new name must be made durable
    if (replaced) {
        named = Find(calls, close, [&](const Call& c) {
            return c.Name.startsWith(QStringLiteral("rename")) && c.Result == 0 &&
                   c.Args.contains(file + QStringLiteral(".tmp\""));
        });
        QVERIFY2(named > close, "renamed over the file once flushed and closed");
    }
    QVERIFY2(folderFlushAfter(named) > named, "the folder flushed after the rename or the new file");
}

QTEST_GUILESS_MAIN(TestWriteOrder)
#include "tst_writeorder.moc"
