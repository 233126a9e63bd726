#pragma once
// 报表, the administrator's: a range of business days, one report of the figures at a time
// as a table and, where people would rather look than read, a chart of the same figures;
// exported as CSV or printed / saved as PDF.

#include <QDate>
#include <QDialog>
#include <QList>

#include "ReportTables.h"
#include "Services.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class ReportChart;

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(const Services& services, QWidget* parent = nullptr);

    // Reads the journal for the range shown and fills the table and the chart.
    bool Refresh();
    void SetRange(const QDate& from, const QDate& to);
    void SetKind(ReportKind kind);
    const ReportTable& Table() const { return table_; }
    ReportChart* Chart() const { return chart_; }
    // Writes the report shown as CSV; false when it was not written.
    bool ExportCsv(const QString& path) const;

private:
    void showReport(ReportKind kind);
    // The catalogue's categories and the stock now, for the goods reports.
    GoodsFacts goodsFacts() const;
    void csvClicked();
    void printClicked();

    Services services_;
    int dayStart_ = 360;
    BooksTally tally_;
    QList<ShiftTakings> shifts_;
    ReportTable table_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* kind_ = nullptr;
    QTableWidget* grid_ = nullptr;
    ReportChart* chart_ = nullptr;
    QLabel* totals_ = nullptr;
};
