// Three hundred simulated hours of the board: ten tables opened and settled at random
// moments, wake-ups that come late by milliseconds to minutes, suspends of up to an hour
// and wall-clock jumps. At every read each table shows exactly the minutes that have
// elapsed since its opening, and the charge at checkout is right, also past 255 hours.

#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <limits>

#include "ChargeRule.h"
#include "Clock.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "TestFolder.h"
#include "TestSeed.h"
#include "Waker.h"

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void threeHundredHours();
};

namespace {

constexpr qint64 kMinute = TableBoard::kMinuteMs;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kHorizon = 300 * kHour;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

// The hall's rule on the minutes that really elapsed, in single precision.
float ExpectedCharge(qint64 minutes, float price) {
    const float base = static_cast<float>(minutes / 60) * price;
    const qint64 rest = minutes % 60;
    if (rest > 35) return base + price;
    if (rest >= 6) return base + price / 2.0f;
    return base;
}

struct Hall {
    TestFolder folder;
    ManualClock clock{QDateTime(QDate(2024, 3, 7), QTime(22, 0, 0))};
    FakeWaker* waker = new FakeWaker;
    TableBoard board{clock, waker};
    std::array<qint64, TableBoard::kTables + 1> openedAt{};  // elapsed ms; -1 idle
    qint64 reads = 0;
    qint64 checkouts = 0;
    qint64 longestMinutes = 0;

    Hall() {
        QByteArray ini = "[DanJia]\r\n";
        const char* prices[] = {"6", "8", "10", "7.5", "120", "0.5", "12.", "3", "9.9", "15"};
        for (int n = 1; n <= TableBoard::kTables; ++n)
            ini += "DanJia" + QByteArray::number(n) + "=" + prices[n - 1] + "\r\n";
        folder.WriteSettingsBytes(ini);
        board.LoadPrices(SettingsFile(folder.Folder()));
        openedAt.fill(-1);
    }

    qint64 Now() const { return clock.ElapsedMs(); }
    qint64 Shown(int n) const {
        const TableState& t = board.Table(n);
        return qint64(t.Hours.toUInt()) * 60 + t.Minutes.toUInt();
    }

    // At a read (a wake-up, or a catch-up before a checkout) every table shows the whole
    // minutes since its opening. Between reads a table may lag behind by the minutes of a
    // wake-up still to come, never run ahead, and the waker is then already set for the
    // next minute it owes, so the lag ends at the next wake-up.
    void CheckCounts(const char* when, bool read = true) {
        if (read) ++reads;
        qint64 nextOwed = kNever;
        for (int n = 1; n <= TableBoard::kTables; ++n) {
            const TableState& t = board.Table(n);
            if (openedAt[n] < 0) {
                QVERIFY2(!t.IsInUse() && t.Hours == u"0" && t.Minutes == u"0", when);
                continue;
            }
            const qint64 minutes = (Now() - openedAt[n]) / kMinute;
            QVERIFY2(t.IsInUse(), when);
            QVERIFY2(t.Minutes.toUInt() < 60, when);
            if (read ? Shown(n) != minutes : Shown(n) > minutes)
                QFAIL(qPrintable(QStringLiteral("%1: table %2 shows %3 时 %4 分 after %5 minutes")
                                     .arg(QLatin1String(when)).arg(n).arg(t.Hours, t.Minutes).arg(minutes)));
            nextOwed = qMin(nextOwed, openedAt[n] + (Shown(n) + 1) * kMinute);
        }
        if (nextOwed == kNever) {
            QVERIFY2(!waker->Armed(), "an idle board wakes nobody");
        } else {
            QVERIFY2(waker->Armed(), "the waker is set while a table is open");
            QVERIFY2(waker->Deadline() <= nextOwed, "the waker is set no later than the next minute owed");
        }
    }

    void Open(int n) {
        board.OpenTable(n);
        openedAt[n] = Now();
        QCOMPARE(board.Table(n).OpenTime, clock.Now().time().toString(QStringLiteral("hh:mm:ss")));
    }

    // What the checkout does: bring the board up to date, read the figures, bill, reset.
    void Checkout(int n) {
        board.CatchUp();
        CheckCounts("checkout");
        const TableState& t = board.Table(n);
        const qint64 minutes = (Now() - openedAt[n]) / kMinute;
        const float price = ReadNumber(t.UnitPrice);
        const float due = ComputeCharge(t.Hours.toUInt(), t.Minutes.toUInt(), price);
        QCOMPARE(FormatAmount(due), FormatAmount(ExpectedCharge(minutes, price)));
        longestMinutes = qMax(longestMinutes, minutes);
        ++checkouts;
        board.ResetTable(n);
        openedAt[n] = -1;
    }
};

}  // namespace

void TestSoak::threeHundredHours() {
    QRandomGenerator random(TestSeed::Seed(4139));
    Hall hall;

    // Tables 1 to 4 open in the first two hours and stay open to the end (past 255 hours);
    // the others come and go, open for a few minutes to two days.
    std::array<qint64, TableBoard::kTables + 1> nextEvent{};
    for (int n = 1; n <= TableBoard::kTables; ++n) nextEvent[n] = random.bounded(2 * kHour);
    auto plan = [&](int n) {
        if (n <= 4) return hall.openedAt[n] < 0 ? nextEvent[n] : kNever;
        const qint64 span = random.bounded(4) == 0 ? random.bounded(48 * kHour) : random.bounded(3 * kHour);
        return hall.Now() + 1 + span;
    };
    qint64 wakeUps = 0, suspends = 0, jumps = 0;

    while (hall.Now() < kHorizon) {
        // The next wake-up: on time, a little late, very late (a busy machine) or after a
        // suspend of up to an hour.
        qint64 wakeAt = kNever;
        if (hall.waker->Armed()) {
            const int kind = random.bounded(100);
            qint64 late = random.bounded(50);
            if (kind >= 70) late = random.bounded(5000);
            if (kind >= 90) late = random.bounded(3 * kMinute);
            if (kind >= 98) {
                late = random.bounded(kHour);
                ++suspends;
            }
            wakeAt = qMax(hall.waker->Deadline(), hall.Now()) + late;
        }
        int eventTable = 0;
        qint64 eventAt = kNever;
        for (int n = 1; n <= TableBoard::kTables; ++n)
            if (nextEvent[n] < eventAt) eventAt = nextEvent[n], eventTable = n;

        const qint64 until = qMin(qMin(wakeAt, eventAt), kHorizon);
        hall.clock.Advance(until - hall.Now());
        if (random.bounded(200) == 0) {
            // The operator or NTP sets the wall clock, by up to a day either way.
            hall.clock.SetWallClock(hall.clock.Now().addSecs(random.bounded(2 * 86400) - 86400));
            ++jumps;
        }

        if (until == wakeAt) {
            hall.waker->Fire();
            ++wakeUps;
            hall.CheckCounts("wake-up");
            if (QTest::currentTestFailed()) return;
        } else if (until == eventAt) {
            if (hall.openedAt[eventTable] < 0) {
                hall.Open(eventTable);
            } else {
                hall.Checkout(eventTable);
            }
            if (QTest::currentTestFailed()) return;
            nextEvent[eventTable] = plan(eventTable);
            hall.CheckCounts("after a click", false);
            if (QTest::currentTestFailed()) return;
        }
        if (random.bounded(50) == 0) {
            // A read that must be current, between two wake-ups.
            hall.board.CatchUp();
            hall.CheckCounts("read between wake-ups");
            if (QTest::currentTestFailed()) return;
        }
    }

    for (int n = 1; n <= TableBoard::kTables; ++n) {
        if (hall.openedAt[n] < 0) continue;
        QVERIFY(n > 4 || hall.Shown(n) >= 256 * 60);
        hall.Checkout(n);
        if (QTest::currentTestFailed()) return;
    }
    QVERIFY(hall.longestMinutes >= 298 * 60);
    qInfo("%lld simulated hours, %lld wake-ups (%lld after a suspend), %lld wall-clock jumps, "
          "%lld reads, %lld checkouts, longest table %lld h %lld min",
          static_cast<long long>(kHorizon / kHour), static_cast<long long>(wakeUps),
          static_cast<long long>(suspends), static_cast<long long>(jumps), static_cast<long long>(hall.reads),
          static_cast<long long>(hall.checkouts), static_cast<long long>(hall.longestMinutes / 60),
          static_cast<long long>(hall.longestMinutes % 60));
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
