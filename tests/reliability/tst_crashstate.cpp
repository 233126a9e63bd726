// Kills an evening of the hall at random moments, hundreds of times, and starts again on
// the same files each time, as a hall would after a crash or a power cut. After each
// kill the next start offers every table that was in use with its opening time and no
// table that was settled, and every finished checkout's record is in its day file exactly
// once (a checkout cut short is either still a table in use or a record, never both,
// never neither). The same under a file-size limit, where the state file's and the day
// log's writes fail with EFBIG and the program must live on.

#include <sys/wait.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "ScriptedPrompter.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "TestFolder.h"
#include "TestSeed.h"
#include "Waker.h"

namespace {

const QString kBoot = QStringLiteral("7a1f0c2e-3b4d-4e5f-a6b7-c8d9e0f1a2b3");
const QByteArray kTopRule = Gbk::Encode(QStringLiteral("=====================结账======================\r\n"));
const QByteArray kRecordEnd = Gbk::Encode(QStringLiteral("===============================================\r\n\r\n"));

// What the parent knows of one table from the child's lines.
struct Known {
    enum What { Idle, Open, MaybeOpen, Settling } State = Idle;
    QString OpenTime;   // Open, MaybeOpen, Settling (the time it was opened at)
    QString Token;      // Settling: the record that may exist
};

// The day log's folder as the child may have left it (a file in its place).
void MendLogFolder(const ProgramFolder& folder) {
    const QString parked = folder.LogFolder() + QStringLiteral(".off");
    if (!QFileInfo(parked).isDir()) return;
    QFile::remove(folder.LogFolder());
    QVERIFY(QDir().rename(parked, folder.LogFolder()));
}

// Every record in every day file, by its amount received (the child's token); false with
// a note when a file holds anything but whole records, each on its own lines.
bool ReadTokens(const ProgramFolder& folder, QMap<QString, int>* tokens, QString* why) {
    tokens->clear();
    QDirIterator it(folder.LogFolder(), {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.readAll();
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype end = bytes.indexOf(kRecordEnd, at);
            if (!bytes.mid(at).startsWith(kTopRule) || end < 0) {
                *why = QStringLiteral("%1: bytes at %2 are not a whole record").arg(f.fileName()).arg(at);
                return false;
            }
            end += kRecordEnd.size();
            const QString text = Gbk::Decode(bytes.mid(at, end - at));
            (*tokens)[text.section(QStringLiteral("接收金额："), 1).section(QStringLiteral("\r\n"), 0, 0)]++;
            at = end;
        }
    }
    return true;
}

}  // namespace

class TestCrashState : public QObject {
    Q_OBJECT
private slots:
    void killedEveningsLoseNothing_data();
    void killedEveningsLoseNothing();
};

void TestCrashState::killedEveningsLoseNothing_data() {
    QTest::addColumn<int>("kills");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("sizeLimit");  // 0: none
    QTest::addColumn<qint64>("roundMs");    // how far the clocks move on between two starts
    QTest::newRow("SIGKILL") << 600 << quint32(4153) << qint64(0) << qint64(16 * 3600 * 1000);
    // The evenings share their day files, which soon outgrow the limit: every append then
    // meets EFBIG (with SIGXFSZ, which must not end the program), and so do the state
    // file's writes once the records kept make it larger than the limit.
    QTest::newRow("SIGKILL under a file-size limit (SIGXFSZ)") << 150 << quint32(4157) << qint64(2500) << qint64(600 * 1000);
}

void TestCrashState::killedEveningsLoseNothing() {
    QFETCH(int, kills);
    QFETCH(quint32, seed);
    QFETCH(qint64, sizeLimit);
    QFETCH(qint64, roundMs);
    kills = TestSeed::Rounds(kills);
    QRandomGenerator random(TestSeed::Seed(seed));

    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QMap<int, Known> tables;
    QMap<QString, bool> settledTokens;  // token -> whether its record must be there
    qint64 startMs = 0;
    int offered = 0, settled = 0, rounds = 0;
    QElapsedTimer spent;
    spent.start();
    for (; rounds < kills; ++rounds) {
        QStringList args{hall.Path(), QString::number(random.generate()), QString::number(startMs)};
        if (sizeLimit > 0) args << QString::number(sizeLimit);
        ChildProcess child(QStringLiteral(QINVAR_HALL_EVENING), args);
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready", 20000), "the evening started");
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(15000)));
        QVERIFY2(child.Status() < 0, qPrintable(QStringLiteral("round %1: the program ended by itself (signal %2)")
                                                    .arg(rounds).arg(WTERMSIG(child.Status()))));
        const QList<QByteArray> lines = child.Kill();

        // The child's evening, as far as it got. Once a write of the state file has failed
        // (the file outgrew the limit), the file on disk is the last one written, which may
        // be many steps old: its tables are then not checked against the evening, only
        // that no record is lost or written twice.
        bool stale = false;
        for (const QByteArray& raw : lines) {
            const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (w.size() < 3) continue;
            stale = stale || w.size() > 3;
            const int n = w[1].toInt();
            Known& t = tables[n];
            if (w[0] == QStringLiteral("opening")) {
                t = {Known::MaybeOpen, w[2], QString()};
            } else if (w[0] == QStringLiteral("open")) {
                t = {w.size() > 3 ? Known::MaybeOpen : Known::Open, w[2], QString()};
            } else if (w[0] == QStringLiteral("settling")) {
                t = {Known::Settling, t.OpenTime, w[2]};
            } else if (w[0] == QStringLiteral("settled")) {
                // A checkout whose state file write failed is still the table on disk.
                if (w.size() > 3)
                    t.State = Known::Settling;
                else {
                    t = {Known::Idle, QString(), QString()};
                    settledTokens[w[2]] = true;
                    ++settled;
                }
            }
        }

        // The next start, on the program's own services, answering Yes.
        MendLogFolder(folder);
        ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(18, 0, 0)));
        startMs += roundMs;
        clock.Reboot(kBoot, startMs);
        clock.SetWallClock(QDateTime(QDate(2024, 3, 7), QTime(18, 0, 0)).addMSecs(startMs));
        StateFile state(folder.StateFilePath());
        TableBoard board(clock, new FakeWaker);
        board.SetStateFile(&state);
        DayLog log(folder, clock, state);
        ScriptedPrompter prompts;
        prompts.yesNo.enqueue(true);
        StartRecovery(state, board, log, prompts, clock).Run();
        for (const ScriptedPrompter::Asked& a : prompts.asked)
            QVERIFY2(a.What == ScriptedPrompter::Kind::YesNo, qPrintable(a.Title + a.Text));
        QCOMPARE(log.PendingCount(), 0);

        QMap<QString, int> tokens;
        QString why;
        QVERIFY2(ReadTokens(folder, &tokens, &why), qPrintable(QStringLiteral("round %1: %2").arg(rounds).arg(why)));
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("round %1: record %2 written %3 times")
                                                      .arg(rounds).arg(it.key()).arg(it.value())));
        for (auto it = settledTokens.cbegin(); it != settledTokens.cend(); ++it)
            QVERIFY2(tokens.contains(it.key()), qPrintable(QStringLiteral("round %1: settled record %2 lost")
                                                                .arg(rounds).arg(it.key())));
        for (int n = 1; n <= TableBoard::kTables; ++n) {
            Known& t = tables[n];
            const TableState& now = board.Table(n);
            const QString where = QStringLiteral("round %1, table %2").arg(rounds).arg(n);
            switch (stale ? Known::MaybeOpen : t.State) {
                case Known::Idle:
                    QVERIFY2(!now.IsInUse(), qPrintable(where + QStringLiteral(": settled, offered again")));
                    break;
                case Known::Open:
                    QVERIFY2(now.IsInUse(), qPrintable(where + QStringLiteral(": in use, not offered")));
                    QCOMPARE(now.OpenTime, t.OpenTime);
                    break;
                case Known::MaybeOpen:
                    if (now.IsInUse() && !stale) QCOMPARE(now.OpenTime, t.OpenTime);
                    break;
                case Known::Settling:
                    QVERIFY2(now.IsInUse() != tokens.contains(t.Token),
                             qPrintable(where + QStringLiteral(": both or neither of the table and its record")));
                    if (now.IsInUse()) QCOMPARE(now.OpenTime, t.OpenTime);
                    if (!now.IsInUse()) settledTokens[t.Token] = true;
                    break;
            }
            // What this start resumed is where the next evening starts.
            t = now.IsInUse() ? Known{Known::Open, now.OpenTime, QString()} : Known{};
            offered += now.IsInUse() ? 1 : 0;
        }
    }
    qInfo("%d kills in %lld ms, %d checkouts finished, %d tables offered again", rounds, spent.elapsed(), settled,
          offered);
}

QTEST_GUILESS_MAIN(TestCrashState)
#include "tst_crashstate.moc"
