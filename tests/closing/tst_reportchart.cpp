// The chart's bars are the report's figures, read back from its series.

#include <QtTest>

#include "ReportChart.h"

class TestReportChart : public QObject {
    Q_OBJECT
private slots:
    void SeriesEqualTheFigures();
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

QTEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"
