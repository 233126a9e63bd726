// The state file: what is written reads back the same; whatever else stands in its place
// (cut short, junk, from another version, too large, not a file) never crashes or hangs
// the reader, gives back every line that can be read, names what cannot, and is kept
// aside under a dated name.

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "Gbk.h"
#include "StateFile.h"

namespace {

const QString kRecord = QStringLiteral(
    "=====================结账======================\r\n收银员  ：张三\r\n桌    号：3\r\n"
    "开桌时间：14:05:12\r\n结账时间：16:47:30\r\n接收金额：50\r\n应付金额：30\r\n"
    "===============================================\r\n\r\n");
const QString kBoot = QStringLiteral("4b2a8f0e-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QDateTime kNow(QDate(2024, 3, 7), QTime(20, 0, 0));

KeptAppend Record(qint64 seq, const QString& day, qint64 offset = KeptAppend::kNotYet) {
    return {"record", seq, QStringLiteral("日志/%1.txt").arg(day), offset, Gbk::Encode(kRecord)};
}

HallState Sample() {
    HallState s;
    s.CreatedMs = 1709700000000;
    s.Tables << OpenTableEntry{3, QStringLiteral("14:05:12"), 1709791512000, kBoot, 5000123}
             << OpenTableEntry{10, QStringLiteral("23:59:59"), 1709827199000, kBoot, -42};
    s.Kept << Record(0, QStringLiteral("2024-3-7"), 0) << Record(7, QStringLiteral("2024-12-25"));
    s.Notes.insert("books", QByteArray("seq=12 chain=ab\tcd\n", 20));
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
    void rewriteKeepsEveryRecord_data();
    void rewriteKeepsEveryRecord();
    void damagedFileStaysUntilItsRepairIsWhole();
    void olderVersionIsCarriedOver();
    void openingTimesOutsideWhatCouldBeWritten_data();
    void openingTimesOutsideWhatCouldBeWritten();
    void keptAppendIsMadeExactlyOnce_data();
    void keptAppendIsMadeExactlyOnce();
    void keptRecordsAtScale();
    void appendsPastTheMostKeptWaitInMemory();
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
    StateFile::Change settle;
    settle.RemoveTable = 3;
    settle.Appends << Record(-1, QStringLiteral("2024-3-7"));
    QVERIFY(state.Keep(settle));
    // Its number and its day file's length now (none yet: 0) come with the keeping.
    QCOMPARE(settle.Appends[0].Seq, 0);
    QCOMPARE(settle.Appends[0].Offset, 0);
    QVERIFY(state.RemoveTable(10));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    StateFile again(path);
    const StateFile::Loaded loaded = again.Load(kNow);
    QVERIFY(loaded.Found);
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(again.State().Tables.size(), 0);
    QCOMPARE(again.State().Kept, QList<KeptAppend>{settle.Appends[0]});
    // Made, it leaves the memory at once and the file with the next write.
    QString error;
    QVERIFY(again.WriteKept(&error));
    QCOMPARE(Bytes(dir.path() + QStringLiteral("/日志/2024-3-7.txt")), Gbk::Encode(kRecord));
    QCOMPARE(again.UnwrittenCount(), 0);
    QVERIFY(again.Save());
    HallState empty;
    empty.CreatedMs = again.State().CreatedMs;
    QCOMPARE(Bytes(path), StateFile::Format(empty));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestStateFile::oddFileKeepsWhatCanBeRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("records");
    const QByteArray whole = StateFile::Format(Sample());
    const QList<QByteArray> lines = whole.split('\n');
    auto join = [](QList<QByteArray> l) { return l.join('\n'); };
    QTest::newRow("cut in the middle of the last record") << whole.left(whole.indexOf("note") - 10) << 2 << 1;
    QTest::newRow("end line missing") << whole.left(whole.indexOf("end")) << 2 << 2;
    QList<QByteArray> edited = lines;
    edited[1].replace("14:05:12", "14:05:13");
    QTest::newRow("changed by hand") << join(edited) << 2 << 2;
    edited = lines;
    edited[0] = "QinvarState 9 1709700000000";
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
    edited[3] = "record\t0\t日志/2024-3-7.txt\t0\t" + QByteArray("not a record").toBase64();
    QTest::newRow("a record that is not one") << join(edited) << 2 << 1;
    edited = lines;
    edited[4] = "record\t7\t日志/2024-2-30.txt\t-1\t" + Gbk::Encode(kRecord).toBase64();
    QTest::newRow("no such day") << join(edited) << 2 << 1;
    edited = lines;
    edited[4] = "record\t7\t日志/../../etc/passwd\t-1\t" + Gbk::Encode(kRecord).toBase64();
    QTest::newRow("a target outside the day files") << join(edited) << 2 << 1;
    edited = lines;
    edited[4] = "record\t7\t日志/2024-12-25.txt\t-3\t" + Gbk::Encode(kRecord).toBase64();
    QTest::newRow("no such offset") << join(edited) << 2 << 1;
    edited = lines;
    edited[4] = "record\t0\t日志/2024-12-25.txt\t-1\t" + Gbk::Encode(kRecord).toBase64();
    QTest::newRow("a sequence number twice") << join(edited) << 2 << 1;
    edited = lines;
    edited[3] = "record\t0\t日志/2024-3-7.txt\t0\t@@@@";
    QTest::newRow("broken base64") << join(edited) << 2 << 1;
    edited = lines;
    edited[5] = "note\tBooks\tAA==";
    QTest::newRow("a note of no module's name") << join(edited) << 2 << 2;
    edited = lines;
    edited.insert(1, QByteArray(StateFile::kMaxEntryBytes * 2, 'x'));
    QTest::newRow("a line longer than any written") << join(edited) << 2 << 2;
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
    QCOMPARE(state.State().Kept.size(), records);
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
        for (const KeptAppend& a : got.Kept) QVERIFY(Sample().Kept.contains(a));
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
    QCOMPARE(state.State().Tables, QList<OpenTableEntry>());
    QCOMPARE(state.State().Kept, QList<KeptAppend>());
    QVERIFY(!loaded.KeptAside.isEmpty());
    QCOMPARE(Aside(dir.path()).size(), 1);
    // The program goes on with a fresh file of its own in the place.
    QVERIFY(state.AddTable(Sample().Tables[0]));
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    if (kind == QStringLiteral("link")) QCOMPARE(Bytes(dir.path() + QStringLiteral("/elsewhere")), StateFile::Format(Sample()));
}

void TestStateFile::rewriteKeepsEveryRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    // A find of the fuzz target: the second record's sequence field is the bytes 0x80 0x80.
    // It was taken as the number 0, the first record's, and the rewrite then lost one.
    QTest::newRow("a sequence field that is no number")
        << QByteArray::fromBase64(
               "CnJlY29yZAkwCTIwMjQtMy03CVBUMDlQVDA5UFQwOVBUMDlQVDA5UFQwOVBUMDk1N3VUNkxTbVBUMDlQVDA5UFQwOVBUMDlQVDA5UFQwOVBU"
               "MDlQUTBLNXBPWUlDRHZ2SkRrdUlrTkN1YWhqQ0FnSUNEbGpKb3pEUXJsdklveE1nMEs1N3k2TXpBTkN1bUhtalV3RFFybHZKb3pNQTBLUFQw"
               "TkNnMEsKcmVjb3JkCYCACTIwMjQtMTItMglQVDA5UFQwOVBUMDlQVDA5UFQwOVBUMDlQVDA5NTd1VDZMU21QVDA5UFQwOVBUMDlQVDA5UFQw"
               "OVBUMDlQVDA5UFEwS0lDRGt1SWtOQ3VhaGpDQWdJQ0RsajdmdnZKb3pEUXJtb1lveE5Ub3hNZzBLNlplMDc3eTZNekFOQ3VhT3BlYThtalV3"
               "RFFybHVwVHBvSm96TUEwS1BUME5DZzBLCjI=")
        << 1;
    QByteArray same = StateFile::Format(Sample());
    same.replace("record\t7\t", "record\t0\t");
    QTest::newRow("two records of one number") << same << 1;
    QTest::newRow("a whole file") << StateFile::Format(Sample()) << 2;
}

void TestStateFile::rewriteKeepsEveryRecord() {
    // What a start reads and writes afresh reads back as the same state: no record lost or
    // doubled by the rewrite.
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QStringList problems;
    const HallState read = StateFile::Parse(bytes, &problems);
    QCOMPARE(read.Kept.size(), records);
    QStringList again;
    QCOMPARE(StateFile::Parse(StateFile::Format(read), &again), read);
    QCOMPARE(again, QStringList());
}

void TestStateFile::damagedFileStaysUntilItsRepairIsWhole() {
    // The damaged file is kept under a second name of the same file, never moved away:
    // at every moment a file at the path holds the table and the record.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    QByteArray damaged = StateFile::Format(Sample());
    damaged.replace("end\t", "junk\nend\t");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    StateFile state(path);
    const StateFile::Loaded loaded = state.Load(kNow);
    QCOMPARE(loaded.Problems.size(), 2);  // the junk line, and the end line no longer matching
    QCOMPARE(loaded.RepairError, QString());
    struct stat aside {};
    QCOMPARE(::stat(QFile::encodeName(loaded.KeptAside).constData(), &aside), 0);
    QCOMPARE(aside.st_ino, before.st_ino);
    QCOMPARE(Bytes(loaded.KeptAside), damaged);
    QCOMPARE(state.State().Tables, Sample().Tables);
    QCOMPARE(state.State().Kept, Sample().Kept);
    QCOMPARE(state.State().CreatedMs, Sample().CreatedMs);
    QCOMPARE(Bytes(path), StateFile::Format(state.State()));
}

void TestStateFile::olderVersionIsCarriedOver() {
    // A hall updates with tables in use and records kept: the older version's file (no
    // creation time, records of UTF-8 text without their day file's length) is read whole,
    // and a record it kept is written once, whether the last run had appended it or not.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    QByteArray old = "QinvarState 1\n"
                     "table\t3\t14:05:12\t1709791512000\t" + kBoot.toLatin1() + "\t5000123\n"
                     "record\t0\t2024-3-7\t" + kRecord.toUtf8().toBase64() + "\n"
                     "record\t1\t2024-3-8\t" + kRecord.toUtf8().toBase64() + "\n";
    old += "end\t4\t" + QCryptographicHash::hash(old, QCryptographicHash::Sha256).toHex() + "\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    // The last run appended the first record before it ended, not the second.
    const QByteArray bytes = Gbk::Encode(kRecord);
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("日志")));
    QFile day(dir.path() + QStringLiteral("/日志/2024-3-7.txt"));
    QVERIFY(day.open(QIODevice::WriteOnly));
    day.write(bytes + bytes);  // an earlier checkout of the same table and times, and this one
    day.close();

    StateFile state(path);
    const StateFile::Loaded loaded = state.Load(kNow);
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(state.State().Tables.size(), 1);
    QCOMPARE(state.State().Tables[0].OpenTime, QStringLiteral("14:05:12"));
    QCOMPARE(state.UnwrittenCount(), 2);
    QCOMPARE(state.State().Kept[0].Offset, KeptAppend::kSomewhere);
    QString error;
    QVERIFY2(state.WriteKept(&error), qPrintable(error));
    QCOMPARE(Bytes(day.fileName()), bytes + bytes);
    QCOMPARE(Bytes(dir.path() + QStringLiteral("/日志/2024-3-8.txt")), bytes);
    // The first file of the new version has a creation time no later than its tables.
    QVERIFY(state.Save());
    StateFile next(path);
    QCOMPARE(next.Load(kNow).Problems, QStringList());
    QVERIFY(next.State().CreatedMs > 0 && next.State().CreatedMs <= 1709791512000);
    QCOMPARE(next.State().Tables, state.State().Tables);
}

void TestStateFile::openingTimesOutsideWhatCouldBeWritten_data() {
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<QString>("bootId");
    QTest::addColumn<qint64>("bootMs");
    QTest::addColumn<bool>("read");
    const qint64 now = kNow.toMSecsSinceEpoch();
    const QString thisBoot = kBoot;
    const QString other = QStringLiteral("0a0b0c0d-0000-4000-8000-000000000000");
    QTest::newRow("an hour ago, this boot") << now - 3600000 << thisBoot << qint64(1000) << true;
    QTest::newRow("an hour ago, another boot") << now - 3600000 << other << qint64(1000) << true;
    QTest::newRow("before this boot began (resumed)") << now - 3600000 << thisBoot << qint64(-3600000) << true;
    QTest::newRow("the least 64-bit number") << std::numeric_limits<qint64>::min() << other << qint64(0) << false;
    QTest::newRow("the least number, boot clock") << now << thisBoot << std::numeric_limits<qint64>::min() << false;
    QTest::newRow("the greatest number") << std::numeric_limits<qint64>::max() << other << qint64(0) << false;
    QTest::newRow("1970, another boot") << qint64(0) << other << qint64(0) << false;
    QTest::newRow("before the file's creation") << Sample().CreatedMs - 1000 << other << qint64(0) << false;
    QTest::newRow("two days ahead") << now + 2 * 86400000LL << other << qint64(0) << false;
    QTest::newRow("two days ahead on the boot clock") << now << thisBoot << qint64(2 * 86400000LL + 5000) << false;
}

void TestStateFile::openingTimesOutsideWhatCouldBeWritten() {
    QFETCH(qint64, wallMs);
    QFETCH(QString, bootId);
    QFETCH(qint64, bootMs);
    QFETCH(bool, read);
    HallState state = Sample();
    state.Tables[0].WallMs = wallMs;
    state.Tables[0].BootId = bootId;
    state.Tables[0].BootMs = bootMs;
    QStringList problems;
    const StateFile::Times times{kNow.toMSecsSinceEpoch(), kBoot, 5000};
    const HallState got = StateFile::Parse(StateFile::Format(state), &problems, times);
    QCOMPARE(got.Tables.size(), read ? 2 : 1);
    if (read) {
        QCOMPARE(problems, QStringList());
    } else {
        // Named as an unreadable line, with its table; the file is then set aside.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(QStringLiteral("第2行：3号桌")), qPrintable(problems[0]));
    }
}

void TestStateFile::keptAppendIsMadeExactlyOnce_data() {
    QTest::addColumn<QByteArray>("dayFile");     // before the start
    QTest::addColumn<qint64>("offset");          // the kept record's, as the file names it
    QTest::addColumn<QByteArray>("expected");    // after it
    const QByteArray r = Gbk::Encode(kRecord);
    const QByteArray earlier = Gbk::Encode(QString(kRecord).replace(QStringLiteral("50"), QStringLiteral("70")));
    QTest::newRow("not appended yet") << earlier << qint64(earlier.size()) << earlier + r;
    QTest::newRow("appended, the end was not") << earlier + r << qint64(earlier.size()) << earlier + r;
    QTest::newRow("appended, with later records") << earlier + r + earlier << qint64(earlier.size()) << earlier + r + earlier;
    QTest::newRow("appended after a line end it added") << QByteArray("note") + "\r\n" + r << qint64(4) << QByteArray("note\r\n") + r;
    QTest::newRow("cut short by a kill") << earlier + r.left(100) << qint64(earlier.size()) << earlier + r;
    QTest::newRow("its first byte only") << r.left(1) << qint64(0) << r;
    // The same bytes elsewhere are another checkout of the same table and times.
    QTest::newRow("the same bytes before it") << r << qint64(r.size()) << r + r;
    QTest::newRow("never had a place") << r << KeptAppend::kNotYet << r + r;
    // The file was cut back below it by someone: written at its end now.
    QTest::newRow("the file shorter than its place") << earlier << qint64(earlier.size() + 50) << earlier + r;
}

void TestStateFile::keptAppendIsMadeExactlyOnce() {
    QFETCH(QByteArray, dayFile);
    QFETCH(qint64, offset);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    HallState kept;
    kept.CreatedMs = Sample().CreatedMs;
    kept.Kept << Record(4, QStringLiteral("2024-3-7"), offset);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(StateFile::Format(kept));
    f.close();
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("日志")));
    QFile day(dir.path() + QStringLiteral("/日志/2024-3-7.txt"));
    QVERIFY(day.open(QIODevice::WriteOnly));
    day.write(dayFile);
    day.close();

    // Twice, as after a kill at the end of the first start.
    for (int start = 0; start < 2; ++start) {
        StateFile state(path);
        QCOMPARE(state.Load(kNow).Problems, QStringList());
        QString error;
        QVERIFY2(state.WriteKept(&error), qPrintable(error));
        QCOMPARE(Bytes(day.fileName()), expected);
    }
}

void TestStateFile::keptRecordsAtScale() {
    // A long evening with the day folder blocked: 3,300 records are kept (a file of more
    // than 1 MiB). All survive a restart and all reach the day file, each once, in order.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    QFile blocker(dir.path() + QStringLiteral("/日志"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    constexpr int kRecords = 3300;
    auto received = [](int i) { return QStringLiteral("%1（现金，找零已付）").arg(i); };
    {
        StateFile state(path);
        state.Load(kNow);
        // One change keeps them all (as a start does with the records it reads).
        StateFile::Change change;
        for (int i = 0; i < kRecords; ++i) {
            KeptAppend a = Record(0, QStringLiteral("2024-3-7"));
            a.Bytes = Gbk::Encode(QString(kRecord).replace(QStringLiteral("接收金额：50"), QStringLiteral("接收金额：") + received(i)));
            change.Appends << a;
        }
        QVERIFY(state.Keep(change));
        QString error;
        QVERIFY(!state.WriteKept(&error));
        QCOMPARE(state.UnwrittenCount(), kRecords);
    }
    QVERIFY(QFileInfo(path).size() > 1024 * 1024);
    QVERIFY(QFile::remove(blocker.fileName()));

    StateFile state(path);
    const StateFile::Loaded loaded = state.Load(kNow);
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(state.UnwrittenCount(), kRecords);
    QString error;
    QVERIFY2(state.WriteKept(&error), qPrintable(error));
    const QString text = Gbk::Decode(Bytes(dir.path() + QStringLiteral("/日志/2024-3-7.txt")));
    QCOMPARE(text.count(QStringLiteral("=====================结账======================")), kRecords);
    qsizetype at = 0;
    for (int i = 0; i < kRecords; ++i) {
        const qsizetype next = text.indexOf(QStringLiteral("接收金额：") + received(i) + QStringLiteral("\r\n"), at);
        QVERIFY2(next >= at, qPrintable(QStringLiteral("record %1 in its place").arg(i)));
        at = next;
    }
}

void TestStateFile::appendsPastTheMostKeptWaitInMemory() {
    // Past the most the file keeps, an append is not written into it (the file could no
    // longer be read back), stays in memory in order, and is said to be in no file.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/球桌状态.txt");
    QFile blocker(dir.path() + QStringLiteral("/日志"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StateFile state(path);
    state.Load(kNow);
    StateFile::Change big;
    KeptAppend a = Record(0, QStringLiteral("2024-3-7"));
    a.Bytes = Gbk::Encode(QString(kRecord).replace(QStringLiteral("接收金额：50"),
                                                  QStringLiteral("接收金额：") + QString(StateFile::kMaxEntryBytes, u'9')));
    big.Appends << a;
    QVERIFY(!state.Keep(big));
    QVERIFY(!state.OnDisk(big.Appends[0].Seq));
    QVERIFY(!state.LastError().isEmpty());
    StateFile::Change small;
    small.Appends << Record(0, QStringLiteral("2024-3-7"));
    QVERIFY(!state.Keep(small));  // behind the one that waits, in order
    QVERIFY(!state.OnDisk(small.Appends[0].Seq));
    QCOMPARE(state.UnwrittenCount(), 2);
    StateFile next(path);
    QCOMPARE(next.Load(kNow).Problems, QStringList());
    QCOMPARE(next.UnwrittenCount(), 0);

    QVERIFY(QFile::remove(blocker.fileName()));
    QString error;
    QVERIFY2(state.WriteKept(&error), qPrintable(error));
    QCOMPARE(Bytes(dir.path() + QStringLiteral("/日志/2024-3-7.txt")), a.Bytes + Gbk::Encode(kRecord));
}

QTEST_GUILESS_MAIN(TestStateFile)
#include "tst_statefile.moc"
