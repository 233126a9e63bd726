// A start with many records kept (a day folder that could not be written for a long
// evening) does work linear in their number, whatever the size of the day file: counted
// in system calls (strace) and in bytes read and written (/proc/self/io of the child), at
// 0, 100 and 1,000 kept records with a 1 MB day file and 1,000 with a sparse 100 MB one.
// One state-file replacement and one flush of the day file for the whole batch.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "DayLog.h"
#include "Gbk.h"
#include "StateFile.h"
#include "TestFolder.h"

namespace {

struct Counts {
    QMap<QString, qint64> Calls;  // by system call
    qint64 ReadBytes = 0;
    qint64 WrittenBytes = 0;
    qint64 Reads() const { return Calls.value(QStringLiteral("read")) + Calls.value(QStringLiteral("pread64")); }
    qint64 Fsyncs() const { return Calls.value(QStringLiteral("fsync")) + Calls.value(QStringLiteral("fdatasync")); }
};

QByteArray Record(int i) {
    return Gbk::Encode(DayLog::BuildRecord(QStringLiteral("张三"), QString::number(i % 10 + 1), QStringLiteral("14:05:12"),
                                           QStringLiteral("16:47:30"), QString::number(i), QStringLiteral("30")));
}

}  // namespace

class TestKeptScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startWorkIsLinear();

private:
    Counts start(int kept, qint64 dayFileBytes);
    QString strace_;
};

void TestKeptScale::initTestCase() {
    strace_ = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace_.isEmpty()) QSKIP("strace is not installed");
}

Counts TestKeptScale::start(int kept, qint64 dayFileBytes) {
    Counts counts;
    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    // The day file: a sparse stretch, then a whole record at its end.
    QFile day(folder.LogFolder() + QStringLiteral("/2024-3-7.txt"));
    if (!day.open(QIODevice::WriteOnly)) return counts;
    const QByteArray last = Record(-1);
    day.resize(dayFileBytes - last.size());
    day.seek(dayFileBytes - last.size());
    day.write(last);
    day.close();
    // The records kept while the folder could not be written: no place in it yet.
    HallState state;
    state.CreatedMs = QDateTime(QDate(2024, 3, 7), QTime(9, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < kept; ++i)
        state.Kept << KeptAppend{"record", i, QStringLiteral("日志/2024-3-7.txt"), KeptAppend::kNotYet, Record(i)};
    QFile f(folder.StateFilePath());
    if (!f.open(QIODevice::WriteOnly)) return counts;
    f.write(StateFile::Format(state));
    f.close();

    const QString summary = hall.Path() + QStringLiteral("/summary.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(strace_, {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("-o"), summary,
                          QStringLiteral("-e"), QStringLiteral("trace=read,pread64,write,pwrite64,fsync,fdatasync,openat,rename,ftruncate"),
                          QStringLiteral(QINVAR_SAVE_ONCE), QStringLiteral("start"), hall.Path()});
    if (!child.waitForFinished(120000) || child.readAllStandardOutput() != "saved\n") return counts;
    const QString io = QString::fromLatin1(child.readAllStandardError());
    static const QRegularExpression rchar(QStringLiteral("rchar: (\\d+)"));
    static const QRegularExpression wchar(QStringLiteral("wchar: (\\d+)"));
    counts.ReadBytes = rchar.match(io).captured(1).toLongLong();
    counts.WrittenBytes = wchar.match(io).captured(1).toLongLong();
    QFile s(summary);
    if (!s.open(QIODevice::ReadOnly)) return counts;
    static const QRegularExpression row(
        QStringLiteral("^\\s*[\\d.]+\\s+[\\d.]+\\s+\\d+\\s+(\\d+)\\s+(?:\\d+\\s+)?(\\w+)\\s*$"));
    for (const QByteArray& line : s.readAll().split('\n')) {
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(line));
        if (m.hasMatch() && m.captured(2) != QStringLiteral("total")) counts.Calls[m.captured(2)] = m.captured(1).toLongLong();
    }
    // All the records reached the day file, each once, after what it held.
    qint64 all = dayFileBytes;
    for (const KeptAppend& a : state.Kept) all += a.Bytes.size();
    if (QFileInfo(day.fileName()).size() != all) counts.Calls[QStringLiteral("wrong day file")] = 1;
    return counts;
}

void TestKeptScale::startWorkIsLinear() {
    const qint64 mb = 1 << 20;
    const Counts none = start(0, mb);
    const Counts hundred = start(100, mb);
    const Counts thousand = start(1000, mb);
    const Counts hugeDay = start(1000, 100 * mb);
    for (const Counts* c : {&none, &hundred, &thousand, &hugeDay}) {
        QVERIFY2(c->ReadBytes > 0 && c->Calls.contains(QStringLiteral("read")), "the start ran and was counted");
        QVERIFY2(!c->Calls.contains(QStringLiteral("wrong day file")), "every kept record reached the day file once");
    }
    qInfo("kept 0 / 100 / 1000 / 1000 with 100 MB: reads %lld / %lld / %lld / %lld, fsyncs %lld / %lld / %lld / %lld, "
          "bytes read %lld / %lld / %lld / %lld, written %lld / %lld / %lld / %lld, renames %lld / %lld / %lld / %lld",
          none.Reads(), hundred.Reads(), thousand.Reads(), hugeDay.Reads(), none.Fsyncs(), hundred.Fsyncs(),
          thousand.Fsyncs(), hugeDay.Fsyncs(), none.ReadBytes, hundred.ReadBytes, thousand.ReadBytes,
          hugeDay.ReadBytes, none.WrittenBytes, hundred.WrittenBytes, thousand.WrittenBytes, hugeDay.WrittenBytes,
          none.Calls.value("rename"), hundred.Calls.value("rename"), thousand.Calls.value("rename"),
          hugeDay.Calls.value("rename"));
    // Linear: ten times the records cost at most ten times (and a little) the extra work.
    auto linear = [](qint64 base, qint64 small, qint64 large) { return large - base <= 11 * (small - base) + 16; };
    QVERIFY(linear(none.Reads(), hundred.Reads(), thousand.Reads()));
    QVERIFY(linear(none.ReadBytes, hundred.ReadBytes, thousand.ReadBytes));
    QVERIFY(linear(none.WrittenBytes, hundred.WrittenBytes, thousand.WrittenBytes));
    // One replacement of the state file and one flush of the day file for the batch.
    QCOMPARE(hundred.Fsyncs(), thousand.Fsyncs());
    QVERIFY2(thousand.Fsyncs() <= 3, "the state file, its folder, the day file");
    QCOMPARE(thousand.Calls.value(QStringLiteral("rename")), 1);
    // The size of the day file does not matter.
    QCOMPARE(hugeDay.Reads(), thousand.Reads());
    QCOMPARE(hugeDay.Fsyncs(), thousand.Fsyncs());
    QCOMPARE(hugeDay.ReadBytes, thousand.ReadBytes);
}

QTEST_GUILESS_MAIN(TestKeptScale)
#include "tst_keptscale.moc"
