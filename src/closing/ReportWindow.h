#pragma once
// 报表, the administrator's: a range of business days, one report of the figures at a time
// as a table and, where people would rather look than read, a chart of the same figures;
// exported as CSV or printed / saved as PDF. The window shows at once; its figures are read
// off the window's thread (读取中… meanwhile) and filled in when they are there.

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
class ReportReading;

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(const Services& services, QWidget* parent = nullptr);

    // Reads the journal for the range shown in the background (a read under way is given
    // up) and fills the table and the chart when it is done (FiguresShown).
    void Query();
    bool Reading() const;
    // Reads the journal for the range shown now and fills the table and the chart.
    bool Refresh();
    void SetRange(const QDate& from, const QDate& to);
    void SetKind(ReportKind kind);
    const ReportTable& Table() const { return table_; }
    ReportChart* Chart() const { return chart_; }
    // Writes the report shown as CSV; false when it was not written.
    bool ExportCsv(const QString& path) const;

    // Closing the window stops a read under way.
    void done(int result) override;

signals:
    // The figures of a Query are in the table and the chart (read false: the journal could
    // not be read, and the operator was told).
    void FiguresShown(bool read);

private:
    void figuresRead(bool read, const QString& error);
    void showReading(bool reading);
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
    QLabel* status_ = nullptr;
    ReportReading* reading_ = nullptr;
    QTableWidget* grid_ = nullptr;
    ReportChart* chart_ = nullptr;
    QLabel* totals_ = nullptr;
};
