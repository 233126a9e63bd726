// Exact money: reading a text as the checkout reads it, the strict form the books write,
// exact sums, and the fen the books count.

#include <QtTest>
#include <limits>

#include "Money.h"

// Checks the Money type through three table-driven tests and two plain ones. Each _data slot fills
// a table, and Qt Test then runs the slot of the same name without the suffix once per row,
// fetching the cells by column name, so names and types must agree in both places. The lenient
// reader Read reports flags next to its value, while the strict FromText yields an empty optional
// for a text it refuses. Text and FixedText go the other way, and the tests tie both directions
// together. No state is kept between slots.
class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void readStopsWhereTheCheckoutStops_data();
    void readStopsWhereTheCheckoutStops();
    void text_data();
    void text();
    void fromText_data();
    void fromText();
    void sumsAreExact();
    void sumsSaturateInsteadOfWrapping();
};

// The flags are independent of each other: rounded means non-zero digits were dropped after the
// second decimal, whole means the entire text was a number, and inRange concerns size alone. A
// text can therefore give a usable amount and still not be whole.
void TstMoney::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("integer") << "50" << qint64(5000) << false << true << true;
    QTest::newRow("one decimal") << "49.2" << qint64(4920) << false << true << true;
    QTest::newRow("two decimals") << "12.05" << qint64(1205) << false << true << true;
    QTest::newRow("trailing zeros are not rounding")
        << "3.5000" << qint64(350) << false << true << true;
    QTest::newRow("half a fen rounds up") << "0.005" << qint64(1) << true << true << true;
    // The third decimal, 4, decides the direction, so the result is 0 fen, yet rounded is true
    // because something was lost.
    QTest::newRow("below half a fen rounds down")
        << "0.0049999" << qint64(0) << true << true << true;
    // 166.5 fen becomes 167. Binary floating point cannot hold 1.665 exactly, so a reader going
    // through a double could land on either side of the half.
    QTest::newRow("three decimals") << "1.665" << qint64(167) << true << true << true;
    // Rounding works on the magnitude and the sign follows: half a fen becomes 1, then -1.
    // Rounding towards positive infinity would give 0 here.
    QTest::newRow("negative half away from zero") << "-0.005" << qint64(-1) << true << true << true;
    QTest::newRow("float digits of a shown change")
        << "0.7999992" << qint64(80) << true << true << true;
    QTest::newRow("leading blanks") << "  20" << qint64(2000) << false << true << true;
    QTest::newRow("blanks around") << " 20 " << qint64(2000) << false << true << true;
    QTest::newRow("full-width blank") << "\u300020" << qint64(2000) << false << true << true;
    QTest::newRow("plus sign") << "+7" << qint64(700) << false << true << true;
    QTest::newRow("leading point") << ".5" << qint64(50) << false << true << true;
    QTest::newRow("trailing point") << "5." << qint64(500) << false << true << true;
    QTest::newRow("leading zeros") << "007.10" << qint64(710) << false << true << true;
    // Having no number to read clears whole but leaves inRange true, so callers can tell "no
    // number" from "too large".
    QTest::newRow("empty") << "" << qint64(0) << false << false << true;
    QTest::newRow("blanks only") << "   " << qint64(0) << false << false << true;
    QTest::newRow("letters") << "abc" << qint64(0) << false << false << true;
    QTest::newRow("lone minus") << "-" << qint64(0) << false << false << true;
    QTest::newRow("lone point") << "." << qint64(0) << false << false << true;
    // Reading stops at the first character that doesn't fit and keeps the amount gathered so far,
    // here 5000 fen.
    QTest::newRow("number then letters") << "50元" << qint64(5000) << false << false << true;
    QTest::newRow("second point stops") << "1.2.3" << qint64(120) << false << false << true;
    QTest::newRow("full-width digits are no digits")
        << "５０" << qint64(0) << false << false << true;
    // Only the 1 before the letter counts, giving 100 fen rather than a thousand yuan.
    QTest::newRow("exponent is not read") << "1e3" << qint64(100) << false << false << true;
    QTest::newRow("largest in range")
        << "9999999999.99" << qint64(999999999999) << false << true << true;
    // The range applies after rounding: 999999999999.5 fen rounds up to 1000000000000, one past
    // the largest accepted value. The fen fall back to 0 while rounded and whole keep their
    // values.
    QTest::newRow("rounds past the range")
        << "9999999999.995" << qint64(0) << true << true << false;
    QTest::newRow("ten billion") << "10000000000" << qint64(0) << false << true << false;
    // Thirteen digits, but the value is 1, so the limit must go by value and not by the length of
    // the text.
    QTest::newRow("leading zeros do not count")
        << "0000000000001" << qint64(100) << false << true << true;
    QTest::newRow("emoji after") << "20😀" << qint64(2000) << false << false << true;
}

void TstMoney::read() {
    QFETCH(QString, text);
    QFETCH(qint64, fen);
    QFETCH(bool, rounded);
    QFETCH(bool, whole);
    QFETCH(bool, inRange);
    const Money::Reading reading = Money::Read(text);
    QCOMPARE(reading.Fen, fen);
    QCOMPARE(reading.Rounded, rounded);
    QCOMPARE(reading.Whole, whole);
    QCOMPARE(reading.InRange, inRange);
    // Empty holds only for a text with no characters at all. The "blanks only" row expects false
    // here although its other results equal those of the "empty" row.
    QCOMPARE(reading.Empty, text.isEmpty());
}

// The texts the charge rule writes (7 significant digits) read back to the fen they show.
void TstMoney::readStopsWhereTheCheckoutStops_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("books");
    QTest::newRow("18") << "18"
                        << "18";
    QTest::newRow("7.5") << "7.5"
                         << "7.5";
    QTest::newRow("11.25") << "11.25"
                           << "11.25";
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("-4.5") << "-4.5"
                          << "-4.5";
    // 79.99992 fen rounds to 80, which is written as 0.8 without the trailing zero.
    QTest::newRow("0.7999992") << "0.7999992"
                               << "0.8";
    QTest::newRow("-0.7999992") << "-0.7999992"
                                << "-0.8";
    QTest::newRow("0.3333333") << "0.3333333"
                               << "0.33";
    QTest::newRow("10010") << "10010"
                           << "10010";
}

void TstMoney::readStopsWhereTheCheckoutStops() {
    QFETCH(QString, shown);
    QFETCH(QString, books);
    // Only the amount makes the trip through fen and back; the reading's flags play no part in
    // this comparison.
    QCOMPARE(Money::FromFen(Money::Read(shown).Fen).Text(), books);
}

void TstMoney::text_data() {
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("zero") << qint64(0) << "0"
                          << "0.00";
    QTest::newRow("one fen") << qint64(1) << "0.01"
                             << "0.01";
    QTest::newRow("ten fen") << qint64(10) << "0.1"
                             << "0.10";
    QTest::newRow("0.8") << qint64(80) << "0.8"
                         << "0.80";
    QTest::newRow("30") << qint64(3000) << "30"
                        << "30.00";
    QTest::newRow("12.05") << qint64(1205) << "12.05"
                           << "12.05";
    QTest::newRow("-4.5") << qint64(-450) << "-4.5"
                          << "-4.50";
    // The integer part is 0 and integer division of -1 by 100 loses the sign, so the minus has to
    // come from the fen themselves.
    QTest::newRow("-0.01") << qint64(-1) << "-0.01"
                           << "-0.01";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758.07"
                             << "92233720368547758.07";
    // The smallest qint64 has no positive counterpart, so writing it by negating first would
    // overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92233720368547758.08"
                              << "-92233720368547758.08";
}

void TstMoney::text() {
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QFETCH(QString, fixed);
    const Money money = Money::FromFen(fen);
    QCOMPARE(money.Text(), text);
    QCOMPARE(money.FixedText(), fixed);
    // What the books write they read back unchanged.
    QCOMPARE(Money::FromText(text), std::optional<Money>(money));
    // The strict reader has to take both spellings, such as 0.1 and 0.10. Comparing with an
    // optional makes a refused text fail the test instead of dereferencing nothing.
    QCOMPARE(Money::FromText(fixed), std::optional<Money>(money));
}

// In rows where ok is false the fen cell is a filler that is never compared.
void TstMoney::fromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("integer") << "30" << true << qint64(3000);
    QTest::newRow("one decimal") << "0.8" << true << qint64(80);
    QTest::newRow("two decimals") << "-12.05" << true << qint64(-1205);
    // Read rounds this same text to 167 fen; the strict form refuses it, so no digit is lost
    // silently.
    QTest::newRow("three decimals") << "1.665" << false << qint64(0);
    QTest::newRow("leading zero") << "030" << false << qint64(0);
    QTest::newRow("minus zero") << "-0" << false << qint64(0);
    QTest::newRow("plus sign") << "+3" << false << qint64(0);
    QTest::newRow("blank") << " 3" << false << qint64(0);
    QTest::newRow("trailing blank") << "3 " << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("lone point") << "3." << false << qint64(0);
    QTest::newRow("no integer") << ".5" << false << qint64(0);
    QTest::newRow("letters") << "3a" << false << qint64(0);
    // One fen beyond qint64 is refused, not clamped as sums are.
    QTest::newRow("one past the largest") << "92233720368547758.08" << false << qint64(0);
    QTest::newRow("one past the smallest") << "-92233720368547758.09" << false << qint64(0);
    QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
}

void TstMoney::fromText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, fen);
    const std::optional<Money> money = Money::FromText(text);
    QCOMPARE(money.has_value(), ok);
    // A refused text leaves the optional empty, and dereferencing it would be undefined behaviour.
    if (ok) QCOMPARE(money->Fen(), fen);
}

void TstMoney::sumsAreExact() {
    // A float sum of 0.1 ten thousand times drifts; the books' sum does not.
    Money sum;
    const Money tenth = *Money::FromText(QStringLiteral("0.1"));
    // Each step adds 10 fen, so the total is 100000 fen, or 1000. This also relies on a
    // default-constructed Money being zero.
    for (int i = 0; i < 10000; ++i) sum += tenth;
    QCOMPARE(sum.Text(), QStringLiteral("1000"));
    QCOMPARE((*Money::FromText("50") - *Money::FromText("49.2")).Text(), QStringLiteral("0.8"));
    QCOMPARE((*Money::FromText("49.2") - *Money::FromText("50")).Text(), QStringLiteral("-0.8"));
    QVERIFY(*Money::FromText("0.8") < *Money::FromText("0.81"));
    // A negative operand shows that the order is by signed value, not by magnitude.
    QCOMPARE(Min(Money::FromFen(3), Money::FromFen(-3)), Money::FromFen(-3));
    QCOMPARE(Max(Money::FromFen(3), Money::FromFen(-3)), Money::FromFen(3));
    QCOMPARE((-Money::FromFen(5)).Fen(), qint64(-5));
}

// Signed overflow is undefined in C++, so each operator must stay at the nearer end of qint64 when
// the true result lies outside it. Both ends are tried through addition and subtraction, since
// subtracting a negative amount can overflow upwards.
void TstMoney::sumsSaturateInsteadOfWrapping() {
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QCOMPARE((Money::FromFen(max) + Money::FromFen(1)).Fen(), max);
    QCOMPARE((Money::FromFen(min) - Money::FromFen(1)).Fen(), min);
    QCOMPARE((Money::FromFen(min) + Money::FromFen(-1)).Fen(), min);
    QCOMPARE((Money::FromFen(max) - Money::FromFen(-1)).Fen(), max);
    // The true result is one more than max, so it is clamped to max; negating twice therefore does
    // not return min.
    QCOMPARE((-Money::FromFen(min)).Fen(), max);
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
