// The day log when the disk and the files misbehave: the 日志 folder missing and
// uncreatable or read-only (for root too), the day's file a folder, an immutable file or
// a full device, the disk full (with and without room left in its last block), a file
// size limit. No record is lost and none is half written: a record that cannot be written
// is kept in the state file, reported with its text, and written in order once the fault
// is gone; at the end what is still kept stays in the state file for the next start.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <functional>
#include <memory>
#include <QFile>
#include <QtTest>

#include "ChildProcess.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "FileSizeLimit.h"
#include "ImmutableFlag.h"
#include "SmallDisk.h"
#include "StateFile.h"
#include "TestFolder.h"

#ifdef HAVE_QINVAR_CHECKOUT_UI
#include "CheckoutDialog.h"
#include "TestHall.h"
#endif

namespace {

enum class Fault {
    LogFolderIsAFile,
    LogFolderMissingUnderImmutableFolder,
    LogFolderImmutable,
    LogFolderReadOnlyMedium,
    DayFileIsAFolder,
    DayFileImmutable,
    DayFileIsAFullDevice,
    DiskFull,
    DiskFullButRoomInLastBlock,
    FileSizeLimit,
};

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Hall {
    TestFolder dir;
    ManualClock clock{QDateTime(QDate(2024, 3, 7), QTime(16, 47, 30))};
    StateFile state{dir.Folder().StateFilePath()};
    DayLog log{dir.Folder(), clock, state};

    QString LogFolder() const { return dir.Folder().LogFolder(); }
    QString DayFile() const { return LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(clock.Now().date()); }
    AppendResult Append(const QString& received) {
        return log.AppendCheckoutRecord(QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("14:05:12"),
                                        received, QStringLiteral("30"));
    }
    QByteArray Record(const QString& received) const {
        return Gbk::Encode(DayLog::BuildRecord(QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("14:05:12"),
                                               clock.Now().time().toString(QStringLiteral("hh:mm:ss")), received,
                                               QStringLiteral("30")));
    }
};

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TestDayLogFaults : public QObject {
    Q_OBJECT
private slots:
    void recordKeptUntilTheFaultIsGone_data();
    void recordKeptUntilTheFaultIsGone();
    void dayFileIsANamedPipe();
    void keptRecordGoesToItsOwnDay();
    void shutdownLeavesKeptRecordsInTheStateFile();
    void appendOnlyDayFileKeepsTheFragment();
    void shutdownCountsRecordsWrittenNowhere();
    void checkoutReportsKeptRecord();
    void valuesCannotAddLines_data();
    void valuesCannotAddLines();
};

void TestDayLogFaults::recordKeptUntilTheFaultIsGone_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("日志 is a file") << Fault::LogFolderIsAFile;
    QTest::newRow("日志 missing, program folder immutable") << Fault::LogFolderMissingUnderImmutableFolder;
    QTest::newRow("日志 immutable") << Fault::LogFolderImmutable;
    QTest::newRow("日志 on a read-only medium") << Fault::LogFolderReadOnlyMedium;
    QTest::newRow("day file is a folder") << Fault::DayFileIsAFolder;
    QTest::newRow("day file immutable") << Fault::DayFileImmutable;
    QTest::newRow("day file is /dev/full") << Fault::DayFileIsAFullDevice;
    QTest::newRow("disk full") << Fault::DiskFull;
    QTest::newRow("disk full, room in the last block") << Fault::DiskFullButRoomInLastBlock;
    QTest::newRow("file size limit") << Fault::FileSizeLimit;
}

void TestDayLogFaults::recordKeptUntilTheFaultIsGone() {
    QFETCH(Fault, fault);
    Hall hall;
    ImmutableFlag immutable;
    SmallDisk disk;
    FileSizeLimit limit;
    const QString filler = hall.LogFolder() + QStringLiteral("/filler");
    QByteArray before;  // what the day file holds before the fault: it must stay so

    // An earlier record of the day, where the fault leaves the day file in place.
    auto earlier = [&] {
        QVERIFY(hall.Append(QStringLiteral("earlier")).Written);
        before = Bytes(hall.DayFile());
        QCOMPARE(before, hall.Record(QStringLiteral("earlier")));
    };

    switch (fault) {
    case Fault::LogFolderIsAFile: {
        QVERIFY(QDir(hall.LogFolder()).removeRecursively());
        QFile f(hall.LogFolder());
        QVERIFY(f.open(QIODevice::WriteOnly));
        break;
    }
    case Fault::LogFolderMissingUnderImmutableFolder:
        QVERIFY(QDir(hall.LogFolder()).removeRecursively());
        if (!immutable.Set(hall.dir.Path())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
        break;
    case Fault::LogFolderImmutable:
        if (!immutable.Set(hall.LogFolder())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
        break;
    case Fault::LogFolderReadOnlyMedium:
        earlier();
        if (!disk.BindReadOnly(hall.LogFolder())) QSKIP("mounting is not permitted here");
        break;
    case Fault::DayFileIsAFolder:
        QVERIFY(QDir().mkpath(hall.DayFile()));
        break;
    case Fault::DayFileImmutable:
        earlier();
        if (!immutable.Set(hall.DayFile())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
        break;
    case Fault::DayFileIsAFullDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), hall.DayFile()));
        break;
    case Fault::DiskFull:
    case Fault::DiskFullButRoomInLastBlock: {
        // DiskFull: the day file ends on a block boundary, so any record needs a new block.
        // Room in the last block: the record's first bytes fit there and the rest does
        // not; the write stops part way, and that part must not stay in the file.
        if (!disk.MountTmpfs(hall.LogFolder(), 32)) QSKIP("mounting is not permitted here");
        earlier();
        const int room = fault == Fault::DiskFull ? 0 : 50;
        QFile f(hall.DayFile());
        QVERIFY(f.open(QIODevice::Append));
        // Blanks on a line of their own: the next record starts on a new line as it is.
        f.write(QByteArray(4096 - before.size() - room - 2, ' ') + "\r\n");
        f.close();
        before = Bytes(hall.DayFile());
        QVERIFY(SmallDisk::Fill(filler) > 0);
        break;
    }
    case Fault::FileSizeLimit:
        earlier();
        limit.Set(static_cast<rlim_t>(before.size() + 60));
        break;
    }

    // Two checkouts while the fault lasts: each is refused, reported with its text and
    // kept; the day file (if any) is as it was.
    for (const QString& received : {QStringLiteral("first"), QStringLiteral("second")}) {
        const AppendResult r = hall.Append(received);
        QVERIFY(!r.Written);
        QVERIFY2(!r.Error.isEmpty(), "the operator is told why");
        QCOMPARE(r.RecordText, Gbk::Decode(hall.Record(received)));
        if (QFileInfo(hall.DayFile()).isFile() && !QFileInfo(hall.DayFile()).isSymLink())
            QCOMPARE(Bytes(hall.DayFile()), before);
    }
    QCOMPARE(hall.log.PendingCount(), 2);
    QVERIFY(!hall.log.RetryPending());
    QCOMPARE(hall.log.PendingCount(), 2);

    // The fault is mended: the next checkout writes the kept records first, in order.
    limit.Clear();
    immutable.Clear();
    if (fault == Fault::LogFolderReadOnlyMedium) disk.Unmount();
    QFile::remove(filler);
    const QFileInfo day(hall.DayFile());
    if (day.isSymLink()) QVERIFY(QFile::remove(hall.DayFile()));
    if (day.isDir()) QVERIFY(QDir(hall.DayFile()).removeRecursively());
    if (QFileInfo(hall.LogFolder()).isFile()) QVERIFY(QFile::remove(hall.LogFolder()));
    const AppendResult r = hall.Append(QStringLiteral("third"));
    QVERIFY2(r.Written, qPrintable(r.Error));
    QCOMPARE(hall.log.PendingCount(), 0);
    QCOMPARE(Bytes(hall.DayFile()), before + hall.Record(QStringLiteral("first")) +
                                        hall.Record(QStringLiteral("second")) + hall.Record(QStringLiteral("third")));
}

void TestDayLogFaults::dayFileIsANamedPipe() {
    // Nobody reads the pipe, so an open for writing would wait for ever and the checkout
    // with it. In a child, so that a hang shows as a missing answer.
    Hall hall;
    QCOMPARE(::mkfifo(QFile::encodeName(hall.DayFile()).constData(), 0600), 0);
    ChildProcess writer(QStringLiteral(QINVAR_DAYLOG_WRITER), {hall.dir.Path()});
    QVERIFY(writer.WaitForLine("ready", 3000));
    QVERIFY2(writer.WaitForLine("failed 0", 3000), "the checkout comes back, its record kept");
}

void TestDayLogFaults::keptRecordGoesToItsOwnDay() {
    Hall hall;
    hall.clock.SetWallClock(QDateTime(QDate(2024, 3, 7), QTime(23, 59, 0)));
    const QString day1 = hall.DayFile();
    QVERIFY(QDir().mkpath(day1));
    const QByteArray late = hall.Record(QStringLiteral("late"));
    QVERIFY(!hall.Append(QStringLiteral("late")).Written);
    QVERIFY(QDir(day1).removeRecursively());

    hall.clock.Advance(2 * 60 * 1000);
    QVERIFY(hall.Append(QStringLiteral("early")).Written);
    QCOMPARE(Bytes(day1), late);
    QCOMPARE(Bytes(hall.DayFile()), hall.Record(QStringLiteral("early")));
    QVERIFY(hall.DayFile().endsWith(QStringLiteral("/2024-3-8.txt")));
}

void TestDayLogFaults::appendOnlyDayFileKeepsTheFragment() {
    // An append-only day file (chattr +a) refuses the cut after a write cut short by a
    // file-size limit: the message says what was left, and the retried record starts on a
    // line of its own below the fragment.
    Hall hall;
    QVERIFY(hall.Append(QStringLiteral("first")).Written);
    const QByteArray before = Bytes(hall.DayFile());
    const QByteArray native = QFile::encodeName(hall.DayFile());
    auto appendOnly = [&](bool on) {
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    };
    if (!appendOnly(true)) QSKIP("the append-only flag cannot be set here");
    // Cleared however the test ends, or the throw-away folder could not be removed.
    const std::unique_ptr<void, std::function<void(void*)>> cleared(&hall, [&](void*) { appendOnly(false); });
    FileSizeLimit limit(static_cast<rlim_t>(before.size() + 60));
    const AppendResult r = hall.Append(QStringLiteral("second"));
    limit.Clear();
    QVERIFY(!r.Written);
    QVERIFY2(r.Error.contains(QStringLiteral("文件只允许追加")), qPrintable(r.Error));
    QCOMPARE(Bytes(hall.DayFile()), before + hall.Record(QStringLiteral("second")).left(60));
    QVERIFY(hall.log.RetryPending());
    QCOMPARE(Bytes(hall.DayFile()), before + hall.Record(QStringLiteral("second")).left(60) + "\r\n" +
                                        hall.Record(QStringLiteral("second")));
}

void TestDayLogFaults::shutdownLeavesKeptRecordsInTheStateFile() {
    Hall hall;
    QVERIFY(QDir().mkpath(hall.DayFile()));
    const QByteArray one = hall.Record(QStringLiteral("1"));
    const QByteArray two = hall.Record(QStringLiteral("2"));
    QVERIFY(!hall.Append(QStringLiteral("1")).Written);
    QVERIFY(!hall.Append(QStringLiteral("2")).Written);
    QCOMPARE(hall.log.Shutdown(), 0);
    // The next start finds both, in order, and nothing else was written anywhere.
    StateFile next(hall.state.Path());
    QCOMPARE(next.Load(hall.clock.Now()).Problems, QStringList());
    QCOMPARE(next.UnwrittenCount(), 2);
    QCOMPARE(next.Unwritten()[0].Bytes, one);
    QCOMPARE(next.Unwritten()[1].Bytes, two);
    QCOMPARE(QFile(hall.state.Path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QCOMPARE(QDir(hall.dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("球桌状态.txt")});
}

void TestDayLogFaults::shutdownCountsRecordsWrittenNowhere() {
    TestFolder dir;
    ManualClock clock;
    QFile blocker(dir.Path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Neither the day file nor the state file can be written: both lie under a file.
    const ProgramFolder under(blocker.fileName());
    StateFile state(under.StateFilePath());
    DayLog log(under, clock, state);
    const AppendResult r = log.AppendCheckoutRecord(QStringLiteral("管理员"), QStringLiteral("10"),
                                                    QStringLiteral("23:50:00"), QString(), QStringLiteral("0"));
    QVERIFY(!r.Written);
    QCOMPARE(log.Shutdown(), 1);
    QCOMPARE(log.PendingCount(), 1);
}

void TestDayLogFaults::checkoutReportsKeptRecord() {
#ifndef HAVE_QINVAR_CHECKOUT_UI
    QSKIP("the checkout dialog is not built");
#else
    TestHall hall;
    hall.Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\nDanJia5=8\r\n");
    hall.Board.LoadPrices(hall.Settings);
    hall.Login.LogInCashier(QStringLiteral("张三"));
    const QString dayFile = hall.Dir.Folder().LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(hall.Clock.Now().date());

    QVERIFY(QDir().mkpath(dayFile));  // the day file cannot be written
    hall.Board.OpenTable(3);
    hall.PassMinutes(2 * 60 + 42);
    auto* dialog = new CheckoutDialog(hall.Shared);
    dialog->OpenCheckout(3);
    TestHall::Type(dialog, QStringLiteral("Text1"), QStringLiteral("50"));
    TestHall::Click(dialog, QStringLiteral("Command1"));
    delete dialog;

    QVERIFY(!hall.Board.Table(3).IsInUse());
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    const QString message = hall.Prompts.Messages().first();
    QVERIFY2(message.contains(QStringLiteral("接收金额：50")) && message.contains(QStringLiteral("应付金额：30")),
             "the operator sees the record that was not written");
    QVERIFY(message.contains(QStringLiteral("程序已把它保存在球桌状态文件中")));
    QCOMPARE(hall.Log.PendingCount(), 1);

    // Mended: the next checkout writes the kept record first.
    QVERIFY(QDir(dayFile).removeRecursively());
    hall.Board.OpenTable(5);
    hall.PassMinutes(10);
    dialog = new CheckoutDialog(hall.Shared);
    dialog->OpenCheckout(5);
    TestHall::Click(dialog, QStringLiteral("Command1"));
    delete dialog;
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    const QString text = Gbk::Decode(Bytes(dayFile));
    QCOMPARE(text.count(QStringLiteral("=====================结账======================")), 2);
    QVERIFY(text.indexOf(QStringLiteral("桌    号：3")) < text.indexOf(QStringLiteral("桌    号：5")));
#endif
}

void TestDayLogFaults::valuesCannotAddLines_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    // The amount received is free text: a paste into it can carry line breaks, and with
    // them a whole forged record into the hall's only record of its takings.
    const QString forged = QStringLiteral("50\r\n===============================================\r\n\r\n"
                                          "=====================结账======================\r\n收银员  ：张三");
    QTest::newRow("amount received, a forged record") << 3 << forged;
    QTest::newRow("amount received, LF") << 3 << QStringLiteral("5\n0");
    QTest::newRow("amount received, CR") << 3 << QStringLiteral("5\r0");
    QTest::newRow("operator, CR LF") << 0 << QStringLiteral("张\r\n三");
    QTest::newRow("opening time, LF") << 2 << QStringLiteral("14:05\n:12");
}

void TestDayLogFaults::valuesCannotAddLines() {
    QFETCH(int, field);
    QFETCH(QString, value);
    Hall hall;
    QStringList values{QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("14:05:12"), QStringLiteral("50"),
                       QStringLiteral("30")};
    values[field] = value;
    QVERIFY(hall.log.AppendCheckoutRecord(values[0], values[1], values[2], values[3], values[4]).Written);
    QVERIFY(hall.Append(QStringLiteral("60")).Written);

    // Two records of nine lines each, every line where its label says, no stray line end.
    const QString text = Gbk::Decode(Bytes(hall.DayFile()));
    QString withoutCrLf = text;
    withoutCrLf.remove(QStringLiteral("\r\n"));
    QVERIFY2(!withoutCrLf.contains(u'\r') && !withoutCrLf.contains(u'\n'), "no line end but CR LF");
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 18);
    const QStringList labels{QStringLiteral("=====================结账======================"), QStringLiteral("收银员  ："),
                             QStringLiteral("桌    号："), QStringLiteral("开桌时间："), QStringLiteral("结账时间："),
                             QStringLiteral("接收金额："), QStringLiteral("应付金额："),
                             QStringLiteral("===============================================")};
    for (int i = 0; i < lines.size(); ++i) {
        if (i % 9 == 8)
            QVERIFY(lines[i].isEmpty());
        else
            QVERIFY2(lines[i].startsWith(labels[i % 9]), qPrintable(QStringLiteral("line %1").arg(i + 1)));
    }
}

QTEST_MAIN(TestDayLogFaults)
#include "tst_daylogfaults.moc"
