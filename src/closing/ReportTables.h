#pragma once
// The owner's reports as tables of text, from the figures of a range of business days: one
// table serves the screen, the CSV export, the printed slip and the chart, so all four
// show the same figures.

#include <QDate>
#include <QHash>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

#include "BooksTally.h"
#include "CsvTable.h"
#include "ShiftClose.h"
#include "Slip.h"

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

// One item of the stock list as it stands now.
struct StockLine {
    qint64 Item = 0;
    QString Name;
    QString Category;
    QString Unit;
    qint64 Stock = 0;
    qint64 Level = 0;               // named as low at or below this
    std::optional<qint64> CostFen;  // 进价, when the catalogue has one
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

// The stock's value at 进价 (goods on hand only), whether it is at or below its level,
// and the note the stock list gives it.
qint64 StockValueFen(const StockLine& line);
bool StockIsLow(const StockLine& line);
QString StockNote(const StockLine& line);

QString ReportName(ReportKind kind);
QList<ReportKind> AllReports();
ReportTable BuildReport(ReportKind kind, const BooksTally& tally, const QList<ShiftTakings>& shifts,
                        const QDate& from, const QDate& to, const GoodsFacts& goods = {});
