// The day log's records byte for byte, its file names, and what becomes of a record that
// cannot be written: it stays in the state file, the one place an unwritten record is kept.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "Clock.h"
#include "DayLog.h"
#include "StateFile.h"
#include "TestFolder.h"

namespace {
// The expected text is given as raw hex, so it does not pass through the encoder whose output the
// tests compare it with.
QByteArray Gb(const char* hex) { return QByteArray::fromHex(hex); }

// One full-width character of two bytes, which matters where the tests count record bytes.
const QByteArray kColon = Gb("a3ba");
const QByteArray kCrLf = "\r\n";

// The record of cashier 张三, table 3, opened 14:05:12, settled 16:47:30, 50 received, 30 due,
// spelled out in GBK bytes.
QByteArray WorkedExample() {
    // The title rule is 21 + 4 + 22 = 47 bytes, as long as the closing rule. With their line ends
    // the nine lines take 49 + 16 + 13 + 20 + 20 + 14 + 14 + 49 + 2 = 197 bytes, the size the
    // tests rely on. The ninth line is the empty one that parts records.
    return QByteArray(21, '=') + Gb("bde1d5cb") + QByteArray(22, '=') + kCrLf +  //
           Gb("cad5d2f8d4b1") + "  " + kColon + Gb("d5c5c8fd") + kCrLf +  // 收银员  ：张三
           Gb("d7c0") + "    " + Gb("bac5") + kColon + "3" + kCrLf +      // 桌    号：3
           Gb("bfaad7c0cab1bce4") + kColon + "14:05:12" + kCrLf +         // 开桌时间：
           Gb("bde1d5cbcab1bce4") + kColon + "16:47:30" + kCrLf +         // 结账时间：
           Gb("bdd3cad5bdf0b6ee") + kColon + "50" + kCrLf +               // 接收金额：
           Gb("d3a6b8b6bdf0b6ee") + kColon + "30" + kCrLf +               // 应付金额：
           QByteArray(47, '=') + kCrLf + kCrLf;
}

// A file that cannot be opened reads as empty, so a missing day file fails a content comparison
// but cannot be told from one that exists with nothing in it.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only builds the path; tests that need something at that place create it themselves.
QString DayFile(const TestFolder& folder, const QString& name) {
    return folder.Folder().LogFolder() + QLatin1Char('/') + name;
}

// Latin-1 maps each byte to one character, so GBK text is split on its raw CR LF without being
// decoded.
QStringList Lines(const QByteArray& bytes) {
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
}
}  // namespace

// Each test builds its own folder, clock, state file and log, so the tests do not depend on each
// other's records. The log is declared last and so destroyed first, before the clock and state
// file it was given. A slot ending in _data fills the rows with which Qt Test runs the slot of the
// same name.
class TstDayLog : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void fileNames_data();
    void fileNames();
    void secondRecordAppended();
    void recordValues_data();
    void recordValues();
    void missingLogFolderIsCreated();
    void foldersAndFilesMadeAreOwnerOnly();
    void recordStartsOnItsOwnLine_data();
    void recordStartsOnItsOwnLine();
    void dayFileLockedElsewhere();
    void failedRecordIsKeptAndWrittenFirst_data();
    void failedRecordIsKeptAndWrittenFirst();
    void shortWriteLeavesNoFragment();
    void shutdownLeavesRecordsInTheStateFile();
    void shutdownWithNothingKept();
    void shutdownWhenTheStateFileFailsToo();
};

void TstDayLog::workedExample() {
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    // No settling time is passed: both the 16:47:30 in the record and the date in the file name
    // come from the clock.
    const AppendResult r = log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30");
    QVERIFY(r.Written);
    QVERIFY(r.Error.isEmpty());
    const QByteArray bytes = ReadAll(DayFile(folder, "2024-3-7.txt"));
    QCOMPARE(bytes.size(), 197);
    QCOMPARE(bytes, WorkedExample());
    // RecordText is the record as text, before encoding; the file's bytes were compared above.
    QCOMPARE(r.RecordText, DayLog::BuildRecord("张三", "3", "14:05:12", "16:47:30", "50", "30"));
    QCOMPARE(log.PendingCount(), 0);
}

void TstDayLog::fileNames_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("one-digit month and day") << QDate(2024, 3, 7) << "2024-3-7.txt";
    QTest::newRow("two-digit month and day") << QDate(2024, 12, 25) << "2024-12-25.txt";
    QTest::newRow("mixed") << QDate(2025, 10, 1) << "2025-10-1.txt";
}

void TstDayLog::fileNames() {
    QFETCH(QDate, date);
    QFETCH(QString, name);
    // The name is checked twice: as the static function computes it, and below as the file that an
    // append really makes.
    QCOMPARE(DayLog::FileNameFor(date), name);
    TestFolder folder;
    ManualClock clock(QDateTime(date, QTime(12, 0, 0)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QVERIFY(log.AppendCheckoutRecord("张三", "1", "11:00:00", "6", "6").Written);
    // Listing the whole folder also shows that the append left no second file beside the day file.
    QCOMPARE(QDir(folder.Folder().LogFolder()).entryList(QDir::Files), QStringList{name});
}

void TstDayLog::secondRecordAppended() {
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    // Advance takes milliseconds, so the second record is settled at 16:48:30.
    clock.Advance(60 * 1000);
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    QByteArray second = WorkedExample();
    // The settling time occurs once in the record, so this changes that line alone.
    second.replace("16:47:30", "16:48:30");
    const QByteArray bytes = ReadAll(DayFile(folder, "2024-3-7.txt"));
    // One empty line between the records, one after the last.
    QCOMPARE(bytes, WorkedExample() + second);
    QVERIFY(bytes.endsWith("=\r\n\r\n"));
}

void TstDayLog::recordValues_data() {
    QTest::addColumn<QDateTime>("finish");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("line2");
    QTest::addColumn<QByteArray>("line5");
    QTest::addColumn<QByteArray>("line6");
    const QByteArray cashier = Gb("cad5d2f8d4b1") + "  " + kColon;
    const QByteArray finishLabel = Gb("bde1d5cbcab1bce4") + kColon;
    const QByteArray receivedLabel = Gb("bdd3cad5bdf0b6ee") + kColon;
    // The table was opened at 23:50:00 and settled at 00:20:10 on the 8th: the record goes by the
    // day of settling, not of opening.
    QTest::newRow("after midnight, next day's file")
        << QDateTime(QDate(2024, 3, 8), QTime(0, 20, 10)) << "张三"
        << "20"
        << "2024-3-8.txt" << cashier + Gb("d5c5c8fd") << finishLabel + "00:20:10"
        << receivedLabel + "20";
    // An empty amount leaves the label and colon with nothing behind them; the line itself stays,
    // so the lines below keep their places.
    QTest::newRow("evening, administrator, empty amount")
        << QDateTime(QDate(2024, 12, 25), QTime(21, 5, 3)) << "管理员"
        << ""
        << "2024-12-25.txt" << cashier + Gb("b9dcc0edd4b1") << finishLabel + "21:05:03"
        << receivedLabel;
}

void TstDayLog::recordValues() {
    QFETCH(QDateTime, finish);
    QFETCH(QString, operatorName);
    QFETCH(QString, received);
    QFETCH(QString, file);
    QFETCH(QByteArray, line2);
    QFETCH(QByteArray, line5);
    QFETCH(QByteArray, line6);
    TestFolder folder;
    ManualClock clock(finish);
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QVERIFY(log.AppendCheckoutRecord(operatorName, "10", "23:50:00", received, "12").Written);
    // Splitting at the line feed leaves the carriage return on each piece, hence the "\r" in the
    // comparisons below. The tenth piece is the empty rest after the last line feed.
    const QList<QByteArray> lines = ReadAll(DayFile(folder, file)).split('\n');
    QCOMPARE(lines.size(), 10);  // nine lines, each ended
    QCOMPARE(lines[1], line2 + "\r");
    QCOMPARE(lines[2], Gb("d7c0") + "    " + Gb("bac5") + kColon + "10\r");
    QCOMPARE(lines[3], Gb("bfaad7c0cab1bce4") + kColon + "23:50:00\r");
    QCOMPARE(lines[4], line5 + "\r");
    QCOMPARE(lines[5], line6 + "\r");
}

void TstDayLog::missingLogFolderIsCreated() {
    TestFolder folder(true, false);
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    // Makes sure the folder is really absent; otherwise the append would prove nothing about
    // creating it.
    QVERIFY(!QFileInfo::exists(folder.Folder().LogFolder()));
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    QCOMPARE(ReadAll(DayFile(folder, "2024-3-7.txt")), WorkedExample());
}

void TstDayLog::foldersAndFilesMadeAreOwnerOnly() {
    // The takings are the owner's only: what the day log creates is 0700 / 0600 whatever
    // the umask lets through; what exists keeps its mode.
    TestFolder folder(true, false);
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    // With an empty mask the modes the program asks for reach the disk unchanged, so a file asked
    // for as 0666 would show up here. The mask belongs to the whole process and is put back after
    // the second append.
    const mode_t oldMask = ::umask(0);
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    auto mode = [](const QString& path) {
        // Zeroed first, so a path that cannot be read gives mode 0, which matches none of the
        // expected modes.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // Drops the file type bits, leaving the permissions alone.
        return info.st_mode & 0777;
    };
    QCOMPARE(mode(folder.Folder().LogFolder()), mode_t(0700));
    QCOMPARE(mode(DayFile(folder, "2024-3-7.txt")), mode_t(0600));
    // Widens the existing file, so the next append would show if it set the mode again.
    QCOMPARE(::chmod(QFile::encodeName(DayFile(folder, "2024-3-7.txt")).constData(), 0644), 0);
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    ::umask(oldMask);
    QCOMPARE(mode(DayFile(folder, "2024-3-7.txt")), mode_t(0644));
}

void TstDayLog::recordStartsOnItsOwnLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray r = WorkedExample();
    // Whatever the file ends with stays, and the record starts on a new line below it
    // (only a record's own remains, at the place its kept copy names, are ever replaced).
    QTest::newRow("a note without a line end") << r + "note" << r + "note\r\n" + r;
    QTest::newRow("a note with its line end") << r + "note\r\n" << r + "note\r\n" + r;
    // 100 bytes are the first four lines, 98 bytes, and one two-byte character of the fifth.
    QTest::newRow("the first bytes of a record") << r + r.left(100) << r + r.left(100) + "\r\n" + r;
    // 50 bytes are the 49 of the title line and one of the next, so the file ends in half of a
    // two-byte character. The bytes are kept as they are and the line end goes in behind them.
    QTest::newRow("the record's start inside a line") << r + "xx" + r.left(50) << r + "xx" + r.left(50) + "\r\n" + r;
    QByteArray other = r;
    // The colon in the pattern ties the change to an amount, here the one received.
    other.replace(kColon + "50", kColon + "70");
    // Three bytes less take the empty line and the line feed of the closing rule. The file then
    // ends in a lone carriage return, which does not count as a line end: a full CR LF is still
    // added.
    QTest::newRow("another record cut short") << other.left(other.size() - 3) << other.left(other.size() - 3) + "\r\n" + r;
}

void TstDayLog::recordStartsOnItsOwnLine() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QFile f(DayFile(folder, "2024-3-7.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    QCOMPARE(ReadAll(DayFile(folder, "2024-3-7.txt")), after);
}

void TstDayLog::dayFileLockedElsewhere() {
    // Another copy of the program in the middle of its append holds the file: this one
    // does not write into it meanwhile, so a cut after a failed write can only ever take
    // the failed write's own bytes.
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    const QString path = DayFile(folder, "2024-3-7.txt");
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(other >= 0);
    // An flock lock belongs to the open file, not to the process, so this second descriptor shuts
    // out the log's own just as another process would. Closing it releases the lock.
    QCOMPARE(::flock(other, LOCK_EX), 0);
    const AppendResult r = log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30");
    QVERIFY(!r.Written);
    QVERIFY2(r.Error.contains(QStringLiteral("占用")), qPrintable(r.Error));
    QCOMPARE(ReadAll(path), QByteArray());
    ::close(other);
    // The refused record was kept, so the retry writes it without a new checkout.
    QVERIFY(log.RetryPending());
    QCOMPARE(ReadAll(path), WorkedExample());
}

void TstDayLog::failedRecordIsKeptAndWrittenFirst_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("log folder is a file") << "folder-is-file";
    QTest::newRow("day file is a folder") << "file-is-folder";
    QTest::newRow("disk full") << "disk-full";
}

void TstDayLog::failedRecordIsKeptAndWrittenFirst() {
    QFETCH(QString, fault);
    // For the first fault the log folder is not made, leaving its name free for a plain file.
    TestFolder folder(true, fault != "folder-is-file");
    const QString logFolder = folder.Folder().LogFolder();
    const QString dayFile = DayFile(folder, "2024-3-7.txt");
    if (fault == "folder-is-file") {
        QFile f(logFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (fault == "file-is-folder") {
        QVERIFY(QDir().mkpath(dayFile));
    } else {
        if (!QFileInfo::exists("/dev/full")) QSKIP("no /dev/full here");
        // Writes to /dev/full fail with "no space left", so the fault comes at the write and not
        // at the folder. Removing the day file later removes only the link.
        QVERIFY(QFile::link("/dev/full", dayFile));
    }
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);

    const AppendResult first = log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30");
    QVERIFY(!first.Written);
    QVERIFY(first.Error.contains("日志"));
    QCOMPARE(first.RecordText,
             DayLog::BuildRecord("张三", "3", "14:05:12", "16:47:30", "50", "30"));
    QCOMPARE(log.PendingCount(), 1);

    // One second between checkouts gives the records the times :30, :31 and :32, by which their
    // order in the file is read at the end.
    clock.Advance(1000);
    const AppendResult second = log.AppendCheckoutRecord("李四", "4", "15:00:00", "", "6");
    QVERIFY(!second.Written);
    QCOMPARE(log.PendingCount(), 2);
    // A retry while the fault lasts reports failure and must not lose either record.
    QVERIFY(!log.RetryPending());

    // The fault is mended; the next record goes in behind the two kept ones, in order.
    if (fault == "folder-is-file")
        QVERIFY(QFile::remove(logFolder));
    else if (fault == "file-is-folder")
        QVERIFY(QDir(dayFile).removeRecursively());
    else
        QVERIFY(QFile::remove(dayFile));
    clock.Advance(1000);
    const AppendResult third = log.AppendCheckoutRecord("张三", "5", "16:00:00", "10", "3");
    QVERIFY(third.Written);
    QVERIFY(third.Error.isEmpty());
    QCOMPARE(log.PendingCount(), 0);
    const QByteArray bytes = ReadAll(dayFile);
    // Three whole records and nothing else: the worked one, then 3 bytes and 1 byte shorter.
    QCOMPARE(bytes.size(), 197 + 194 + 196);
    // A line of 47 equal signs alone is a record's closing rule, as the title rule has text in its
    // middle; three of them mean three finished records.
    QCOMPARE(Lines(bytes).count(QStringLiteral("===============================================")),
             3);
    QCOMPARE(bytes.left(197), WorkedExample());
    QVERIFY(bytes.indexOf(":47:30") < bytes.indexOf(":47:31"));
    QVERIFY(bytes.indexOf(":47:31") < bytes.indexOf(":47:32"));
}

void TstDayLog::shortWriteLeavesNoFragment() {
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QVERIFY(log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);

    // A file-size limit makes the kernel take only part of the next record, as a disk
    // that fills up in the middle of a write does.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error the log
    // can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit
    // again.
    rlimit tight = saved;
    // The file already holds 197 bytes, so 103 of the next record's 197 still fit.
    tight.rlim_cur = 300;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const AppendResult r = log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30");
    // The limit covers every file the process writes. It is lifted before the checks, because a
    // failed check leaves the function at once.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    QVERIFY(!r.Written);
    // A record cut short by the limit is reported as the limit it met, not a full disk.
    QVERIFY2(r.Error.contains(QStringLiteral("文件大小超出系统限制")), qPrintable(r.Error));
    // The 103 bytes that did get in are cut off again, back to the end of the first record.
    QCOMPARE(ReadAll(DayFile(folder, "2024-3-7.txt")), WorkedExample());
    QCOMPARE(log.PendingCount(), 1);
    QVERIFY(log.RetryPending());
    QCOMPARE(ReadAll(DayFile(folder, "2024-3-7.txt")), WorkedExample() + WorkedExample());
}

void TstDayLog::shutdownLeavesRecordsInTheStateFile() {
    TestFolder folder;
    // A folder in the day file's place makes both appends fail.
    QVERIFY(QDir().mkpath(DayFile(folder, "2024-3-7.txt")));
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QVERIFY(!log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);
    QVERIFY(!log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30").Written);

    // Shutdown returns how many records are in no file at all. Both are in the state file, so it
    // is 0 although two are still pending.
    QCOMPARE(log.Shutdown(), 0);
    QCOMPARE(log.PendingCount(), 2);
    QCOMPARE(log.RecordsInNoFile(), QStringList());
    // Each under the day file it belongs to, whole, for the next start.
    StateFile next(folder.Folder().StateFilePath());
    // A second StateFile object reads what is on disk, as the next start would, not what the first
    // holds in memory.
    QCOMPARE(next.Load(clock.Now()).Problems, QStringList());
    QCOMPARE(next.UnwrittenCount(), 2);
    // The two checkouts are identical down to the second, yet both are kept: equal records are not
    // merged.
    for (const KeptAppend& kept : next.Unwritten()) {
        QCOMPARE(kept.Target, QStringLiteral("日志/2024-3-7.txt"));
        QCOMPARE(kept.Bytes, WorkedExample());
    }
    QVERIFY(!QFileInfo::exists(folder.Path() + "/fallback.txt"));
}

void TstDayLog::shutdownWithNothingKept() {
    TestFolder folder;
    ManualClock clock;
    StateFile state(folder.Folder().StateFilePath());
    DayLog log(folder.Folder(), clock, state);
    QCOMPARE(log.Shutdown(), 0);
    // With nothing to keep, shutting down does not even create the state file.
    QVERIFY(!QFileInfo::exists(state.Path()));
}

void TstDayLog::shutdownWhenTheStateFileFailsToo() {
    TestFolder folder;
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30)));
    StateFile state(folder.Folder().StateFilePath());
    QVERIFY(QDir().mkpath(state.Path()));  // a folder where the state file goes
    QVERIFY(QDir().mkpath(DayFile(folder, "2024-3-7.txt")));
    DayLog log(folder.Folder(), clock, state);
    const AppendResult first = log.AppendCheckoutRecord("张三", "3", "14:05:12", "50", "30");
    QVERIFY(!first.Written);
    // Written and Kept are separate answers: here the record reached neither the day file nor the
    // state file, and KeepError names the second failure.
    QVERIFY(!first.Kept);
    QVERIFY(first.KeepError.contains(QStringLiteral("球桌状态文件")));
    log.AppendCheckoutRecord("张三", "4", "14:05:12", "50", "30");
    // Now neither record is in a file, so both are counted.
    QCOMPARE(log.Shutdown(), 2);
    QCOMPARE(log.PendingCount(), 2);
    QCOMPARE(log.RecordsInNoFile().size(), 2);
    // Each such text is headed by the name of its day file, so it can still be told where the
    // record belongs.
    QVERIFY(log.RecordsInNoFile()[1].startsWith(QStringLiteral("2024-3-7.txt\r\n")));
}

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TstDayLog)
#include "tst_daylog.moc"
