// Kills evenings of the hall at random moments during a shift close or a day close, and
// starts again on the same files each time. After each start the journal checks whole,
// each close is in it once or not at all and never half (every close line parses with
// its covered numbers and its slip), every close the evening finished is there, and the
// close the kill interrupted, tried again as the window would after the restart, is then
// in the journal exactly once: the counted cash typed is never recorded twice.
//
// The seed and the number of kills are fixed and printed (TestSeed: QINVAR_TEST_SEED and
// QINVAR_TEST_SCALE for long runs apart).

#include <QMap>
#include <QRandomGenerator>
#include <QtTest>
#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "ClosingSlips.h"
#include "PaymentEvents.h"
#include "ShiftClose.h"
#include "StartedHall.h"
#include "TestFolder.h"
#include "TestSeed.h"

namespace {

const QString kCountedCash = ShiftState::CountedDetail() + BooksTally::CashMethod();

struct Closes {
    QMap<qint64, int> Shifts;  // by counted cash in fen
    QMap<QString, int> Days;   // by business date
    QStringList Broken;        // close lines without what a close line holds
};

Closes ClosesIn(const Books& books, JournalCheckResult* whole) {
    Closes c;
    *whole = books.CheckWhole([&](const JournalLine& l) {
        const bool shift = l.Kind == ClosingKinds::kShiftClose;
        if (!shift && l.Kind != ClosingKinds::kDayClose) return;
        const QString slip = l.Detail(ClosingSlips::kSlipDetail);
        if (l.Detail(ShiftState::LastSeqDetail()).isEmpty() ||
            !slip.startsWith(shift ? QStringLiteral("交班单") : QStringLiteral("日结单")))
            c.Broken << QString::number(l.Seq);
        if (shift)
            c.Shifts[l.Detail(kCountedCash + MoneyDetails::kFen).toLongLong()]++;
        else
            c.Days[l.Detail(ShiftState::DayDetail())]++;
    });
    return c;
}

}  // namespace

class TestCrashClose : public QObject {
    Q_OBJECT
private slots:
    void killedClosesAreInTheBooksOnce();
};

void TestCrashClose::killedClosesAreInTheBooksOnce() {
    const quint32 seed = TestSeed::Seed(20261225);
    const int rounds = TestSeed::Rounds(40);
    QRandomGenerator random(seed);

    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QSet<qint64> finishedShifts;
    QSet<QString> finishedDays;
    qint64 startMs = 0;
    int retried = 0, alreadyIn = 0;
    Closes closes;
    for (int round = 0; round < rounds; ++round) {
        const QString where = QStringLiteral("round %1 (seed %2)").arg(round).arg(seed);
        ChildProcess child(QStringLiteral(QINVAR_CLOSING_EVENING),
                           {hall.Path(), QString::number(random.generate()),
                            QString::number(startMs), QString::number(round)});
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready", 20000), "the evening started");
        // Into the n-th close: before its first write, inside it, or after it.
        const int nth = int(random.bounded(1, 5));
        const QByteArray closing = child.WaitForLineStarting(
            QByteArrayLiteral("closing %1 ").replace("%1", QByteArray::number(nth)), 20000);
        QVERIFY2(!closing.isEmpty(), qPrintable(where + QStringLiteral(": no close reached")));
        // Every other round early (most likely before the close's first write), the others
        // late (most likely after its last): both kinds of restart, however fast the
        // machine is.
        std::this_thread::sleep_for(std::chrono::microseconds(
            round % 2 ? random.bounded(3000) : random.bounded(3000, 30000)));
        QVERIFY2(child.Status() < 0, qPrintable(where + QStringLiteral(": the evening ended")));
        QMap<int, QStringList> begun;
        QSet<int> ended;
        for (const QByteArray& raw : child.Kill()) {
            const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (w[0] == QStringLiteral("closing") && w.size() == 4) begun[w[1].toInt()] = w.mid(2);
            if (w[0] == QStringLiteral("closed") && w.size() == 2) ended.insert(w[1].toInt());
        }
        QStringList interrupted;
        for (auto it = begun.cbegin(); it != begun.cend(); ++it) {
            if (!ended.contains(it.key())) {
                interrupted = it.value();
                continue;
            }
            if (it.value()[0] == QStringLiteral("shift"))
                finishedShifts.insert(it.value()[1].toLongLong());
            else
                finishedDays.insert(it.value()[1]);
        }

        // The next start, on the program's own services.
        StartedHall hall(folder, startMs + 6 * 3600 * 1000);
        startMs += 12 * 3600 * 1000;
        ManualClock& clock = hall.Clock;
        Books& books = hall.Journal;
        QVERIFY2(books.Unwritten().isEmpty(),
                 qPrintable(where + QStringLiteral(": journal lines left unwritten")));

        // The close the kill interrupted, tried again as its window would: a shift close
        // only when the shift holds work since the last close, a day close only for a day
        // not closed.
        if (!interrupted.isEmpty()) {
            ShiftState shift;
            QString error;
            QVERIFY2(shift.Read(books.Path(), &error), qPrintable(where + error));
            const QDateTime now = clock.Now();
            std::optional<JournalEvent> again;
            if (interrupted[0] == QStringLiteral("shift")) {
                if (!shift.NothingToClose()) {
                    ShiftCount count;
                    count.CountedFen.insert(BooksTally::CashMethod(), interrupted[1].toLongLong());
                    again = shift.CloseEvent(QStringLiteral("张三"), count, now);
                    ClosingSlips::AddSlipText(
                        &again->Details, ClosingSlips::ShiftSlip(shift, shift.Compare(count), count,
                                                                 QStringLiteral("张三"), now));
                }
                finishedShifts.insert(interrupted[1].toLongLong());
            } else {
                const QDate day = BusinessDay::ParseDate(interrupted[1]);
                if (!shift.DayClosed(day)) {
                    BooksTally tally;
                    QVERIFY(ReadDay(books.Path(), day, 360, &tally));
                    again = DayCloseEvent(QStringLiteral("管理员"), day, tally.FirstSeq(),
                                          tally.LastSeq(), tally.LastChain());
                    ClosingSlips::AddSlipText(
                        &again->Details,
                        ClosingSlips::DaySlip(tally, day, QStringLiteral("管理员"), now));
                }
                finishedDays.insert(interrupted[1]);
            }
            if (again) {
                QVERIFY(books.Record(*again, now));
                ++retried;
            } else {
                ++alreadyIn;
            }
        }

        JournalCheckResult whole;
        closes = ClosesIn(books, &whole);
        QVERIFY2(whole.Read, qPrintable(where + whole.Error));
        for (const JournalFault& f : whole.Faults)
            QFAIL(qPrintable(where + QStringLiteral(": ") + f.What));
        QVERIFY2(closes.Broken.isEmpty(),
                 qPrintable(where + QStringLiteral(": close lines without their figures: ") +
                            closes.Broken.join(QLatin1Char(','))));
        for (auto it = closes.Shifts.cbegin(); it != closes.Shifts.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(where + QStringLiteral(": the count %1 recorded %2 times")
                                            .arg(it.key())
                                            .arg(it.value())));
        for (auto it = closes.Days.cbegin(); it != closes.Days.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(
                         where +
                         QStringLiteral(": day %1 closed %2 times").arg(it.key()).arg(it.value())));
        for (qint64 counted : finishedShifts)
            QVERIFY2(closes.Shifts.contains(counted),
                     qPrintable(where + QStringLiteral(": shift close %1 lost").arg(counted)));
        for (const QString& day : finishedDays)
            QVERIFY2(closes.Days.contains(day),
                     qPrintable(where + QStringLiteral(": day close %1 lost").arg(day)));
    }
    qInfo(
        "%lld shift closes and %lld day closes after %d kills; %d interrupted closes "
        "tried again, %d found already in the journal",
        qint64(closes.Shifts.size()), qint64(closes.Days.size()), rounds, retried, alreadyIn);
    QVERIFY(retried > 0);
    QVERIFY(alreadyIn > 0);
    QVERIFY(!closes.Days.isEmpty());
}

QTEST_GUILESS_MAIN(TestCrashClose)
#include "tst_crashclose.moc"
