// Kills a program that appends checkout records at random moments, a thousand times:
// every record it reported written is in the day file whole, in order, and the file
// holds nothing but whole records.

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "KillRounds.h"
#include "TestFolder.h"
#include "TestSeed.h"

class TestCrashDayLog : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLosesNoReportedRecord();
    void twoProgramsAppendingAtOnce();
};

void TestCrashDayLog::killedWriterLosesNoReportedRecord() {
    const int kKills = TestSeed::Rounds(1000);
    QRandomGenerator random(TestSeed::Seed(4111));

    TestFolder hall;
    const ManualClock clock;  // the child's clock: same day, same finish time
    const QString dayFile =
        hall.Folder().LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(clock.Now().date());
    QList<QByteArray> records;
    // By value: a reference into the list would not survive a later append.
    auto record = [&](int round) -> QByteArray {
        using namespace KillRounds;
        while (records.size() <= round) {
            const int r = static_cast<int>(records.size());
            records << Gbk::Encode(DayLog::BuildRecord(kOperator, TableNumber(r), kOpenTime,
                                                       clock.Now().time().toString(QStringLiteral("hh:mm:ss")),
                                                       Received(r), kDue));
        }
        return records[round];
    };

    int reported = 0;
    int unreportedButWritten = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QFile::remove(dayFile);
        ChildProcess child(QStringLiteral(QINVAR_DAYLOG_WRITER), {hall.Path()});
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready"), "the writer started");
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(4000)));
        const int last = ChildProcess::LastRound(child.Kill());

        QFile f(dayFile);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // Whole records 0, 1, 2, ... in order, up to the end of the file.
        qsizetype at = 0;
        int whole = 0;
        while (at < bytes.size() && bytes.mid(at, record(whole).size()) == record(whole)) {
            at += record(whole).size();
            ++whole;
        }
        QVERIFY2(at == bytes.size(),
                 qPrintable(QStringLiteral("kill %1: %2 bytes after %3 whole records are not a whole record")
                                .arg(kill).arg(bytes.size() - at).arg(whole)));
        QVERIFY2(whole >= last + 1,
                 qPrintable(QStringLiteral("kill %1: %2 records reported written, %3 in the file")
                                .arg(kill).arg(last + 1).arg(whole)));
        QVERIFY2(whole <= last + 2, "at most the one record in progress goes beyond the reports");
        reported += last + 1;
        unreportedButWritten += whole - (last + 1);
    }
    QVERIFY(!QFile::exists(hall.Path() + QStringLiteral("/fallback.txt")));
    qInfo("%d kills, %d records reported and found whole, %d more written just before a kill",
          kKills, reported, unreportedButWritten);
}

void TestCrashDayLog::twoProgramsAppendingAtOnce() {
    // Two programs append to the same day file (each with its state file): their records
    // may interleave, but each stays whole, and every record either reported is there.
    TestFolder hall;
    const ManualClock clock;
    const QString dayFile =
        hall.Folder().LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(clock.Now().date());
    ChildProcess first(QStringLiteral(QINVAR_DAYLOG_WRITER), {hall.Path(), QStringLiteral("张三"), QStringLiteral("a.txt")});
    ChildProcess second(QStringLiteral(QINVAR_DAYLOG_WRITER), {hall.Path(), QStringLiteral("李四"), QStringLiteral("b.txt")});
    QVERIFY(first.WaitForLine("ready") && second.WaitForLine("ready"));
    // Both well under way, however busy the machine: a count of records, not a time.
    QVERIFY(first.WaitForLine("ok 50") && second.WaitForLine("ok 50"));
    const int reported = ChildProcess::LastRound(first.Kill()) + 1 + ChildProcess::LastRound(second.Kill()) + 1;

    QFile f(dayFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray head = Gbk::Encode(QStringLiteral("=====================结账======================"));
    int records = 0;
    for (qsizetype at = 0; at < bytes.size(); ++records) {
        const qsizetype next = bytes.indexOf(head, at + 1);
        const QByteArray one = bytes.mid(at, next < 0 ? -1 : next - at);
        const QString text = Gbk::Decode(one);
        const int round = text.section(QStringLiteral("接收金额："), 1).section(QStringLiteral("\r\n"), 0, 0).toInt();
        const QString name = text.section(QStringLiteral("收银员  ："), 1).section(QStringLiteral("\r\n"), 0, 0);
        using namespace KillRounds;
        const QByteArray want = Gbk::Encode(DayLog::BuildRecord(name, TableNumber(round), kOpenTime,
                                                                 clock.Now().time().toString(QStringLiteral("hh:mm:ss")),
                                                                 Received(round), kDue));
        QVERIFY2(one == want, qPrintable(QStringLiteral("record %1 is not whole").arg(records + 1)));
        at = next < 0 ? bytes.size() : next;
    }
    QVERIFY(records >= reported && records <= reported + 2);
    QVERIFY(reported > 0);
}

QTEST_GUILESS_MAIN(TestCrashDayLog)
#include "tst_crashdaylog.moc"
