// The chart's bars are the report's figures, read back from its series; its labels stand
// upright where side by side they would be cut.

#include <QtTest>

#include "ReportChart.h"

class TestReportChart : public QObject {
    Q_OBJECT
private slots:
    void SeriesEqualTheFigures();
    void LabelsUprightWhenTheyDoNotFit_data();
    void LabelsUprightWhenTheyDoNotFit();
};

void TestReportChart::SeriesEqualTheFigures() {
    ReportChart chart;
    const QStringList days = {"12-22", "12-23", "12-24"};
    const QStringList takings = {"1520.50", "0.00", "987.10"};
    chart.Show(QStringLiteral("每日营业额"), QStringLiteral("营业额"), days, takings);
    QCOMPARE(chart.Categories(), days);
    QList<double> expected;
    for (const QString& t : takings) expected.append(t.toDouble());
    QCOMPARE(chart.Values(), expected);

    // Shown again with other figures: the old bars and axes are gone.
    chart.Show(QStringLiteral("每张桌台使用分钟"), QStringLiteral("分钟"), {"1", "2"},
               {"95", "30"});
    QCOMPARE(chart.Values(), (QList<double>{95, 30}));
    QCOMPARE(chart.Categories(), (QStringList{"1", "2"}));
    QCOMPARE(chart.chart()->axes().size(), 2);
    QCOMPARE(chart.chart()->series().size(), 1);
}

void TestReportChart::LabelsUprightWhenTheyDoNotFit_data() {
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("angle");
    QTest::newRow("three days, wide") << 3 << 600 << 0;
    QTest::newRow("a week in the report window") << 7 << 380 << -90;
    QTest::newRow("a week, wide") << 7 << 1400 << 0;
    QTest::newRow("24 hours") << 24 << 800 << -90;
}

void TestReportChart::LabelsUprightWhenTheyDoNotFit() {
    QFETCH(int, categories);
    QFETCH(int, width);
    QFETCH(int, angle);
    ReportChart chart;
    chart.resize(width, 300);
    chart.show();
    QStringList days, values;
    for (int i = 0; i < categories; ++i) {
        days << QStringLiteral("12-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        values << QString::number(i * 10);
    }
    chart.Show(QStringLiteral("每日营业额"), QStringLiteral("营业额"), days, values);
    QCOMPARE(chart.LabelsAngle(), angle);
    // A window grown to room enough lays them down again.
    chart.resize(categories * 200, 300);
    QCOMPARE(chart.LabelsAngle(), 0);
}

QTEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"
