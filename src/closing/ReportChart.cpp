/*
 * Draws one series of bars from decimal texts and reads the same figures back from it. Show builds
 * the series and both axes anew at each call, then fitLabels picks the label angle; a resize picks
 * it again, since the room per label depends on the width. Before the first Show there are no axes
 * and no series, and the readers return empty lists or 0.
 */
#include "ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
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
    // removeAxis hands the axis back to the caller, so it must be deleted here or each Show would
    // leak two. The old series needs no delete: removeAllSeries has destroyed it.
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
    // A tenth of headroom above the tallest bar: 200 gives a scale to 220. With no bar above zero
    // the scale is 0 to 1, as a range of no height could not be drawn.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(SongTi(9));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series_->attachAxis(x);
    series_->attachAxis(y);
    fitLabels();
}

void ReportChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    fitLabels();
}

void ReportChart::fitLabels() {
    const QList<QAbstractAxis*> axes = chart()->axes(Qt::Horizontal);
    if (axes.isEmpty()) return;
    auto* x = static_cast<QBarCategoryAxis*>(axes.first());
    const QStringList labels = x->categories();
    if (labels.isEmpty()) return;
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const QString& l : labels) widest = std::max(widest, metrics.horizontalAdvance(l));
    // The value axis and the chart's margins take about a hundred pixels of the width, and
    // Qt Charts gives a label well under its category's share (it cut "12-18" to "1…" with
    // 42 pixels a category): side by side only with room to spare.
    const int room = (width() - 100) / int(labels.size());
    // A label needs 1.6 times its own width. At 520 pixels with 7 labels the room is 60: a
    // 40-pixel label asks for 64 and turns upright, a 37-pixel one asks for 59 and stays flat.
    x->setLabelsAngle(widest * 8 / 5 > room ? -90 : 0);
}

int ReportChart::LabelsAngle() const {
    const QList<QAbstractAxis*> axes = chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? 0 : axes.first()->labelsAngle();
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
