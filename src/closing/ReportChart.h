#pragma once
// A bar chart of one report figure over its categories (takings per business day, per hour
// of day, minutes in use per table). The bars are the report's own figures, so what the
// owner looks at is what the table says; Values() reads them back from the chart's series.

#include <QChartView>
#include <QList>
#include <QString>
#include <QStringList>

class QBarSeries;

class ReportChart : public QChartView {
    Q_OBJECT
public:
    explicit ReportChart(QWidget* parent = nullptr);

    // Replaces what is shown. Values are decimal texts as the report prints them.
    void Show(const QString& title, const QString& seriesName, const QStringList& categories,
              const QStringList& values);

    QStringList Categories() const;
    QList<double> Values() const;
    // The category labels' angle: 0 while they fit side by side, upright (-90) when Qt
    // Charts would cut them to "1…".
    int LabelsAngle() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabels();

    QBarSeries* series_ = nullptr;
};
