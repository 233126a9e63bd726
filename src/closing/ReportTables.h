#pragma once
// The owner's reports as tables of text, from the figures of a range of business days: one
// table serves the screen, the CSV export, the printed slip and the chart, so all four
// show the same figures.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "BooksTally.h"
#include "CsvTable.h"
#include "ShiftClose.h"
#include "Slip.h"
#include "StockList.h"

enum class ReportKind {
    ByDay,
    ByShift,
    ByCashier,
    ByTable,
    ByMethod,
    ByHour,
    Losses,
    TableUse,
    GoodsByItem,
    GoodsByCategory,
    Stock,
};

// What the goods reports need besides the journal: the catalogue's categories (its own
// order, the hall's last) and each item's category now, and the stock list.
struct GoodsFacts {
    QStringList Categories;
    QHash<qint64, QString> CategoryOf;
    QList<StockLine> Stock;
};

struct ReportTable {
    QString Title;
    QStringList Header;
    QList<CsvColumn> Kinds;
    QList<QStringList> Rows;
    int ChartColumn = -1;  // the column the chart shows, over column 0; -1 for none
    QString ChartTitle;
    // Figures of the whole table (the stock's value), shown below it and on the slip.
    QList<QPair<QString, QString>> Totals;

    CsvTable Csv() const;
    Slip AsSlip(const QDate& from, const QDate& to) const;
};

QString ReportName(ReportKind kind);
QList<ReportKind> AllReports();
ReportTable BuildReport(ReportKind kind, const BooksTally& tally, const QList<ShiftTakings>& shifts,
                        const QDate& from, const QDate& to, const GoodsFacts& goods = {});
