// The state file: what is written reads back the same; whatever else stands in its place
// (cut short, junk, from another version, too large, not a file) never crashes or hangs
// the reader, gives back every line that can be read, names what cannot, and is kept
// aside under a dated name.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "StateFile.h"

namespace {

const QString kRecord = QStringLiteral(
    "=====================结账======================\r\n收银员  ：张三\r\n桌    号：3\r\n"
    "开桌时间：14:05:12\r\n结账时间：16:47:30\r\n接收金额：50\r\n应付金额：30\r\n"
    "===============================================\r\n\r\n");
const QString kBoot = QStringLiteral("4b2a8f0e-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QDateTime kNow(QDate(2024, 3, 7), QTime(20, 0, 0));

HallState Sample() {
    HallState s;
    s.Tables << OpenTableEntry{3, QStringLiteral("14:05:12"), 1709791512000, kBoot, 5000123}
             << OpenTableEntry{10, QStringLiteral("23:59:59"), 1709827199000, kBoot, -42};
    s.Pending << PendingRecord{0, QDate(2024, 3, 7), kRecord}
              << PendingRecord{7, QDate(2024, 12, 25), kRecord};
    return s;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Aside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("球桌状态.txt.无法读取-*")}, QDir::AllEntries | QDir::System);
}

}  // namespace

class TestStateFile : public QObject {
    Q_OBJECT
private slots:
    void writtenStateReadsBack();
    void changesAreWrittenOwnerOnly();
    void oddFileKeepsWhatCanBeRead_data();
    void oddFileKeepsWhatCanBeRead();
    void everyCutIsReadWithoutAWholeClaim();
    void notARegularFileIsSetAside_data();
    void notARegularFileIsSetAside();
};

void TestStateFile::writtenStateReadsBack() {
    QStringList problems;
    QCOMPARE(StateFile::Parse(StateFile::Format(Sample()), &problems), Sample());
    QCOMPARE(problems, QStringList());
    QCOMPARE(StateFile::Parse(StateFile::Format(HallState()), &problems), HallState());
    QCOMPARE(problems, QStringList());
}

void TestStateFile::changesAreWrittenOwnerOnly() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    StateFile state(path);
    QVERIFY(!state.Load(kNow).Found);
    QVERIFY(state.AddTable(Sample().Tables[0]));
    QVERIFY(state.AddTable(Sample().Tables[1]));
    QVERIFY(state.Settle(3, Sample().Pending[0]));
    QVERIFY(state.RemoveTable(10));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    StateFile again(path);
    const StateFile::Loaded loaded = again.Load(kNow);
    QVERIFY(loaded.Found);
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(again.State().Tables.size(), 0);
    QCOMPARE(again.State().Pending, QList<PendingRecord>{Sample().Pending[0]});
    QVERIFY(again.RemoveRecord(0));
    QCOMPARE(Bytes(path), StateFile::Format(HallState()));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestStateFile::oddFileKeepsWhatCanBeRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("records");
    const QByteArray whole = StateFile::Format(Sample());
    const QList<QByteArray> lines = whole.split('\n');
    auto join = [](QList<QByteArray> l) { return l.join('\n'); };
    QTest::newRow("cut in the middle of the last record") << whole.left(whole.indexOf("end") - 10) << 2 << 1;
    QTest::newRow("end line missing") << whole.left(whole.indexOf("end")) << 2 << 2;
    QList<QByteArray> edited = lines;
    edited[1].replace("14:05:12", "14:05:13");
    QTest::newRow("changed by hand") << join(edited) << 2 << 2;
    edited = lines;
    edited[0] = "QinvarState 9";
    QTest::newRow("from a later version") << join(edited) << 2 << 2;
    edited = lines;
    edited.insert(2, "table\t3\t15:00:00\t1\t\t1");
    QTest::newRow("a table twice") << join(edited) << 2 << 2;
    edited = lines;
    edited[1] = "table\t11\t14:05:12\t1\t\t1";
    QTest::newRow("table 11") << join(edited) << 1 << 2;
    edited = lines;
    edited[2] = "table\t10\t24:00:00\t1\t\t1";
    QTest::newRow("no such time of day") << join(edited) << 1 << 2;
    edited = lines;
    edited[3] = "record\t0\t2024-3-7\t" + QByteArray("not a record").toBase64();
    QTest::newRow("a record that is not one") << join(edited) << 2 << 1;
    edited = lines;
    edited[4] = "record\t7\t2024-2-30\t" + kRecord.toUtf8().toBase64();
    QTest::newRow("no such day") << join(edited) << 2 << 1;
    edited = lines;
    edited[3] = "record\t0\t2024-3-7\t@@@@";
    QTest::newRow("broken base64") << join(edited) << 2 << 1;
    QTest::newRow("junk") << QByteArray("\x00\xff\xfe junk\n\n\t\t\ttable\n", 19) << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("something after the end") << whole + "table\t4\t10:00:00\t1\t\t1\n" << 2 << 2;
    QTest::newRow("CR LF line ends") << QByteArray(whole).replace("\n", "\r\n") << 0 << 0;
}

void TestStateFile::oddFileKeepsWhatCanBeRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, tables);
    QFETCH(int, records);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    StateFile state(path);
    const StateFile::Loaded loaded = state.Load(kNow);
    QVERIFY(loaded.Found);
    QVERIFY2(!loaded.Problems.isEmpty(), "the operator is told what could not be read");
    QCOMPARE(state.State().Tables.size(), tables);
    QCOMPARE(state.State().Pending.size(), records);
    // Kept aside unchanged, under a dated name; a fresh file holds what was read.
    QCOMPARE(loaded.KeptAside, path + QStringLiteral(".无法读取-2024-03-07-200000"));
    QCOMPARE(Bytes(loaded.KeptAside), bytes);
    QCOMPARE(Bytes(path), StateFile::Format(state.State()));

    // A second odd file on the same second is kept too, beside the first.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("junk");
    f.close();
    StateFile::Loaded second = StateFile(path).Load(kNow);
    QCOMPARE(second.KeptAside, path + QStringLiteral(".无法读取-2024-03-07-200000-2"));
    QCOMPARE(Aside(dir.path()).size(), 2);
}

void TestStateFile::everyCutIsReadWithoutAWholeClaim() {
    // A file cut at any byte (a disk that lost its last writes) reads as a subset of the
    // whole, always with a problem named.
    const QByteArray whole = StateFile::Format(Sample());
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QStringList problems;
        const HallState got = StateFile::Parse(whole.left(cut), &problems);
        QVERIFY2(!problems.isEmpty(), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        for (const OpenTableEntry& t : got.Tables) QVERIFY(Sample().Tables.contains(t));
        for (const PendingRecord& r : got.Pending) QVERIFY(Sample().Pending.contains(r));
    }
}

void TestStateFile::notARegularFileIsSetAside_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("larger than the cap") << QStringLiteral("huge");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("link to a whole file") << QStringLiteral("link");
}

void TestStateFile::notARegularFileIsSetAside() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    const QByteArray native = QFile::encodeName(path);
    if (kind == QStringLiteral("huge")) {
        // Sparse: a whole file at the front, then 100 GB of nothing the reader must not
        // try to hold.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(StateFile::Format(Sample()));
        QVERIFY(f.resize(qint64(100) << 30));
    } else if (kind == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile f(dir.path() + QStringLiteral("/elsewhere"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(StateFile::Format(Sample()));
        f.close();
        QVERIFY(QFile::link(f.fileName(), path));
    }
    StateFile state(path);
    const StateFile::Loaded loaded = state.Load(kNow);
    QVERIFY(loaded.Found);
    QCOMPARE(loaded.Problems.size(), 1);
    QVERIFY(loaded.Problems[0].startsWith(QStringLiteral("整个文件无法读取")));
    QCOMPARE(state.State(), HallState());
    QVERIFY(!loaded.KeptAside.isEmpty());
    QCOMPARE(Aside(dir.path()).size(), 1);
    // The program goes on with a fresh file of its own in the place.
    QVERIFY(state.AddTable(Sample().Tables[0]));
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    if (kind == QStringLiteral("link")) QCOMPARE(Bytes(dir.path() + QStringLiteral("/elsewhere")), StateFile::Format(Sample()));
}

QTEST_GUILESS_MAIN(TestStateFile)
#include "tst_statefile.moc"
