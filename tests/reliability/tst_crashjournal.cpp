// Kills evenings of the hall at random moments during openings, checkouts and voids, and
// starts again on the same files each time. After each start the journal checks whole
// (numbers from 1 without a gap, every chain value right), every checkout is in it
// exactly once and exactly when its record is in its day file, every finished checkout
// and void is there, no checkout is voided twice, and each start names the last line of
// the run killed before it.
//
// The seed and the number of kills are fixed and printed (TestSeed: QINVAR_TEST_SEED and
// QINVAR_TEST_SCALE for long runs apart).

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <chrono>
#include <thread>

#include "Books.h"
#include "ChildProcess.h"
#include "PaymentEvents.h"
#include "StartedHall.h"
#include "TestFolder.h"
#include "TestSeed.h"

class TestCrashJournal : public QObject {
    Q_OBJECT
private slots:
    void killedEveningsKeepTheBooks();
};

void TestCrashJournal::killedEveningsKeepTheBooks() {
    const quint32 seed = TestSeed::Seed(20261224);
    const int rounds = TestSeed::Rounds(60);
    QRandomGenerator random(seed);

    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QSet<QString> settled;  // tokens of checkouts finished
    QSet<qint64> voided;    // journal numbers of checkouts whose void finished
    qint64 startMs = 0;
    int checkouts = 0, voids = 0;
    for (int round = 0; round < rounds; ++round) {
        ChildProcess child(QStringLiteral(QINVAR_JOURNAL_EVENING),
                           {hall.Path(), QString::number(random.generate()),
                            QString::number(startMs), QString::number(round)});
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready", 20000), "the evening started");
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(150000)));
        QVERIFY2(child.Status() < 0,
                 qPrintable(QStringLiteral("round %1: the evening ended by itself").arg(round)));
        for (const QByteArray& raw : child.Kill()) {
            const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (w[0] == QStringLiteral("settled") && w.size() == 3) settled.insert(w[2]);
            if (w[0] == QStringLiteral("voided") && w.size() == 2) voided.insert(w[1].toLongLong());
        }

        // The next start, on the program's own services.
        startMs += 3600 * 1000;
        StartedHall hall(folder, startMs);
        Books& books = hall.Journal;
        const QString where = QStringLiteral("round %1 (seed %2)").arg(round).arg(seed);
        QVERIFY2(books.Unwritten().isEmpty(),
                 qPrintable(where + QStringLiteral(": journal lines left unwritten")));

        QMap<QString, int> journalTokens;
        QMap<qint64, int> voidedSeqs;
        QSet<qint64> checkoutSeqs;
        QStringList problems;
        // Every run here is killed, none writes 关机: each 开机 but the journal's first names
        // the last line of the run before it (the lines a start records about the journal
        // itself come between).
        qint64 before = 0;
        QStringList starts;
        const JournalCheckResult whole = books.CheckWhole([&](const JournalLine& l) {
            if (l.Kind == JournalKinds::kProgramStart &&
                l.Detail(QStringLiteral("未关机末条序号")) !=
                    (before > 0 ? QString::number(before) : QString()))
                starts << QStringLiteral("%1: %2").arg(l.Seq).arg(
                    l.Detail(QStringLiteral("未关机末条序号")));
            if (l.Kind != JournalKinds::kProblem) before = l.Seq;
            if (l.Kind == JournalKinds::kCheckout) {
                journalTokens[l.Detail(MoneyDetails::kReceived)]++;
                checkoutSeqs.insert(l.Seq);
            }
            if (l.Kind == JournalKinds::kVoid)
                voidedSeqs[l.Detail(Books::VoidedSeqDetail()).toLongLong()]++;
        });
        QVERIFY2(whole.Read, qPrintable(where + whole.Error));
        for (const JournalFault& f : whole.Faults)
            QFAIL(qPrintable(where + QStringLiteral(": ") + f.What));
        QCOMPARE(whole.LastSeq, books.LastSeq());
        QVERIFY2(starts.isEmpty(),
                 qPrintable(where + QStringLiteral(": 开机 lines naming another line ") +
                            starts.join(QStringLiteral(", "))));
        const QMap<QString, int> dayTokens = DayFileTokens(folder);
        for (auto it = journalTokens.cbegin(); it != journalTokens.cend(); ++it) {
            QVERIFY2(it.value() == 1,
                     qPrintable(where + QStringLiteral(": checkout %1 in the journal %2 times")
                                            .arg(it.key())
                                            .arg(it.value())));
            QVERIFY2(
                dayTokens.value(it.key()) == 1,
                qPrintable(where +
                           QStringLiteral(": checkout %1 in the journal, not once in its day file")
                               .arg(it.key())));
        }
        for (auto it = dayTokens.cbegin(); it != dayTokens.cend(); ++it)
            QVERIFY2(
                journalTokens.contains(it.key()),
                qPrintable(where + QStringLiteral(": record %1 in its day file, not in the journal")
                                       .arg(it.key())));
        for (const QString& token : settled)
            QVERIFY2(journalTokens.contains(token),
                     qPrintable(where + QStringLiteral(": finished checkout %1 lost").arg(token)));
        for (auto it = voidedSeqs.cbegin(); it != voidedSeqs.cend(); ++it) {
            QVERIFY2(
                it.value() == 1,
                qPrintable(
                    where +
                    QStringLiteral(": checkout %1 voided %2 times").arg(it.key()).arg(it.value())));
            QVERIFY2(checkoutSeqs.contains(it.key()),
                     qPrintable(where + QStringLiteral(": a void of no checkout")));
        }
        for (qint64 seq : voided)
            QVERIFY2(voidedSeqs.contains(seq),
                     qPrintable(where + QStringLiteral(": finished void of %1 lost").arg(seq)));
        checkouts = int(journalTokens.size());
        voids = int(voidedSeqs.size());
    }
    qInfo("%d checkouts and %d voids in the journal after %d kills", checkouts, voids, rounds);
    QVERIFY(checkouts > rounds / 2);
    QVERIFY(voids > 0);
}

QTEST_GUILESS_MAIN(TestCrashJournal)
#include "tst_crashjournal.moc"
