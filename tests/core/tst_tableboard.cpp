// The board's minute counting on an injected clock and waker: a day of ticks runs in
// milliseconds.

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "ChargeRule.h"
#include "Clock.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "TestFolder.h"
#include "Waker.h"

namespace {
// Clock and waker count in milliseconds, so all times below are multiples of this.
constexpr qint64 kMinute = TableBoard::kMinuteMs;

// A board with time in the test's hands. Moving the clock fires nothing by itself; a test then
// calls Fire() or CatchUp(). The members are built in the order written, so the clock and waker
// must stay above the board that takes them.
struct Rig {
    ManualClock clock{QDateTime(QDate(2024, 3, 7), QTime(10, 0, 30))};
    FakeWaker* waker = new FakeWaker;
    TableBoard board{clock, waker};

    // Moves time to the armed deadline plus lateMs and lets the waker fire.
    void WakeLate(qint64 lateMs) {
        // Deadlines are on the ElapsedMs() scale, not wall time. With the deadline at 60000, 5000
        // ms elapsed and no lateness, the clock moves 55000. The waker must be armed, or there is
        // no deadline to aim at.
        clock.Advance(waker->Deadline() + lateMs - clock.ElapsedMs());
        waker->Fire();
    }
    QString Shown(int n) const {
        return board.Table(n).Hours + QStringLiteral(" 时 ") + board.Table(n).Minutes +
               QStringLiteral(" 分");
    }
};
}  // namespace

// Covers the count from opening to reset. The rule behind most of the tests is that a table's
// minutes are the whole minutes elapsed since its opening, not a tally of wake-ups, so late,
// missed or extra wakes leave the count right. One waker serves the whole board and is armed for
// the earliest table due.
class TstTableBoard : public QObject {
    Q_OBJECT
private slots:
    void startsIdle();
    void openSetsTimeAndArms();
    void firstMinuteAfterSixtySeconds();
    void sixtiethTickIsOneHour();
    void resetZeroesAndDisarms();
    void tablesTickIndependently();
    void noDriftOverADayWithLateWakeUps();
    void catchUpAfterSuspend();
    void catchUpOnDemand();
    void wallClockJumpChangesNoCount();
    void pastTwoHundredFiftyFiveHours();
    void loadPrices();
    void invalidTableNumbersIgnored();
};

// An idle table holds text, not blanks: "0" for the flag and 00:00:00 for the time. With none in
// use the waker stays unarmed.
void TstTableBoard::startsIdle() {
    Rig r;
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        const TableState& t = r.board.Table(n);
        QCOMPARE(t.Number, n);
        QCOMPARE(t.InUse, QStringLiteral("0"));
        QCOMPARE(t.OpenTime, QStringLiteral("00:00:00"));
        QCOMPARE(r.Shown(n), QStringLiteral("0 时 0 分"));
    }
    QVERIFY(!r.waker->Armed());
}

void TstTableBoard::openSetsTimeAndArms() {
    Rig r;
    r.clock.Advance(1234);
    QSignalSpy changed(&r.board, &TableBoard::TableChanged);
    r.board.OpenTable(3);
    const TableState& t = r.board.Table(3);
    QCOMPARE(t.InUse, QStringLiteral("1"));
    QVERIFY(t.IsInUse());
    // The start at 10:00:30 plus 1234 ms is 10:00:31.234; the text drops the fraction, while the
    // deadline below keeps it.
    QCOMPARE(t.OpenTime, QStringLiteral("10:00:31"));
    QCOMPARE(r.Shown(3), QStringLiteral("0 时 0 分"));
    QVERIFY(r.waker->Armed());
    QCOMPARE(r.waker->Deadline(), 1234 + kMinute);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 3);

    // A table in use is not opened again: its opening time and deadline stay.
    r.clock.Advance(20000);
    r.board.OpenTable(3);
    // t is a reference into the board, so this reads the state after the second call. Restarting
    // the time here would lose 20 seconds of play.
    QCOMPARE(t.OpenTime, QStringLiteral("10:00:31"));
    QCOMPARE(r.waker->Deadline(), 1234 + kMinute);
}

// Tries both sides of the limit: at 59999 ms a catch-up must add nothing, and one millisecond
// later the first minute counts.
void TstTableBoard::firstMinuteAfterSixtySeconds() {
    Rig r;
    r.board.OpenTable(1);
    r.clock.Advance(kMinute - 1);
    r.board.CatchUp();
    QCOMPARE(r.Shown(1), QStringLiteral("0 时 0 分"));
    r.clock.Advance(1);
    QCOMPARE(r.clock.Now().time(), QTime(10, 1, 30));
    r.waker->Fire();
    QCOMPARE(r.Shown(1), QStringLiteral("0 时 1 分"));
}

void TstTableBoard::sixtiethTickIsOneHour() {
    Rig r;
    r.board.OpenTable(1);
    for (int k = 1; k <= 60; ++k) {
        r.WakeLate(0);
        // The hour carries within the tick itself; "60" in the minutes must not be visible even
        // for a moment.
        QVERIFY(r.board.Table(1).Minutes != QStringLiteral("60"));
        if (k == 59) QCOMPARE(r.Shown(1), QStringLiteral("0 时 59 分"));
    }
    QCOMPARE(r.Shown(1), QStringLiteral("1 时 0 分"));
}

void TstTableBoard::resetZeroesAndDisarms() {
    Rig r;
    r.board.OpenTable(2);
    // 75 minutes pass without a single wake, and one catch-up has to give 1 h 15 min.
    r.clock.Advance(75 * kMinute);
    r.board.CatchUp();
    QCOMPARE(r.Shown(2), QStringLiteral("1 时 15 分"));
    QSignalSpy changed(&r.board, &TableBoard::TableChanged);
    r.board.ResetTable(2);
    const TableState& t = r.board.Table(2);
    QCOMPARE(t.InUse, QStringLiteral("0"));
    QCOMPARE(t.OpenTime, QStringLiteral("00:00:00"));
    QCOMPARE(r.Shown(2), QStringLiteral("0 时 0 分"));
    QVERIFY(!r.waker->Armed());
    QCOMPARE(changed.count(), 1);

    // Reopened later, it counts from its new opening, not its old one.
    r.clock.Advance(30 * 1000);
    r.board.OpenTable(2);
    r.clock.Advance(kMinute);
    r.board.CatchUp();
    // Only a minute has gone by since the second opening. Had the first opening been kept, more
    // than 76 minutes would show.
    QCOMPARE(r.Shown(2), QStringLiteral("0 时 1 分"));
}

// Table 2 opens 5 s after table 1, so the deadlines alternate: 60000 for table 1, 65000 for table
// 2, then 120000 for table 1 again. Resetting table 1 removes that one and leaves 125000.
void TstTableBoard::tablesTickIndependently() {
    Rig r;
    r.board.OpenTable(1);
    r.clock.Advance(5000);
    r.board.OpenTable(2);
    QCOMPARE(r.waker->Deadline(), kMinute);  // table 1 is due first

    r.WakeLate(0);
    QCOMPARE(r.Shown(1), QStringLiteral("0 时 1 分"));
    QCOMPARE(r.Shown(2), QStringLiteral("0 时 0 分"));
    QCOMPARE(r.waker->Deadline(), 5000 + kMinute);

    r.WakeLate(0);
    QCOMPARE(r.Shown(2), QStringLiteral("0 时 1 分"));
    QCOMPARE(r.waker->Deadline(), 2 * kMinute);

    // Settling table 1 leaves table 2 on its own deadlines.
    r.board.ResetTable(1);
    QCOMPARE(r.waker->Deadline(), 5000 + 2 * kMinute);
    QCOMPARE(r.Shown(3), QStringLiteral("0 时 0 分"));
}

void TstTableBoard::noDriftOverADayWithLateWakeUps() {
    Rig r;
    r.clock.Advance(777);
    const qint64 opened = r.clock.ElapsedMs();
    r.board.OpenTable(4);
    // A fixed seed, so a failure comes back the same on the next run.
    QRandomGenerator rng(20240307);
    while (r.clock.ElapsedMs() < opened + 24 * 60 * kMinute) {
        // Deadlines are always whole minutes from the opening, however late the last wake.
        QCOMPARE((r.waker->Deadline() - opened) % kMinute, 0);
        // About one wake in ten is up to five minutes late, the rest less than three seconds, so
        // single wakes often owe several minutes at once.
        const qint64 late = rng.bounded(10) == 0 ? rng.bounded(5 * kMinute) : rng.bounded(3000);
        r.WakeLate(late);
        // Worked out from the elapsed time alone, independently of the board: 2 min 59 s since the
        // opening owes 2.
        const qint64 owed = (r.clock.ElapsedMs() - opened) / kMinute;
        const TableState& t = r.board.Table(4);
        QCOMPARE(t.Hours.toLongLong() * 60 + t.Minutes.toLongLong(), owed);
    }
    r.clock.Advance(opened + 24 * 60 * kMinute - r.clock.ElapsedMs());
    r.board.CatchUp();
    // Exactly on the 24-hour mark the count is whole: nothing lost, nothing early.
    QCOMPARE(r.Shown(4), QStringLiteral("24 时 0 分"));
}

// One wake has to bring every table in use up to date, not just the one that was due.
void TstTableBoard::catchUpAfterSuspend() {
    Rig r;
    r.board.OpenTable(5);
    r.board.OpenTable(6);
    // Asleep 8 h 30 min 10 s: the waker fires once on resume.
    r.clock.Advance((8 * 60 + 30) * kMinute + 10000);
    QSignalSpy changed(&r.board, &TableBoard::TableChanged);
    r.waker->Fire();
    QCOMPARE(r.Shown(5), QStringLiteral("8 时 30 分"));
    QCOMPARE(r.Shown(6), QStringLiteral("8 时 30 分"));
    QVERIFY(changed.count() > 0);
    // The next deadline is minute 8 h 31 min, 50 s ahead, and not one of the hundreds missed
    // during the sleep.
    QCOMPARE(r.waker->Deadline(), (8 * 60 + 31) * kMinute);
    QVERIFY(r.waker->Armed());
}

// At 42 min 59.999 s the count is 42, as a started minute is not charged. The second call finds
// nothing owed, so callers may catch up as often as they like.
void TstTableBoard::catchUpOnDemand() {
    Rig r;
    r.board.OpenTable(7);
    r.clock.Advance(42 * kMinute + 59999);
    // The waker has not fired yet (busy machine); a checkout asks for the current count.
    r.board.CatchUp();
    QCOMPARE(r.Shown(7), QStringLiteral("0 时 42 分"));
    r.board.CatchUp();
    QCOMPARE(r.Shown(7), QStringLiteral("0 时 42 分"));
}

// The count follows the elapsed time, which setting the wall clock doesn't touch. Neither three
// hours back nor two days forward adds or removes a minute, and the opening time stays as first
// recorded.
void TstTableBoard::wallClockJumpChangesNoCount() {
    Rig r;
    r.board.OpenTable(8);
    r.clock.Advance(10 * kMinute);
    r.board.CatchUp();
    r.clock.SetWallClock(r.clock.Now().addSecs(-3 * 3600));
    r.board.CatchUp();
    QCOMPARE(r.Shown(8), QStringLiteral("0 时 10 分"));
    r.clock.SetWallClock(r.clock.Now().addDays(2));
    r.board.CatchUp();
    QCOMPARE(r.Shown(8), QStringLiteral("0 时 10 分"));
    QCOMPARE(r.board.Table(8).OpenTime, QStringLiteral("10:00:30"));
    r.clock.Advance(kMinute);
    r.board.CatchUp();
    QCOMPARE(r.Shown(8), QStringLiteral("0 时 11 分"));
}

void TstTableBoard::pastTwoHundredFiftyFiveHours() {
    Rig r;
    r.board.OpenTable(9);
    r.clock.Advance((255 * 60 + 59) * kMinute);
    r.board.CatchUp();
    QCOMPARE(r.Shown(9), QStringLiteral("255 时 59 分"));
    r.WakeLate(0);
    // An hour count held in a byte would go back to 0 at this tick.
    QCOMPARE(r.Shown(9), QStringLiteral("256 时 0 分"));
    r.clock.Advance((44 * 60 + 40) * kMinute);
    r.board.CatchUp();
    QCOMPARE(r.Shown(9), QStringLiteral("300 时 40 分"));
    const TableState& t = r.board.Table(9);
    // 300 h 40 min at 6 is 1800 plus a full hour for the 40 minutes, 1806, so the text count also
    // survives the way into the charge.
    QCOMPARE(FormatAmount(ComputeCharge(t.Hours.toUInt(), t.Minutes.toUInt(), 6.0f)),
             QStringLiteral("1806"));
}

void TstTableBoard::loadPrices() {
    TestFolder folder;
    folder.WriteSettingsBytes(
        "[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia3=10\r\nDanJia5=7.5\r\nDanJia6=abc\r\n"
        "DanJia10=12.5\r\n");
    SettingsFile settings(folder.Folder());
    Rig r;
    QSignalSpy changed(&r.board, &TableBoard::TableChanged);
    r.board.LoadPrices(settings);
    // Prices stay text as read: a missing key gives an empty string and "abc" is kept, left to
    // those who use the price to judge. The file's 12.5 for table 10 arrives as "12.", cut to
    // three characters.
    const QStringList expected = {"6", "8", "10", "", "7.5", "abc", "", "", "", "12."};
    for (int n = 1; n <= TableBoard::kTables; ++n)
        QCOMPARE(r.board.Table(n).UnitPrice, expected[n - 1]);
    // Tables without a price are announced too, one signal each.
    QCOMPARE(changed.count(), TableBoard::kTables);
    QVERIFY(!r.waker->Armed());
}

void TstTableBoard::invalidTableNumbersIgnored() {
    Rig r;
    r.board.OpenTable(0);
    r.board.OpenTable(11);
    r.board.TickTable(-1);
    r.board.ResetTable(11);
    QVERIFY(!r.waker->Armed());
    // Asking for a table that doesn't exist still gives a state to read, an idle one with number
    // 0, so a caller can tell it from tables 1 to 10.
    QCOMPARE(r.board.Table(11).Number, 0);
    QVERIFY(!r.board.Table(11).IsInUse());
}

QTEST_GUILESS_MAIN(TstTableBoard)
#include "tst_tableboard.moc"
