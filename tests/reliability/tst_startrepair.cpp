// A start that finds a damaged state file (a line it cannot read) keeps the damaged file
// under a second name and replaces it only by a complete, flushed new one. Killed between
// any two of the repair's system calls (strace injects the kill at the n-th call of each
// kind, for every n the repair reaches), the next start still has the table in use and
// the kept record, the record written once. On a disk that takes no more bytes the repair
// fails, says so, and the damaged file stays in place with everything it held.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "Clock.h"
#include "FileSizeLimit.h"
#include "Gbk.h"
#include "ScriptedPrompter.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "DayLog.h"
#include "TestFolder.h"
#include "Waker.h"

namespace {

// Built when first used: the day log's own texts are set up by then.
QString Record() {
    return DayLog::BuildRecord(QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("09:00:00"),
                               QStringLiteral("09:30:00"), QStringLiteral("50"), QStringLiteral("30"));
}
const QDateTime kNow(QDate(2024, 3, 7), QTime(14, 5, 12));  // the children's manual clock

// Table 5 in use, a record kept for the day file, and a line no version writes.
QByteArray Damaged() {
    HallState s;
    s.CreatedMs = kNow.addDays(-1).toMSecsSinceEpoch();
    s.Tables << OpenTableEntry{5, QStringLiteral("09:45:00"), kNow.addSecs(-3600).toMSecsSinceEpoch(), QString(), 0};
    s.Kept << KeptAppend{"record", 0, QStringLiteral("日志/2024-3-7.txt"), 0, Gbk::Encode(Record())};
    QByteArray bytes = StateFile::Format(s);
    bytes.insert(bytes.indexOf("end\t"), "a line no version writes\n");
    return bytes;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the next start finds: table 5 offered, the record in its day file exactly once.
QString NextStartFinds(const ProgramFolder& folder) {
    ManualClock clock(kNow);
    StateFile state(folder.StateFilePath());
    TableBoard board(clock, new FakeWaker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    ScriptedPrompter prompts;
    prompts.yesNo.enqueue(true);
    StartRecovery(state, board, log, prompts, clock).Run();
    if (!board.Table(5).IsInUse()) return QStringLiteral("table 5 not offered");
    const QString day = Gbk::Decode(Bytes(folder.LogFolder() + QStringLiteral("/2024-3-7.txt")));
    const int records = int(day.count(QStringLiteral("接收金额：50")));
    if (records != 1) {
        QStringList told;
        for (const ScriptedPrompter::Asked& a : prompts.asked) told << a.Text;
        return QStringLiteral("the record is in its day file %1 times (%2)").arg(records).arg(told.join(u'|'));
    }
    return QString();
}

}  // namespace

class TestStartRepair : public QObject {
    Q_OBJECT
private slots:
    void killAtEveryCallOfTheRepair();
    void repairOnAFullDisk();
};

void TestStartRepair::killAtEveryCallOfTheRepair() {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) QSKIP("strace is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    int kills = 0;
    for (const char* call : {"openat", "read", "link", "write", "fsync", "rename", "ftruncate", "fchmod", "close",
                             "unlink", "fstat"}) {
        for (int n = 1;; ++n) {
            QVERIFY2(n < 200, "the repair ends");
            TestFolder hall;
            QFile f(hall.Folder().StateFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Damaged());
            f.close();
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                 QStringLiteral("-e"), QStringLiteral("trace=%1").arg(QLatin1String(call)),
                                 QStringLiteral("-e"),
                                 QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(QLatin1String(call)).arg(n),
                                 QStringLiteral(QINVAR_SAVE_ONCE), QStringLiteral("start"), hall.Path()});
            QVERIFY(child.waitForStarted(10000));
            if (!child.waitForFinished(60000)) QSKIP("strace cannot trace here");
            const bool finished = child.readAllStandardOutput() == "saved\n";
            if (!finished) ++kills;
            const QString wrong = NextStartFinds(hall.Folder());
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("killed at %1 #%2: %3").arg(QLatin1String(call)).arg(n).arg(wrong)));
            if (finished) break;  // no n-th call of this kind: the repair ran to its end
        }
    }
    if (kills == 0) QSKIP("strace cannot inject here");
    qInfo("%d kills at the calls of the repair", kills);
}

void TestStartRepair::repairOnAFullDisk() {
    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QFile f(folder.StateFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Damaged());
    f.close();
    // The day folder is blocked too: the record can go nowhere but where it is.
    QVERIFY(QDir(folder.LogFolder()).removeRecursively());
    QFile blocker(folder.LogFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ManualClock clock(kNow);
    StateFile state(folder.StateFilePath());
    TableBoard board(clock, new FakeWaker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    ScriptedPrompter prompts;
    prompts.yesNo.enqueue(true);
    {
        FileSizeLimit limit(100);
        StartRecovery(state, board, log, prompts, clock).Run();
    }
    QStringList messages;
    for (const ScriptedPrompter::Asked& a : prompts.asked) messages << a.Text;
    const QString all = messages.join(QStringLiteral("\n---\n"));
    QVERIFY2(all.contains(QStringLiteral("修复后的球桌状态文件无法写入")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("文件大小超出系统限制")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("原文件仍在原处")), qPrintable(all));
    // The damaged file is where it was, whole, and gives the same at the next start.
    QCOMPARE(Bytes(folder.StateFilePath()), Damaged());
    QVERIFY(QFile::remove(folder.LogFolder()));
    QCOMPARE(NextStartFinds(folder), QString());
}

QTEST_GUILESS_MAIN(TestStartRepair)
#include "tst_startrepair.moc"
