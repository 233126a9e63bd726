// The figures of a shift and a business day against hand-worked evenings: cash with change,
// split payments, 少收, voids, cash put in and taken out, 挂账 repaid, a table carried over
// a shift close, a night past midnight that is one business day, a business-day start
// changed between two closes; and the same figures read from a journal the books wrote.

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "Evening.h"
#include "ReportReading.h"
#include "ShiftClose.h"

namespace {

// "[MM-DD ]HH:MM step" on 2026-12-24 unless a day is given.
void Play(Evening* e, const QStringList& steps) {
    // Steps go to the evening in the order written, not sorted by time. Only the first word is
    // searched for a dash, so the "-" that stands for an empty received amount is never taken for
    // a day: "12-25 00:01 pay 3 30 -" becomes the time 2026-12-25 00:01 and the step "pay 3 30 -".
    for (const QString& s : steps) {
        QStringList w = s.split(' ');
        QString day = "12-24";
        if (w[0].contains('-')) day = w.takeFirst();
        const QString time = w.takeFirst();
        e->Step("2026-" + day + " " + time, w.join(' '));
    }
}

// Builds a fresh state from the evening's whole list on each call, so a test can add lines and
// call it again without counting anything twice. The day start is in minutes after midnight; 360
// is 06:00.
ShiftState StateOf(const Evening& e, int dayStart = 360) {
    ShiftState s(dayStart);
    for (const JournalLine& l : e.Lines()) s.Visit(l);
    return s;
}

// The parsed result is dereferenced without a test, so this is only for literals that are valid
// amounts: "49.99" gives 4999.
qint64 Fen(const QString& yuan) { return Money::FromText(yuan)->Fen(); }

}  // namespace

// Each test builds its own Evening, so no figures pass from one slot to the next and they can run
// in any order. A slot ending in _data feeds its rows to the slot of the same name.
class TestShiftClose : public QObject {
    Q_OBJECT
private slots:
    void Figures_data();
    void Figures();
    void CountAgainstExpected_data();
    void CountAgainstExpected();
    void TableCarriedOverIsSettledInTheNextShift();
    void ProgramEndListsTablesNotSettled();
    void HandOverProposesCountedLessHandedOver();
    void NothingToCloseAfterAClose_data();
    void NothingToCloseAfterAClose();
    void NightPastMidnightIsOneBusinessDay();
    void StartChangedBetweenClosesMovesNoLine();
    void ReadFromTheJournalFile();
    void ReadOnCostsTheNewLinesOnly();
    void ReportReadOffTheThreadStopsWhenAsked();
};

// Amounts are text in yuan and are compared as text, so they must be written the way Money prints
// them: 49.2, not 49.20. Takings and voids are separate columns because a void does not lower the
// takings.
void TestShiftClose::Figures_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expectedCash");
    QTest::addColumn<QString>("takings");
    QTest::addColumn<QString>("voids");
    QTest::addColumn<QString>("shortPaid");
    QTest::addColumn<QString>("other");  // "METHOD=EXPECTED" of a second method, or empty

    // Sale 60, paid 100, change 40: 60 in the drawer, not 100.
    QTest::newRow("cash with change") << QStringList{"19:10 pay 1 60 100"} << "60"
                                      << "60"
                                      << "0"
                                      << "0"
                                      << "";
    // A dash as the received amount means the exact sum due, so no change comes into it and the
    // drawer gains the same 49.2 as the takings.
    QTest::newRow("received empty is the amount due") << QStringList{"19:10 pay 1 49.2 -"} << "49.2"
                                                      << "49.2"
                                                      << "0"
                                                      << "0"
                                                      << "";
    // Due 90, with 50 by voucher and a 50 note in cash. The voucher leaves 40 to pay, so 10 goes
    // back as change and the drawer is expected to hold 40, while the takings are the full 90.
    QTest::newRow("voucher and cash") << QStringList{"20:00 pay 2 90 50 团购券 现金 50"} << "40"
                                      << "90"
                                      << "0"
                                      << "0"
                                      << "团购券=50";
    // Due 45 and received 40: the takings are what was really received, and the missing 5 is kept
    // in a figure of its own instead of being counted as cash.
    QTest::newRow("少收") << QStringList{"20:10 pay 3 45 40"} << "40"
                          << "40"
                          << "0"
                          << "5"
                          << "";
    QTest::newRow("wechat is no cash") << QStringList{"20:40 pay 4 30 - 微信"} << "0"
                                       << "30"
                                       << "0"
                                       << "0"
                                       << "微信=30";
    // The refund takes the 60 out of the drawer again, so the expected cash is 0. The takings
    // still show 60 and the voids show 60 beside them.
    QTest::newRow("void refunded in cash")
        << QStringList{"19:10 pay 1 60 100", "19:20 void 1 yes 现金"} << "0"
        << "60"
        << "60"
        << "0"
        << "";
    // The refund lowers the method it was paid back by, so 微信 ends at 60 − 60 = 0 and the drawer
    // is never touched.
    QTest::newRow("void refunded by wechat")
        << QStringList{"19:10 pay 1 60 - 微信", "19:20 void 1 yes 微信"} << "0"
        << "60"
        << "60"
        << "0"
        << "微信=0";
    // Without a refund the money stays where it was: the void is counted as 60, yet the drawer is
    // still expected to hold 60.
    QTest::newRow("void not refunded")
        << QStringList{"19:10 pay 1 60 100", "19:20 void 1 no"} << "60"
        << "60"
        << "60"
        << "0"
        << "";
    // 200 − 15 + 100 = 285. These movements change only the drawer; none of them is a sale, so the
    // takings stay 0.
    QTest::newRow("float, cash put in and taken out")
        << QStringList{"18:06 float 200", "20:20 out 15", "20:30 in 100"} << "285"
        << "0"
        << "0"
        << "0"
        << "";
    // The sale counts once, when it is put on account. The repayment moves 30 from 挂账 to cash,
    // leaving 挂账 at 0 and the takings at 30, not 60.
    QTest::newRow("挂账 then repaid in cash")
        << QStringList{"19:10 pay 1 30 - 挂账", "21:00 repay 王五 30 现金"} << "30"
        << "30"
        << "0"
        << "0"
        << "挂账=0";
    // As in the row before, but the 30 lands under the method used to repay, so the drawer is
    // expected to stay empty.
    QTest::newRow("挂账 repaid by alipay")
        << QStringList{"19:10 pay 1 30 - 挂账", "21:00 repay 王五 30 支付宝"} << "0"
        << "30"
        << "0"
        << "0"
        << "支付宝=30";
    // The evening worked by hand: 200 + 60 + 40 + 40 + 100 − 15 − 60 + 25 = 390.
    QTest::newRow("the whole evening") << QStringList{"18:06 float 200",
                                                      "18:10 open 1",
                                                      "19:10 pay 1 60 100",
                                                      "18:30 open 2",
                                                      "20:00 pay 2 90 50 团购券 现金 50",
                                                      "20:10 pay 3 45 40",
                                                      "20:20 out 15",
                                                      "20:30 in 100",
                                                      "20:40 pay 4 30 - 微信",
                                                      "20:50 void 1 yes 现金",
                                                      "20:55 pay 6 25 - 挂账",
                                                      "21:00 repay 王五 25 现金",
                                                      "21:30 open 5"}
                                       << "390"
                                       << "245"
                                       << "60"
                                       << "5"
                                       << "团购券=50";
}

// Checks one row against a state built from its steps. In the whole evening the takings are 60 +
// 90 + 40 + 30 + 25 = 245: the voided 60 is still in, the 5 of 少收 is not, and the repayment adds
// nothing.
void TestShiftClose::Figures() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expectedCash);
    QFETCH(QString, takings);
    QFETCH(QString, voids);
    QFETCH(QString, shortPaid);
    QFETCH(QString, other);
    Evening e;
    Play(&e, steps);
    const ShiftState s = StateOf(e);
    QCOMPARE(Money::FromFen(s.Shift().ExpectedCashFen()).Text(), expectedCash);
    QCOMPARE(Money::FromFen(s.Shift().TakingsFen()).Text(), takings);
    QCOMPARE(Money::FromFen(s.Shift().VoidsFen()).Text(), voids);
    QCOMPARE(Money::FromFen(s.Shift().ShortFen()).Text(), shortPaid);
    // Rows that concern cash alone leave this column empty. Otherwise the text is cut at the
    // equals sign, so "团购券=50" asks for the expected sum of 团购券 and compares it with 50.
    if (!other.isEmpty()) {
        const QString method = other.section('=', 0, 0);
        QCOMPARE(Money::FromFen(s.Shift().ExpectedFen(method)).Text(), other.section('=', 1));
    }
}

// The rows sit on both sides of the limit, to the fen. A difference equal to the limit passes: 50
// against 60 is −10 and needs nobody, while 49.99 gives −10.01 and does. The sign is counted less
// expected, and the limit applies in both directions.
void TestShiftClose::CountAgainstExpected_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<bool>("needsAdministrator");
    // Expected 60.
    QTest::newRow("even") << "60"
                          << "0"
                          << "0" << false;
    QTest::newRow("短款 within the limit") << "55"
                                           << "10"
                                           << "-5" << false;
    QTest::newRow("短款 at the limit") << "50"
                                       << "10"
                                       << "-10" << false;
    QTest::newRow("短款 above the limit") << "49.99"
                                          << "10"
                                          << "-10.01" << true;
    QTest::newRow("长款 above the limit") << "70.01"
                                          << "10"
                                          << "10.01" << true;
    // A limit of 0 does not switch the check off: the smallest difference then needs the
    // administrator, while the even count in the first row does not.
    QTest::newRow("any difference without a limit") << "60.1"
                                                    << "0"
                                                    << "0.1" << true;
}

void TestShiftClose::CountAgainstExpected() {
    QFETCH(QString, counted);
    QFETCH(QString, limit);
    QFETCH(QString, difference);
    QFETCH(bool, needsAdministrator);
    Evening e;
    // The second payment is there to give the comparison a method that nobody counts. It leaves
    // the expected cash at 60.
    Play(&e, {"19:10 pay 1 60 100", "19:30 pay 2 20 - 微信"});
    const ShiftState s = StateOf(e);
    ShiftCount count;
    count.CountedFen.insert("现金", Fen(counted));
    const QList<CountLine> lines = s.Compare(count);
    // A method with expected money gets a line even when no count was entered for it, and cash
    // comes first.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].Method, QStringLiteral("现金"));
    QCOMPARE(Money::FromFen(lines[0].DifferenceFen).Text(), difference);
    QCOMPARE(lines[1].Method, QStringLiteral("微信"));
    QVERIFY(!lines[1].Counted);  // not counted: no difference made up
    // The uncounted 20 of 微信 must not weigh in here: the even row expects false although that line
    // has no count.
    QCOMPARE(ShiftState::NeedsAdministrator(lines, Fen(limit)), needsAdministrator);
}

void TestShiftClose::TableCarriedOverIsSettledInTheNextShift() {
    Evening e;
    // Table 4 is opened and paid before the close, so table 3 alone is still in use and has to be
    // carried over.
    Play(&e, {"18:10 open 3", "19:00 open 4", "19:10 pay 4 25 -"});
    ShiftState first = StateOf(e);
    QCOMPARE(first.InUse().size(), 1);
    QCOMPARE(first.InUse().first().Table, 3);
    ShiftCount count;
    count.CountedFen.insert("现金", Fen("25"));
    // CloseEvent only builds the event. It counts as a close once it is added to the evening
    // below.
    const JournalEvent close = first.CloseEvent("张三", count, Evening::At("2026-12-24 22:00"));
    QString carried;
    for (const auto& [k, v] : close.Details) {
        if (k == ShiftState::CarriedDetail()) carried = v;
    }
    // Table, opening time and minutes played so far: 18:10 to 22:00 is 3 hours 50 minutes, hence
    // 230.
    QCOMPARE(carried, QStringLiteral("3@2026-12-24 18:10:00/230"));
    e.Add("2026-12-24 22:00", close);
    // Changed only after the close has been added, so that the payment that follows is booked
    // under the new cashier.
    e.SetCashier("李四");
    Play(&e, {"23:10 pay 3 150 200"});
    const ShiftState second = StateOf(e);
    // The whole 150 belongs to the shift in which the table is paid, and to the cashier who took
    // it. Nothing is split off for the time played before the close, and the cashier who opened
    // the table does not appear in this shift at all.
    QCOMPARE(second.Shift().TakingsFen(), Fen("150"));
    QCOMPARE(second.Shift().ByOperator().value("李四").TakingsFen, Fen("150"));
    QVERIFY(!second.Shift().ByOperator().contains("张三"));
    QVERIFY(second.InUse().isEmpty());
    QCOMPARE(second.Shift().FirstSeq(), 5);
}

void TestShiftClose::ProgramEndListsTablesNotSettled() {
    Evening e;
    Play(&e, {"18:10 open 3", "19:00 end 3", "19:05 pay 1 10 -"});
    const ShiftState s = StateOf(e);
    // A table ended with the program leaves the tables in use and is listed here instead, so its
    // unpaid time is not lost from the report. Table 1, which was paid, must not show up.
    QCOMPARE(s.Shift().EndedInUse().size(), 1);
    QCOMPARE(s.Shift().EndedInUse().first().Table, 3);
    // The steps lie 50 minutes apart, from 18:10 to 19:00, so the 30 is not worked out from those
    // two times.
    QCOMPARE(s.Shift().EndedInUse().first().Minutes, 30);
    QCOMPARE(s.Shift().ByOperator().value("张三").EndedInUse, 1);
    QVERIFY(s.InUse().isEmpty());
}

void TestShiftClose::HandOverProposesCountedLessHandedOver() {
    Evening e;
    Play(&e, {"18:06 float 200", "19:10 pay 1 60 100"});
    ShiftState s = StateOf(e);
    // Before any close there is nothing to propose, even though a float was entered in this shift.
    QVERIFY(!s.FloatPending());
    ShiftCount count;
    // Expected is 260, so the count is 5 short. The next float must follow from what was counted:
    // 255 − 170 = 85, where the expected sum would give 90.
    count.CountedFen.insert("现金", Fen("255"));
    count.HandedOverFen = Fen("170");
    e.Add("2026-12-24 22:00", s.CloseEvent("张三", count, Evening::At("2026-12-24 22:00")));
    s = StateOf(e);
    QVERIFY(s.FloatPending());
    QCOMPARE(s.ProposedFloatFen(), Fen("85"));
    // The close has reset the figures, and its own line is not the first line of the new shift.
    QCOMPARE(s.Shift().Lines(), 0);
    e.SetCashier("李四");
    Play(&e, {"22:05 float 85", "23:00 pay 2 20 -"});
    s = StateOf(e);
    QVERIFY(!s.FloatPending());
    // 85 + 20 = 105. The proposed float is only a suggestion: if it were added to the drawer as
    // well as the confirmed one, this would be 190.
    QCOMPARE(s.Shift().ExpectedCashFen(), Fen("105"));
}

// Decides which lines make a new shift worth closing. Lines that the program or a login leaves
// behind do not; a table, a float or money does.
void TestShiftClose::NothingToCloseAfterAClose_data() {
    QTest::addColumn<bool>("closed");        // a shift close before the steps
    QTest::addColumn<QStringList>("after");  // kinds of the lines after it
    QTest::addColumn<bool>("nothing");
    // With no close before it, even a lone start line is enough for a shift that can be closed.
    QTest::newRow("the first shift ever") << false << QStringList{"开机"} << false;
    QTest::newRow("just closed") << true << QStringList{} << true;
    // What a restart after a kill writes by itself.
    QTest::newRow("start, login, tables resumed, problems")
        << true << QStringList{"开机", "恢复球桌", "登录", "账本问题", "问题已告知", "日结"}
        << true;
    QTest::newRow("a table opened") << true << QStringList{"开机", "开桌"} << false;
    QTest::newRow("the float confirmed") << true << QStringList{"登录", "备用金"} << false;
    QTest::newRow("a checkout") << true << QStringList{"结账"} << false;
    // The line for the unsettled table counts, although the shutdown line stands after it.
    QTest::newRow("a table ended with the program")
        << true << QStringList{"未结账关闭", "关机"} << false;
}

void TestShiftClose::NothingToCloseAfterAClose() {
    QFETCH(bool, closed);
    QFETCH(QStringList, after);
    QFETCH(bool, nothing);
    Evening e;
    Play(&e, {"19:10 pay 1 60 100"});
    if (closed) {
        ShiftCount count;
        count.CountedFen.insert("现金", Fen("60"));
        // The close is made from the state as it is before the close line is added, then joins the
        // same list that the state is rebuilt from.
        e.Add("2026-12-24 22:00",
              StateOf(e).CloseEvent("张三", count, Evening::At("2026-12-24 22:00")));
    }
    for (const QString& kind : after) {
        // Only the kind and a table number are filled in, with no amount or details, so the answer
        // has to come from the kind of line.
        JournalEvent ev;
        ev.Kind = kind;
        ev.Table = 2;
        e.Add("2026-12-24 22:30", ev);
    }
    QCOMPARE(StateOf(e).NothingToClose(), nothing);
}

void TestShiftClose::NightPastMidnightIsOneBusinessDay() {
    Evening e;
    // Payments on both sides of midnight and of the 06:00 start. The last falls exactly on the
    // start and so belongs to the 25th.
    Play(&e, {"12-24 18:00 pay 1 10 -", "12-24 23:59 pay 2 20 -", "12-25 00:01 pay 3 30 -",
              "12-25 03:00 pay 4 40 -", "12-25 06:00 pay 5 50 -"});
    QTemporaryDir dir;
    // The day's figures come from lines, visited as the reader would.
    BooksTally day(360);
    for (const JournalLine& l : e.Lines()) {
        // The caller picks the lines of the day; the tally adds up whatever it is shown. 10 + 20 +
        // 30 + 40 = 100, without the 50 paid at 06:00.
        if (BusinessDay::OfLine(l, 360) == QDate(2026, 12, 24)) day.Visit(l);
    }
    QCOMPARE(day.TakingsFen(), Fen("100"));
    QCOMPARE(day.ByDay().keys(), (QList<QDate>{QDate(2026, 12, 24)}));
    const ShiftState s = StateOf(e);
    // The day passed in is not listed itself: the 25th already has a payment, but only the 24th is
    // reported as still to be closed.
    QCOMPARE(s.UnclosedDays(QDate(2026, 12, 25)), (QList<QDate>{QDate(2026, 12, 24)}));
    e.Add("2026-12-25 06:30", DayCloseEvent("管理员", QDate(2026, 12, 24), 1, 4, "abcdefgh"));
    // Asked a day later, the 24th is gone because of its close, and the 25th now appears.
    QVERIFY(StateOf(e).UnclosedDays(QDate(2026, 12, 26)) == (QList<QDate>{QDate(2026, 12, 25)}));
}

void TestShiftClose::StartChangedBetweenClosesMovesNoLine() {
    // 05:00 on the 25th is the 24th's night under a 06:00 start; the administrator then
    // moves the start to 04:00: the line written before stays on the 24th, the same hour a
    // day later falls on the 26th.
    Evening e;
    Play(&e, {"12-25 05:00 pay 1 10 -"});
    e.SetDayStart(4 * 60);
    Play(&e, {"12-26 05:00 pay 2 20 -"});
    // The tally is given the new start on purpose. If it applied that start to the old line, 05:00
    // on the 25th would fall on the 25th, which the last check rules out.
    BooksTally tally(4 * 60);
    for (const JournalLine& l : e.Lines()) tally.Visit(l);
    QCOMPARE(tally.ByDay().value(QDate(2026, 12, 24)).TakingsFen, Fen("10"));
    QCOMPARE(tally.ByDay().value(QDate(2026, 12, 26)).TakingsFen, Fen("20"));
    QVERIFY(!tally.ByDay().contains(QDate(2026, 12, 25)));
}

void TestShiftClose::ReadFromTheJournalFile() {
    // The books write the journal; the close reads it back to the same figures.
    QTemporaryDir dir;
    const QString path = dir.filePath("账本/流水.txt");
    Books books(path);
    QVERIFY(books.Open(JournalMark(), {}, Evening::At("2026-12-24 18:00")).Ok);
    Evening e;
    Play(&e, {"18:06 float 200", "18:10 open 1", "19:10 pay 1 60 100", "20:20 out 15",
              "20:40 pay 2 30 - 微信", "21:30 open 5"});
    // The evening serves as a script: its lines are recorded again through the books with their
    // own times, so the file holds the same events as the list in memory.
    for (const JournalLine& l : e.Lines()) {
        JournalEvent ev{l.Kind, l.Operator, l.Table, l.Amount, l.AmountFen, l.Details};
        QVERIFY(books.Record(ev, l.When));
    }
    ShiftState s;
    QString error;
    QVERIFY2(s.Read(path, &error), qPrintable(error));
    // Opening the books must not add a line that the shift counts, or this would be more than the
    // evening's own lines.
    QCOMPARE(s.Shift().Lines(), e.Lines().size());
    // 200 + 60 − 15 = 245. The 30 by 微信 is in the takings of 90 but not in the drawer.
    QCOMPARE(s.Shift().ExpectedCashFen(), Fen("245"));
    QCOMPARE(s.Shift().ExpectedFen("微信"), Fen("30"));
    QCOMPARE(s.Shift().GrandTakingsFen(), Fen("90"));
    // Table 1 was paid, so only table 5 is left.
    QCOMPARE(s.InUse().size(), 1);
    QCOMPARE(s.Shift().LastChain().size(), 64);
    BooksTally day;
    // The day's report reads the same file by a separate call and must arrive at the same takings
    // as the shift.
    QVERIFY(ReadDay(path, QDate(2026, 12, 24), 360, &day));
    QCOMPARE(day.TakingsFen(), Fen("90"));
}

void TestShiftClose::ReadOnCostsTheNewLinesOnly() {
    // A login or a close reads on from where the last one stopped: the bytes read are those
    // of the new lines, however long the journal already is; a journal that is not the one
    // read before (an older copy put back) is read again whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("账本/流水.txt");
    Books books(path);
    QVERIFY(books.Open(JournalMark(), {}, Evening::At("2026-12-24 18:00")).Ok);
    // A fresh Evening on each call, so only the n new payments are recorded and not those of
    // earlier calls. A failing QVERIFY in here returns from the lambda, not from the test, though
    // the test is still marked as failed.
    auto record = [&](int n, const QString& when) {
        Evening e;
        QStringList steps;
        for (int i = 0; i < n; ++i) steps << QStringLiteral("pay 1 10 -");
        for (const QString& st : steps) e.Step(when, st);
        for (const JournalLine& l : e.Lines()) {
            QVERIFY(books.Record({l.Kind, l.Operator, l.Table, l.Amount, l.AmountFen, l.Details},
                                 l.When));
        }
    };
    record(200, "2026-12-24 19:00");
    ShiftState s;
    QVERIFY(s.Read(path));
    const qint64 whole = s.BytesRead();
    QCOMPARE(s.Shift().Checkouts(), 200);
    const qint64 before = QFileInfo(path).size();
    // Kept before more lines are added, to be put back later. The lambda returns a value, so
    // QVERIFY, which returns nothing, cannot be used inside it.
    const QByteArray older = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    record(5, "2026-12-24 20:00");
    // The same state object must be used again, since it holds the place where the last read
    // stopped.
    QVERIFY(s.Read(path));
    QCOMPARE(s.BytesRead(), QFileInfo(path).size() - before);
    // Five lines against two hundred is about a fortieth, so a twentieth leaves room for lines of
    // differing length and still fails if the file is read whole.
    QVERIFY(s.BytesRead() < whole / 20);
    QCOMPARE(s.Shift().Checkouts(), 205);
    QVERIFY(s.Read(path));
    // The byte count is that of the last read, not a running total. With nothing new it is 0, and
    // the checkouts must not be counted a second time.
    QCOMPARE(s.BytesRead(), 0);
    QCOMPARE(s.Shift().Checkouts(), 205);

    // The older copy back: shorter, read again whole.
    {
        // The block closes the file, and so flushes it, before the state reads it again.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(older);
    }
    QVERIFY(s.Read(path));
    // Back to 200, not 405: the figures gathered before have to be dropped when the file is read
    // from its beginning.
    QCOMPARE(s.Shift().Checkouts(), 200);
    QCOMPARE(s.BytesRead(), before);
}

void TestShiftClose::ReportReadOffTheThreadStopsWhenAsked() {
    QTemporaryDir dir;
    const QString path = dir.filePath("账本/流水.txt");
    Books books(path);
    QVERIFY(books.Open(JournalMark(), {}, Evening::At("2026-12-24 18:00")).Ok);
    Evening e;
    for (int i = 0; i < 50; ++i) e.Step("2026-12-24 19:00", "pay 1 10 -");
    for (const JournalLine& l : e.Lines())
        QVERIFY(
            books.Record({l.Kind, l.Operator, l.Table, l.Amount, l.AmountFen, l.Details}, l.When));
    const QDate day(2026, 12, 24);

    // A stop asked for before the first line: nothing is counted, and it is no figure.
    std::atomic_bool stop{true};
    BooksTally tally;
    QString error;
    // A stopped read returns false like a failed one. The empty error text is what tells the two
    // apart.
    QVERIFY(!ReadDays(path, day, day, 360, &tally, nullptr, &error, &stop));
    QCOMPARE(tally.Lines(), 0);
    QVERIFY(error.isEmpty());

    ReportReading reading;
    QSignalSpy done(&reading, &ReportReading::Done);
    reading.Start(path, day, day, 360);
    QVERIFY(reading.Running());
    // Done arrives through the event loop, which the spy runs while it waits; ten seconds is only
    // the upper bound. The tally then holds 50 × 10 = 500.
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(reading.Tally().TakingsFen(), Fen("500"));
    QVERIFY(!reading.Running());

    // Stopped: over when Stop returns, and its figures never come.
    reading.Start(path, day.addDays(1), day.addDays(1), 360);
    reading.Stop();
    QVERIFY(!reading.Running());
    // Delivers whatever may still be queued, so that a late Done is caught by the count below
    // instead of slipping in after the test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 1);
    QCOMPARE(reading.Tally().TakingsFen(), Fen("500"));

    // A second start gives up the first: only the second's figures come.
    reading.Start(path, day.addDays(1), day.addDays(1), 360);
    // Started while the first may still be running. The first is for the empty day and the second
    // for the full one, so the 500 shows whose figures came, and a total of two signals shows that
    // the first sent none.
    reading.Start(path, day, day, 360);
    QVERIFY(done.wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 2);
    QCOMPARE(reading.Tally().TakingsFen(), Fen("500"));
}

// The reading's signal needs an event loop but no window, so a main with only a core application
// is enough.
QTEST_GUILESS_MAIN(TestShiftClose)
#include "tst_shiftclose.moc"
