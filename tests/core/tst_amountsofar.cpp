// The tooltip on a table in use: the amount by now and its next step, by minutes and price.

#include <QtTest>

#include "AmountSoFar.h"
#include "TableState.h"

// Checks the tooltip text as a function of a table's state alone: a TableState is filled by hand,
// with no board and no clock. The rows follow the charge steps within an hour: nothing up to
// minute 5, half the price from minute 6, the full price from minute 36. The second line of the
// text counts down to the next of these steps and gives the amount due then.
class TestAmountSoFar : public QObject {
    Q_OBJECT
private slots:
    void TextByMinutesAndPrice_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected");
        // The three places are the amount now, the minutes to the next step and the amount after
        // it.
        const QString now = QStringLiteral("到现在应付 %1 元\n再过 %2 分钟为 %3 元");
        QTest::newRow("just opened") << "0"
                                     << "0"
                                     << "6" << now.arg("0", "6", "3");
        QTest::newRow("5 minutes still free") << "0"
                                              << "5"
                                              << "6" << now.arg("0", "1", "3");
        QTest::newRow("6 minutes half") << "0"
                                        << "6"
                                        << "6" << now.arg("3", "30", "6");
        QTest::newRow("35 minutes half") << "0"
                                         << "35"
                                         << "6" << now.arg("3", "1", "6");
        QTest::newRow("36 minutes full") << "0"
                                         << "36"
                                         << "6" << now.arg("6", "30", "9");
        // No step is left in this hour, so the countdown crosses into the next: from minute 59 to
        // 1 h 6 min is 7 minutes, and the amount becomes 6 + 3 = 9.
        QTest::newRow("59 minutes") << "0"
                                    << "59"
                                    << "6" << now.arg("6", "7", "9");
        QTest::newRow("a whole hour") << "1"
                                      << "0"
                                      << "6" << now.arg("6", "6", "9");
        // 2 x 6 plus a full 6 is 18. The next step is at 3 h 6 min, 26 minutes on: 18 + 3 = 21.
        QTest::newRow("2 h 40 min") << "2"
                                    << "40"
                                    << "6" << now.arg("18", "26", "21");
        // 7.5 + 3.75 = 11.25 now; at 1 h 36 min, 26 minutes on, two full hours make 15.
        QTest::newRow("fraction price") << "1"
                                        << "10"
                                        << "7.5" << now.arg("11.25", "26", "15");
        // 6 x 8.2 = 49.2 and 6.5 x 8.2 = 53.3 must read clean, with no stray digits from single
        // precision.
        QTest::newRow("single precision") << "5"
                                          << "36"
                                          << "8.2" << now.arg("49.2", "30", "53.3");
        // A price of 0 is valid: no warning, and no second line, since no step would change the
        // amount.
        QTest::newRow("price 0 never steps") << "3"
                                             << "20"
                                             << "0" << QStringLiteral("到现在应付 0 元");
        // An empty price and one that isn't a number are both charged as 0, but the text says so
        // first.
        const QString noPrice =
            QStringLiteral("本桌没有有效的单价，按单价 0 元计算\n到现在应付 0 元");
        QTest::newRow("no price") << "1"
                                  << "20"
                                  << "" << noPrice;
        QTest::newRow("price not a number") << "1"
                                            << "20"
                                            << "abc" << noPrice;
    }
    void TextByMinutesAndPrice() {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QString, price);
        QFETCH(QString, expected);
        TableState table;
        table.InUse = QStringLiteral("1");
        table.Hours = hours;
        table.Minutes = minutes;
        table.UnitPrice = price;
        QCOMPARE(AmountSoFarText(table), expected);
    }

    // The price is set on purpose, so the empty text can come only from the table not being in
    // use.
    void IdleTableHasNone() {
        TableState table;
        table.UnitPrice = QStringLiteral("6");
        QVERIFY(AmountSoFarText(table).isEmpty());
    }
};

QTEST_MAIN(TestAmountSoFar)
#include "tst_amountsofar.moc"
