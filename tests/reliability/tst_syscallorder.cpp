// The order of the system calls of a save, as strace sees the real code make them: a file
// replaced whole is written, flushed, renamed over the old one, and then its folder is
// flushed so the rename survives a power cut; a day file is appended to and flushed, never
// replaced, and a day file just made has its folder flushed too. Removing any fsync, or
// moving one after the rename, passes every other test; this one sees it. A checkout
// costs no more than one replacement of the state file (keeping its record and taking
// its table out) and one append: the record leaves the state file with the next write.
//
// A kind of save is one row: what the child save_once does, the files it starts with, and
// the steps it must take in order (the program folder itself is "."). Another file of the
// program is one more row (and one more kind in save_once).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "Books.h"
#include "GoodsCatalogue.h"
#include "StateFile.h"
#include "TestFolder.h"

namespace {

// One traced call that succeeded: its name and the paths it names (a descriptor's path
// for calls on a descriptor, both names for a rename).
struct Call {
    QString Name;
    QStringList Paths;
    qint64 Thread = 0;  // with strace -f: the thread that made it
};

// strace escapes bytes outside printable ASCII as \ooo (the day log's folder is 日志).
QString Unescape(const QString& quoted) {
    const QByteArray in = quoted.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char c = in[++i];
        if (c >= '0' && c <= '7') {
            int value = 0;
            int digits = 0;
            for (; digits < 3 && i < in.size() && in[i] >= '0' && in[i] <= '7'; ++digits, ++i)
                value = value * 8 + (in[i] - '0');
            --i;
            out += char(value);
        } else if (c == 'x' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
    }
    return QString::fromUtf8(out);
}

// The calls of a trace made with -y, paths made relative to root.
QList<Call> ParseTrace(const QByteArray& trace, const QString& root) {
    static const QRegularExpression line(
        QStringLiteral("^(?:(\\d+) +)?(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)"));
    static const QRegularExpression fdPath(QStringLiteral("^\\d+<((?:[^>\\\\]|\\\\.)*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QList<Call> calls;
    for (const QByteArray& raw : trace.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(raw));
        if (!m.hasMatch() || m.captured(4).toLongLong() < 0) continue;
        Call call{m.captured(2), {}, m.captured(1).toLongLong()};
        const QString args = m.captured(3);
        if (call.Name.startsWith(u"rename")) {
            for (auto it = quoted.globalMatch(args); it.hasNext();)
                call.Paths << Unescape(it.next().captured(1));
        } else if (const QRegularExpressionMatch fd = fdPath.match(args); fd.hasMatch()) {
            call.Paths << Unescape(fd.captured(1));
        } else {
            continue;
        }
        for (QString& path : call.Paths) {
            if (path.startsWith(root + u'/')) path = path.mid(root.size() + 1);
            if (path == root) path = QStringLiteral(".");
        }
        if (call.Name == u"fdatasync") call.Name = QStringLiteral("fsync");
        if (call.Name.startsWith(u"rename")) call.Name = QStringLiteral("rename");
        calls << call;
    }
    return calls;
}

QString Show(const Call& call) { return call.Name + u' ' + call.Paths.join(u' '); }

// Empty when the steps ("write set/set.ini.tmp", "rename set/set.ini.tmp set/set.ini") are
// found in calls in this order, no file is written after its flush step, and no call
// named in forbidden happens; otherwise what went wrong, with the calls seen.
QString CheckOrder(const QList<Call>& calls, const QStringList& steps,
                   const QStringList& forbidden) {
    QStringList seen;
    for (const Call& call : calls) seen << Show(call);
    const QString all = QStringLiteral("\ncalls: ") + seen.join(QStringLiteral(" | "));
    qsizetype at = 0;
    for (const QString& step : steps) {
        while (at < seen.size() && seen[at] != step) ++at;
        if (at == seen.size()) return QStringLiteral("missing or out of order: ") + step + all;
        if (step.startsWith(u"fsync ")) {
            const QString written = QStringLiteral("write ") + step.mid(6);
            for (qsizetype later = at + 1; later < seen.size(); ++later)
                if (seen[later] == written)
                    return QStringLiteral("written after its flush: ") + step.mid(6) + all;
        }
        ++at;
    }
    for (const Call& call : calls)
        if (forbidden.contains(call.Name))
            return QStringLiteral("unexpected call: ") + Show(call) + all;
    return QString();
}

const QString kDayFile = QStringLiteral("日志/2024-3-7.txt");

}  // namespace

class TestSyscallOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveOrder_data();
    void saveOrder();
    void startLineWaitsForTheDiskOffItsThread();

private:
    QString strace_;
};

void TestSyscallOrder::initTestCase() {
    strace_ = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace_.isEmpty()) QSKIP("strace is not installed");
    QProcess probe;
    probe.start(strace_,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        QSKIP("strace cannot trace here (no ptrace permission)");
}

void TestSyscallOrder::saveOrder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("existing");  // files there before the save
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("forbidden");
    QTest::addColumn<int>("renames");  // how many in all; -1: not counted
    QTest::addColumn<int>("fsyncs");
    const QStringList replaced{"write set/set.ini.tmp", "fsync set/set.ini.tmp",
                               "rename set/set.ini.tmp set/set.ini", "fsync set"};
    QTest::newRow("settings file rewritten")
        << "settings" << QStringList{"set/set.ini"} << replaced << QStringList{} << 1 << 2;
    QTest::newRow("settings file of the first start")
        << "first-run" << QStringList{} << replaced << QStringList{} << -1 << -1;
    const QString state = QStringLiteral("球桌状态.txt");
    QTest::newRow("state file of the tables in use")
        << "state" << QStringList{}
        << QStringList{"write " + state + ".tmp", "fsync " + state + ".tmp",
                       "rename " + state + ".tmp " + state, QStringLiteral("fsync .")}
        << QStringList{} << 1 << 2;
    const QStringList kept{
        "write " + state + ".tmp", "fsync " + state + ".tmp", "rename " + state + ".tmp " + state,
        QStringLiteral("fsync ."), "write " + kDayFile,       "fsync " + kDayFile};
    QTest::newRow("checkout, record appended to a day file")
        << "checkout" << QStringList{kDayFile} << kept << QStringList{} << 1 << 3;
    QTest::newRow("checkout, record that makes its day file")
        << "checkout" << QStringList{} << QStringList(kept) + QStringList{"fsync 日志"}
        << QStringList{} << 1 << 4;
    QTest::newRow("goods catalogue saved")
        << "catalogue" << QStringList{}
        << QStringList{"write set/商品.txt.tmp", "fsync set/商品.txt.tmp",
                       "rename set/商品.txt.tmp set/商品.txt", "fsync set"}
        << QStringList{} << 1 << 2;
    const QString journal = QStringLiteral("账本/流水.txt");
    QTest::newRow("goods put on a table: their line and the table in one replacement")
        << "goods" << QStringList{}
        << QStringList{"write " + state + ".tmp", "fsync " + state + ".tmp",
                       "rename " + state + ".tmp " + state, QStringLiteral("fsync ."),
                       "write " + journal, "fsync " + journal}
        << QStringList{} << 1 << 3;
}

void TestSyscallOrder::saveOrder() {
    QFETCH(QString, kind);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, forbidden);
    QFETCH(int, renames);
    QFETCH(int, fsyncs);
    TestFolder hall;
    const QString root = QDir(hall.Path()).canonicalPath();
    if (kind == QStringLiteral("checkout") || kind == QStringLiteral("goods")) {
        // Table 3 in use, as the checkout finds it.
        StateFile state(hall.Folder().StateFilePath());
        state.Load(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 12)));
        QVERIFY(state.AddTable({3, QStringLiteral("14:05:12"), 1709791512000, QString(), 0}));
    }
    if (kind == QStringLiteral("goods")) {
        // The catalogue and the journal are there already.
        GoodsCatalogue catalogue;
        QString error;
        QVERIFY(catalogue.Add({QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("3.5"),
                               QString(), QString(), QString(), true, QString()},
                              &error) == 1);
        QVERIFY(catalogue.Save(hall.Folder().SettingsFolder() + QStringLiteral("/商品.txt"),
                               hall.Folder().SettingsLockPath(), &error));
        Books books(hall.Folder().JournalPath());
        QVERIFY(books.EnsureFile(&error));
    }
    for (const QString& file : existing) {
        QFile f(root + u'/' + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Cashier]\r\nName1=a\r\n");
    }
    const QString tracePath = root + QStringLiteral("/trace.txt");
    QProcess traced;
    traced.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // LeakSanitizer cannot run under ptrace; the sanitizer build's child goes without it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
    traced.setProcessEnvironment(env);
    traced.start(
        strace_,
        {QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-s"), QStringLiteral("0"),
         QStringLiteral("-e"),
         QStringLiteral(
             "trace=write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2,ftruncate"),
         QStringLiteral("-o"), tracePath, QStringLiteral(QINVAR_SAVE_ONCE), kind, root});
    QVERIFY(traced.waitForFinished(60000));
    QCOMPARE(traced.readAllStandardOutput(), QByteArray("saved\n"));
    QFile trace(tracePath);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QList<Call> calls = ParseTrace(trace.readAll(), root);
    const QString wrong = CheckOrder(calls, steps, forbidden);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    auto count = [&calls](const QString& name) {
        return int(std::count_if(calls.cbegin(), calls.cend(),
                                 [&name](const Call& c) { return c.Name == name; }));
    };
    if (renames >= 0) QCOMPARE(count(QStringLiteral("rename")), renames);
    if (fsyncs >= 0) QCOMPARE(count(QStringLiteral("fsync")), fsyncs);
}

// The 开机 line goes into the journal before the board shows, but the start does not wait
// for the disk there: the journal's flush after it is made on the background check's
// thread, before that thread reads the journal.
void TestSyscallOrder::startLineWaitsForTheDiskOffItsThread() {
    TestFolder hall;
    const QString root = QDir(hall.Path()).canonicalPath();
    const QString tracePath = root + QStringLiteral("/trace.txt");
    QProcess traced;
    traced.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
    traced.setProcessEnvironment(env);
    traced.start(strace_, {QStringLiteral("-qq"), QStringLiteral("-f"), QStringLiteral("-y"),
                           QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-e"),
                           QStringLiteral("trace=write,pwrite64,writev,fsync,fdatasync"),
                           QStringLiteral("-o"), tracePath, QStringLiteral(QINVAR_SAVE_ONCE),
                           QStringLiteral("journal-start"), root});
    QVERIFY(traced.waitForFinished(60000));
    QCOMPARE(traced.readAllStandardOutput(), QByteArray("saved\n"));
    QFile trace(tracePath);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QList<Call> calls = ParseTrace(trace.readAll(), root);
    const QString journal = QStringLiteral("账本/流水.txt");
    QStringList seen;
    for (const Call& call : calls) seen << QString::number(call.Thread) + u' ' + Show(call);
    const QString all = seen.join(QStringLiteral(" | "));
    qsizetype lastWrite = -1;
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (calls[i].Name == u"write" && calls[i].Paths == QStringList{journal}) lastWrite = i;
    QVERIFY2(lastWrite >= 0, qPrintable(all));
    const qint64 window = calls[lastWrite].Thread;
    bool flushed = false;
    for (qsizetype i = lastWrite + 1; i < calls.size(); ++i) {
        if (calls[i].Name != u"fsync" || calls[i].Paths != QStringList{journal}) continue;
        QVERIFY2(calls[i].Thread != window, qPrintable(QStringLiteral("the start waited: ") + all));
        flushed = true;
    }
    QVERIFY2(flushed, qPrintable(QStringLiteral("never flushed: ") + all));
}

QTEST_GUILESS_MAIN(TestSyscallOrder)
#include "tst_syscallorder.moc"
