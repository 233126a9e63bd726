#pragma once
// The owner's reports as tables of text, from the figures of a range of business days: one
// table serves the screen, the CSV export, the printed slip and the chart, so all four
// show the same figures.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "BooksTally.h"
#include "CsvTable.h"
#include "ShiftClose.h"
#include "Slip.h"

enum class ReportKind { ByDay, ByShift, ByCashier, ByTable, ByMethod, ByHour, Losses, TableUse };

struct ReportTable {
    QString Title;
    QStringList Header;
    QList<CsvColumn> Kinds;
    QList<QStringList> Rows;
    int ChartColumn = -1;  // the column the chart shows, over column 0; -1 for none
    QString ChartTitle;

    CsvTable Csv() const;
    Slip AsSlip(const QDate& from, const QDate& to) const;
};

QString ReportName(ReportKind kind);
QList<ReportKind> AllReports();
ReportTable BuildReport(ReportKind kind, const BooksTally& tally, const QList<ShiftTakings>& shifts,
                        const QDate& from, const QDate& to);
