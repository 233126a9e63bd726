// A click on a table's picture: the message, the two questions and what each answer does.

#include <QtTest>

#include "Clock.h"
#include "ScriptedPrompter.h"
#include "TableBoard.h"
#include "TableClick.h"
#include "Waker.h"

namespace {
// Wires a real board to scripted answers. The lambdas read and write this Rig through this, so
// loggedIn can be changed after construction and counts at the next click; a copied Rig would
// still point at the first one. click comes last because it uses the members above it.
struct Rig {
    ManualClock clock;
    FakeWaker* waker = new FakeWaker;
    TableBoard board{clock, waker};
    ScriptedPrompter prompts;
    bool loggedIn = true;
    QList<int> checkouts;
    TableClick click{board, prompts, [this] { return loggedIn; },
                     [this](int n) { checkouts << n; }};
};
}  // namespace

// Follows a click through its three gates: login, the state of the table, and the answer to one
// question. A yes opens an idle table here on the board, but for a table in use it only passes the
// number on to the checkout callback.
class TstTableClick : public QObject {
    Q_OBJECT
private slots:
    void questionTexts();
    void notLoggedIn_data();
    void notLoggedIn();
    void idleTable_data();
    void idleTable();
    void tableInUse_data();
    void tableInUse();
};

// The expected texts use curly quotes, written as escapes so they can't be mistaken for straight
// ones.
void TstTableClick::questionTexts() {
    QCOMPARE(TableClick::CheckoutQuestion(3), QStringLiteral("\u201C3\u201D号桌是否确定结账？"));
    QCOMPARE(TableClick::OpenQuestion(10), QStringLiteral("\u201C10\u201D号桌是否确定开桌？"));
}

void TstTableClick::notLoggedIn_data() {
    QTest::addColumn<bool>("inUse");
    QTest::newRow("idle") << false;
    QTest::newRow("in use") << true;
}

void TstTableClick::notLoggedIn() {
    QFETCH(bool, inUse);
    Rig r;
    if (inUse) r.board.OpenTable(4);
    r.loggedIn = false;
    // A yes is ready, so if the login check let the click through, the table would change or a
    // checkout would start and be seen below.
    r.prompts.yesNo << true;
    r.click.ClickTable(4);
    QCOMPARE(r.prompts.Messages(), QStringList{QStringLiteral("未登录: 请先登录！")});
    // Messages and questions share this list, so a size of 1 means the login message was all that
    // appeared.
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.board.Table(4).IsInUse(), inUse);
    QVERIFY(r.checkouts.isEmpty());
}

void TstTableClick::idleTable_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("yes");
    QTest::newRow("3 yes") << 3 << true;
    QTest::newRow("3 no") << 3 << false;
    QTest::newRow("10 yes") << 10 << true;
}

void TstTableClick::idleTable() {
    QFETCH(int, table);
    QFETCH(bool, yes);
    Rig r;
    r.prompts.yesNo << yes;
    r.click.ClickTable(table);
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.prompts.asked[0].What, ScriptedPrompter::Kind::YesNo);
    QCOMPARE(r.prompts.asked[0].Text, TableClick::OpenQuestion(table));
    QCOMPARE(r.prompts.asked[0].Title, QStringLiteral("开桌"));
    QCOMPARE(r.board.Table(table).IsInUse(), yes);
    // The opening time is the manual clock's default start; on a no the idle text must be
    // untouched.
    QCOMPARE(r.board.Table(table).OpenTime,
             yes ? QStringLiteral("14:05:12") : QStringLiteral("00:00:00"));
    QVERIFY(r.checkouts.isEmpty());
}

void TstTableClick::tableInUse_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TstTableClick::tableInUse() {
    QFETCH(bool, yes);
    Rig r;
    r.board.OpenTable(3);
    // Five minutes on the table let the checks below tell a table left alone from one reset or
    // opened anew.
    r.clock.Advance(5 * TableBoard::kMinuteMs);
    r.board.CatchUp();
    r.prompts.yesNo << yes;
    r.click.ClickTable(3);
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.prompts.asked[0].Text, TableClick::CheckoutQuestion(3));
    QCOMPARE(r.prompts.asked[0].Title, QStringLiteral("结账"));
    // The callback gets the table's number once on yes and isn't called on no.
    QCOMPARE(r.checkouts, yes ? QList<int>{3} : QList<int>{});
    // Either way the table is still in use and counting; only the finish of a checkout resets it.
    QVERIFY(r.board.Table(3).IsInUse());
    QCOMPARE(r.board.Table(3).OpenTime, QStringLiteral("14:05:12"));
    QCOMPARE(r.board.Table(3).Minutes, QStringLiteral("5"));
    QVERIFY(r.waker->Armed());
}

QTEST_GUILESS_MAIN(TstTableClick)
#include "tst_tableclick.moc"
