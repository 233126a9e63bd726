// Kills a program that rewrites the settings file at random moments, a thousand times:
// the file is always the content before the interrupted write or the one after it, byte
// for byte, never partial and never missing.

#include <QDir>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "Gbk.h"
#include "KillRounds.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TestSeed.h"

class TestCrashSettings : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesOldOrNewFile();
    void killsLeaveNoStaleCopies();
    void twoProgramsWritingAtOnce();
    void killedFirstStartLeavesNoFileOrAWholeOne();

private:
    QStringList leftBehind_;  // files beside set.ini after the kills
};

namespace {

// A file of a real size: the hall's keys plus a long tail of other lines, so a write takes
// long enough for kills to land inside it.
QByteArray InitialFile() {
    QByteArray bytes = "[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia3=10\r\n[Master]\r\nPsw=50#52#54\r\n"
                       "[Cashier]\r\nName1=start\r\nPsw1=50#52#54\r\n[Notes]\r\n";
    for (int i = 0; i < 400; ++i) bytes += "Line" + QByteArray::number(i) + "=kept byte for byte\r\n";
    return bytes;
}

}  // namespace

void TestCrashSettings::killedWriterLeavesOldOrNewFile() {
    const int kKills = TestSeed::Rounds(1000);
    QRandomGenerator random(TestSeed::Seed(4127));

    TestFolder hall;
    hall.WriteSettingsBytes(InitialFile());

    // The content after round r of any child: the initial file with Name1 set to r's value.
    TestFolder scratch;
    QHash<int, QByteArray> after;
    // By value: a reference into the hash would not survive the next insert's rehash.
    auto contentAfter = [&](int round) -> QByteArray {
        auto it = after.find(round);
        if (it == after.end()) {
            scratch.WriteSettingsBytes(InitialFile());
            SettingsFile(scratch.Folder())
                .WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1), KillRounds::SettingsValue(round));
            it = after.insert(round, scratch.SettingsBytes());
        }
        return *it;
    };

    QByteArray current = hall.SettingsBytes();
    int midWrite = 0;   // kills that came between a finished write and its "ok"
    int beforeAny = 0;  // kills before the first write finished
    for (int kill = 0; kill < kKills; ++kill) {
        ChildProcess child(QStringLiteral(QINVAR_SETTINGS_WRITER), {hall.Path()});
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready"), "the writer started");
        // Half the kills early, inside the first write; the rest after a few writes.
        const int waitUs = kill % 2 ? random.bounded(6000) : random.bounded(40000);
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        const int last = ChildProcess::LastRound(child.Kill());

        const QFileInfo info(hall.Folder().SettingsFilePath());
        QVERIFY2(info.isFile(), qPrintable(QStringLiteral("kill %1: the settings file is missing").arg(kill)));
        const QByteArray now = hall.SettingsBytes();
        const QByteArray old = last < 0 ? current : contentAfter(last);
        const QByteArray next = contentAfter(last + 1);
        QVERIFY2(now == old || now == next,
                 qPrintable(QStringLiteral("kill %1 after round %2: %3 bytes, neither old (%4) nor new (%5)")
                                .arg(kill).arg(last).arg(now.size()).arg(old.size()).arg(next.size())));
        if (now == next && last >= 0) ++midWrite;
        if (last < 0) ++beforeAny;
        current = now;
    }

    leftBehind_ = QDir(hall.Folder().SettingsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    leftBehind_.removeOne(QStringLiteral("set.ini"));
    qInfo("%d kills: %d before the first write finished, %d between a finished write and its report; "
          "%lld other files in the set folder afterwards",
          kKills, beforeAny, midWrite, static_cast<long long>(leftBehind_.size()));
}

void TestCrashSettings::killsLeaveNoStaleCopies() {
    // A write cut short may leave its temporary copy, and each copy holds the stored
    // passwords; they must not pile up beside the settings file.
    QVERIFY2(leftBehind_.size() <= 1,
             qPrintable(QStringLiteral("%1 temporary copies left beside set.ini, e.g. %2")
                            .arg(leftBehind_.size()).arg(leftBehind_.value(0))));
}

void TestCrashSettings::twoProgramsWritingAtOnce() {
    // Nothing stops the program from being started twice on the same hall folder. Both then
    // rewrite the file; whichever write lands last wins, but a reader never sees a file
    // that is neither one whole version nor another.
    TestFolder hall;
    hall.WriteSettingsBytes(InitialFile());
    // Every whole version: the initial file with the value of some round in its Name1 line
    // (a child writes a few hundred rounds in the time it runs).
    QSet<QByteArray> whole{InitialFile()};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = InitialFile();
        bytes.replace("Name1=start", "Name1=" + Gbk::Encode(KillRounds::SettingsValue(round)));
        whole << bytes;
    }

    int reads = 0;
    int torn = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        ChildProcess first(QStringLiteral(QINVAR_SETTINGS_WRITER), {hall.Path()});
        ChildProcess second(QStringLiteral(QINVAR_SETTINGS_WRITER), {hall.Path()});
        QVERIFY(first.WaitForLine("ready") && second.WaitForLine("ready"));
        for (int i = 0; i < 200; ++i, ++reads) {
            const QByteArray now = hall.SettingsBytes();
            if (!whole.contains(now)) ++torn;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        first.Kill();
        second.Kill();
        if (!whole.contains(hall.SettingsBytes())) ++torn;
    }
    QVERIFY2(torn == 0, qPrintable(QStringLiteral("%1 of %2 reads found a torn settings file").arg(torn).arg(reads)));
}

void TestCrashSettings::killedFirstStartLeavesNoFileOrAWholeOne() {
    // The first start writes six values. Killed part way, the next start finds a file and
    // writes nothing more, so a file holding only some of them (the prices, say, but no
    // administrator password) would lock the hall out for good. After a kill there is no
    // file, or the whole first-run file.
    TestFolder reference;
    QVERIFY(SettingsFile(reference.Folder()).EnsureSettingsFile(KillRounds::kInitialPassword));
    const QByteArray whole = reference.SettingsBytes();
    QRandomGenerator random(TestSeed::Seed(4133));
    int partial = 0;
    int absent = 0;
    const int kKills = TestSeed::Rounds(300);
    for (int kill = 0; kill < kKills; ++kill) {
        TestFolder hall;
        ChildProcess child(QStringLiteral(QINVAR_SETTINGS_WRITER), {QStringLiteral("first-run"), hall.Path()});
        QVERIFY(child.WaitForLine("ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(15000)));
        child.Kill();
        if (!QFileInfo::exists(hall.Folder().SettingsFilePath())) ++absent;
        else if (hall.SettingsBytes() != whole) ++partial;
    }
    qInfo("%d kills of the first start: %d left no file, %d a partial one", kKills, absent, partial);
    QVERIFY2(partial == 0, "a killed first start left a file with only some of its values");
}

QTEST_GUILESS_MAIN(TestCrashSettings)
#include "tst_crashsettings.moc"
