// The charge rule, the amount format and the one text-to-number conversion.

#include <QtTest>

#include "ChargeRule.h"

// Pins down three pure conversions that the amounts depend on: time and price to a charge, a
// charge to text, and text to a number. Each has its own table of rows, and the charges are
// compared as formatted text, so those rows exercise the formatter as well. Prices and amounts are
// single-precision floats throughout, and several rows fix what that precision does to the visible
// digits.
class TstChargeRule : public QObject {
    Q_OBJECT
private slots:
    void charge_data();
    void charge();
    void format_data();
    void format();
    void readNumber_data();
    void readNumber();
};

// Whole hours cost the full price; the minutes left over add nothing up to 5, half from 6 to 35
// and a full hour from 36. So 2 h 40 min at 6 is 12 + 6 = 18. The literals carry u and f because
// QtTest requires the exact column type.
void TstChargeRule::charge_data() {
    QTest::addColumn<unsigned>("hours");
    QTest::addColumn<unsigned>("minutes");
    QTest::addColumn<float>("price");
    QTest::addColumn<QString>("due");
    QTest::newRow("5 min free") << 0u << 5u << 6.0f << "0";
    QTest::newRow("6 min half") << 0u << 6u << 6.0f << "3";
    QTest::newRow("35 min half") << 0u << 35u << 6.0f << "3";
    QTest::newRow("36 min full") << 0u << 36u << 6.0f << "6";
    QTest::newRow("2h40 at 6") << 2u << 40u << 6.0f << "18";
    QTest::newRow("1h20 at 8") << 1u << 20u << 8.0f << "12";
    QTest::newRow("3h0 at 10") << 3u << 0u << 10.0f << "30";
    QTest::newRow("1h10 at 5") << 1u << 10u << 5.0f << "7.5";
    QTest::newRow("1h5 at 5") << 1u << 5u << 5.0f << "5";
    QTest::newRow("1h36 at 5") << 1u << 36u << 5.0f << "10";
    QTest::newRow("fractional price") << 1u << 10u << 7.5f << "11.25";
    QTest::newRow("zero") << 0u << 0u << 6.0f << "0";
    // Hours kept in a byte would wrap to 0 here and charge nothing; the right sum is 256 x 6 =
    // 1536.
    QTest::newRow("past 255 hours") << 256u << 5u << 6.0f << "1536";
    QTest::newRow("1000 hours") << 1000u << 40u << 10.0f << "10010";
}

void TstChargeRule::charge() {
    QFETCH(unsigned, hours);
    QFETCH(unsigned, minutes);
    QFETCH(float, price);
    QFETCH(QString, due);
    QCOMPARE(FormatAmount(ComputeCharge(hours, minutes, price)), due);
}

// Amounts are written with up to seven significant digits, without trailing zeros and without an
// exponent, however large or small.
void TstChargeRule::format_data() {
    QTest::addColumn<float>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("18") << 18.0f << "18";
    QTest::newRow("2.5") << 2.5f << "2.5";
    QTest::newRow("0") << 0.0f << "0";
    // Negative zero compares equal to zero but keeps its sign bit, which must not reach the text.
    QTest::newRow("-0") << -0.0f << "0";
    QTest::newRow("-4.5") << -4.5f << "-4.5";
    QTest::newRow("0.25") << 0.25f << "0.25";
    QTest::newRow("11.25") << 11.25f << "11.25";
    // 49.2 has no exact float, so the difference falls just short of 0.8, and seven digits are
    // enough to show it.
    QTest::newRow("50 - 49.2") << 50.0f - 49.2f << "0.7999992";
    QTest::newRow("49.2 - 50") << 49.2f - 50.0f << "-0.7999992";
    QTest::newRow("0.1 rounds to 7 digits") << 0.1f << "0.1";
    QTest::newRow("1/3") << 1.0f / 3.0f << "0.3333333";
    QTest::newRow("rounding carries") << 9.9999999f << "10";
    QTest::newRow("1234567") << 1234567.0f << "1234567";
    // Past seven digits the rest are filled with zeros, so the length of the number is kept.
    QTest::newRow("beyond 7 integer digits") << 123456789.0f << "123456800";
    QTest::newRow("tiny") << 0.000001234f << "0.000001234";
}

void TstChargeRule::format() {
    QFETCH(float, amount);
    QFETCH(QString, text);
    QCOMPARE(FormatAmount(amount), text);
}

// Each text has two expected results: the value ReadNumber takes from its start, and whether the
// text as a whole is a number. "12abc" gives 12 and false, so a caller that must refuse bad input
// needs IsNumberText as well.
void TstChargeRule::readNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("isNumber");
    QTest::newRow("empty") << "" << 0.0f << false;
    QTest::newRow("blanks only") << "   " << 0.0f << false;
    QTest::newRow("integer") << "50" << 50.0f << true;
    QTest::newRow("fraction") << "49.2" << 49.2f << true;
    QTest::newRow("leading blanks") << "  7.5" << 7.5f << true;
    QTest::newRow("trailing blanks") << "7.5  " << 7.5f << true;
    QTest::newRow("minus") << "-10" << -10.0f << true;
    QTest::newRow("plus") << "+3" << 3.0f << true;
    QTest::newRow("point first") << ".5" << 0.5f << true;
    QTest::newRow("point last") << "5." << 5.0f << true;
    QTest::newRow("stops at letter") << "12abc" << 12.0f << false;
    QTest::newRow("stops at second point") << "1.2.3" << 1.2f << false;
    // The letter e ends the number like any other letter, so this is 1 and not 1000.
    QTest::newRow("no exponent") << "1e3" << 1.0f << false;
    QTest::newRow("blank inside") << "1 2" << 1.0f << false;
    QTest::newRow("letters") << "abc" << 0.0f << false;
    QTest::newRow("lone minus") << "-" << 0.0f << false;
    QTest::newRow("lone point") << "." << 0.0f << false;
    QTest::newRow("sign then blank") << "- 5" << 0.0f << false;
    QTest::newRow("full-width digits") << "５０" << 0.0f << false;
    // Fifty nines are beyond the float range. The text is still a number, but its value is
    // infinity, so being a number doesn't mean being finite.
    QTest::newRow("too large for single")
        << QString(50, u'9') << std::numeric_limits<float>::infinity() << true;
    QTest::newRow("too small for single") << "0." + QString(60, u'0') + "1" << 0.0f << true;
}

void TstChargeRule::readNumber() {
    QFETCH(QString, text);
    QFETCH(float, value);
    QFETCH(bool, isNumber);
    QCOMPARE(ReadNumber(text), value);
    QCOMPARE(IsNumberText(text), isNumber);
}

// Runs without any application object, so code tested here must not need an event loop.
QTEST_APPLESS_MAIN(TstChargeRule)
#include "tst_chargerule.moc"
