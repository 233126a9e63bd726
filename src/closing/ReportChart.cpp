#include "ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include "Fonts.h"

ReportChart::ReportChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setVisible(false);
    chart()->setTitleFont(SongTi(10.5, true));
}

void ReportChart::Show(const QString& title, const QString& seriesName,
                       const QStringList& categories, const QStringList& values) {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle(title);
    series_ = new QBarSeries;
    auto* set = new QBarSet(seriesName);
    double top = 0;
    for (const QString& v : values) {
        const double value = v.toDouble();
        set->append(value);
        top = std::max(top, value);
    }
    series_->append(set);
    c->addSeries(series_);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsFont(SongTi(9));
    auto* y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(SongTi(9));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series_->attachAxis(x);
    series_->attachAxis(y);
}

QStringList ReportChart::Categories() const {
    const QList<QAbstractAxis*> axes = chart()->axes(Qt::Horizontal);
    if (axes.isEmpty()) return {};
    return static_cast<QBarCategoryAxis*>(axes.first())->categories();
}

QList<double> ReportChart::Values() const {
    QList<double> out;
    if (!series_ || series_->barSets().isEmpty()) return out;
    const QBarSet* set = series_->barSets().first();
    for (int i = 0; i < set->count(); ++i) out.append(set->at(i));
    return out;
}
