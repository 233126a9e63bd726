/*
 * Lets the administrator choose a range of business days and a report, and shows it as a table
 * with an optional chart. Query starts a background reading whose Done signal reaches figuresRead,
 * which keeps the tally and shifts; Refresh does the same work in one blocking call. showReport
 * then builds table_ from them, and the grid, chart, CSV and slip all take their figures from it.
 * Changing the report builds table_ again without another reading, while a new range needs Query
 * or Refresh.
 */
#include "ReportWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "Books.h"
#include "BooksSettings.h"
#include "BusinessDay.h"
#include "Clock.h"
#include "FixedWindow.h"
#include "Goods.h"
#include "Prompter.h"
#include "ReportChart.h"
#include "ReportReading.h"
#include "SlipDialog.h"
#include "WindowTable.h"

namespace {

const QString kTitle = QStringLiteral("报表");
const QString kNoJournal = QStringLiteral("账本读不出：%1");
const QString kCsvSaved = QStringLiteral("已导出：%1");
const QString kCsvNotSaved = QStringLiteral("CSV 未能导出：%1");
const QString kReading = QStringLiteral("读取中…");

const ControlSpec kControls[] = {
    {"Label1", ControlKind::Label, QStringLiteral("营业日从"), 120, 150, 900, 300, nullptr},
    {"Label2", ControlKind::Label, QStringLiteral("到"), 2760, 150, 300, 300, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("查询(&Q)"), 7320, 90, 1200, 420, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("导出 CSV(&E)…"), 8640, 90, 1500, 420,
     nullptr},
    {"Command3", ControlKind::Button, QStringLiteral("打印/PDF(&P)…"), 10260, 90, 1500, 420,
     nullptr},
    {"Label4", ControlKind::Label, QString(), 120, 7020, 11760, 300, nullptr},
};
constexpr double kFromAt[] = {1020, 90, 1620, 420};
constexpr double kToAt[] = {3060, 90, 1620, 420};
constexpr double kKindAt[] = {4800, 90, 2400, 420};
// Left, top, width and height in twips, as in the other arrays here. The grid ends at 120 + 5640 =
// 5760 and the chart begins 120 further on, at 5880.
constexpr double kGridAt[] = {120, 660, 5640, 6240};
constexpr double kChartAt[] = {5880, 660, 6000, 6240};
// Over the middle of the table while the figures are read.
constexpr double kStatusAt[] = {120, 3720, 5640, 360};
constexpr double kWidth = 12000;
constexpr double kHeight = 7380;

// The parameter is a plain pointer despite the 4, so the caller must pass an array of at least
// four values.
void Place(QWidget* w, const double at[4]) {
    w->setGeometry(TwipsToPixels(at[0]), TwipsToPixels(at[1]), TwipsToPixels(at[2]),
                   TwipsToPixels(at[3]));
}

}  // namespace

ReportWindow::ReportWindow(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    BooksSettings settings;
    settings.Load(BooksSettings::PathIn(services_.Folder.BooksFolder()));
    dayStart_ = settings.DayStartMinutes();
    // The day start must be loaded before this, because it decides which business day the present
    // moment belongs to. Six days back to today makes a range of seven days.
    const QDate today = BusinessDay::Of(services_.Time->Now(), dayStart_);
    from_ = new QDateEdit(today.addDays(-6), this);
    from_->setObjectName(QStringLiteral("DTPicker1"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    from_->setAccessibleName(QStringLiteral("营业日从"));
    to_->setAccessibleName(QStringLiteral("营业日到"));
    Place(from_, kFromAt);
    Place(to_, kToAt);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("Combo1"));
    kind_->setAccessibleName(QStringLiteral("报表"));
    for (ReportKind k : AllReports()) kind_->addItem(ReportName(k));
    Place(kind_, kKindAt);
    const auto c =
        BuildFixedWindow(this, QStringLiteral("Form12"), kTitle, kWidth, kHeight, kControls);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setAccessibleName(QStringLiteral("报表数字"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    Place(grid_, kGridAt);
    chart_ = new ReportChart(this);
    chart_->setObjectName(QStringLiteral("Chart1"));
    Place(chart_, kChartAt);
    setTabOrder(from_, to_);
    setTabOrder(to_, kind_);
    // The date fields and the list are not part of kControls, so their place in the tab order,
    // ahead of the query button, is set by hand.
    setTabOrder(kind_, c.value("Command1"));
    status_ = new QLabel(kReading, this);
    status_->setObjectName(QStringLiteral("Label3"));
    status_->setAlignment(Qt::AlignCenter);
    Place(status_, kStatusAt);
    status_->hide();
    reading_ = new ReportReading(this);
    connect(reading_, &ReportReading::Done, this, &ReportWindow::figuresRead);
    connect(static_cast<QPushButton*>(c.value("Command1")), &QPushButton::clicked, this,
            &ReportWindow::Query);
    connect(static_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &ReportWindow::csvClicked);
    connect(static_cast<QPushButton*>(c.value("Command3")), &QPushButton::clicked, this,
            &ReportWindow::printClicked);
    totals_ = static_cast<QLabel*>(c.value("Label4"));
    totals_->setAccessibleName(QStringLiteral("报表合计"));
    // Connected after the list is filled: the first addItem changes the current index, and at that
    // point there would be no reading_ and no grid to use. During a reading nothing is drawn;
    // figuresRead takes the index chosen by then.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!Reading()) showReport(AllReports().value(i));
    });
    // Last, as it uses the widgets, the reader and the connections made above.
    Query();
}

// Sets the dates and reads nothing; call Query or Refresh afterwards to get the figures.
void ReportWindow::SetRange(const QDate& from, const QDate& to) {
    from_->setDate(from);
    to_->setDate(to);
}

// Works through the list's signal: a changed index redraws the report from the figures held,
// unless a reading is running. Setting the kind already chosen does nothing.
void ReportWindow::SetKind(ReportKind kind) { kind_->setCurrentIndex(AllReports().indexOf(kind)); }

void ReportWindow::Query() {
    if (!services_.Journal) {
        // Without a journal the failure takes the same path as a failed reading, so the operator
        // is told and FiguresShown(false) is still emitted.
        figuresRead(false, QString());
        return;
    }
    showReading(true);
    reading_->Start(services_.Journal->Path(), from_->date(), to_->date(), dayStart_);
}

bool ReportWindow::Reading() const { return reading_->Running(); }

// Switches the window between waiting and ready. Leaving the waiting state fills nothing in: the
// grid stays empty and the chart hidden until showReport runs.
void ReportWindow::showReading(bool reading) {
    if (reading) {
        // The figures of another range are not shown under the new one.
        grid_->clear();
        grid_->setRowCount(0);
        grid_->setColumnCount(0);
        chart_->setVisible(false);
    }
    status_->setVisible(reading);
    // The label lies over the grid as its sibling, so it must be on top to be seen.
    if (reading) status_->raise();
    // What would be exported or printed is the report shown, and none is while reading.
    for (const char* name : {"Command2", "Command3"}) {
        if (QWidget* button = findChild<QPushButton*>(QLatin1String(name)))
            button->setEnabled(!reading);
    }
}

void ReportWindow::figuresRead(bool read, const QString& error) {
    showReading(false);
    if (read) {
        // The window keeps its own copies, so another report can be shown later without going back
        // to the reader.
        tally_ = reading_->Tally();
        shifts_ = reading_->Shifts();
        showReport(AllReports().value(kind_->currentIndex()));
    } else {
        services_.Prompts->ShowMessage(kNoJournal.arg(error), kTitle);
    }
    emit FiguresShown(read);
}

// accept, reject and closing a visible dialog all come through here. The waiting state is ended
// too, so a window shown again does not stay on the reading notice with its buttons disabled.
void ReportWindow::done(int result) {
    reading_->Stop();
    showReading(false);
    QDialog::done(result);
}

// Blocks until the journal is read and reports by its return value; FiguresShown is not emitted.
// The background reading is stopped first, so that an earlier Query does not compete with this one
// for the same fields.
bool ReportWindow::Refresh() {
    reading_->Stop();
    showReading(false);
    QString error;
    shifts_.clear();
    if (!services_.Journal || !ReadDays(services_.Journal->Path(), from_->date(), to_->date(),
                                        dayStart_, &tally_, &shifts_, &error)) {
        services_.Prompts->ShowMessage(kNoJournal.arg(error), kTitle);
        return false;
    }
    showReport(AllReports().value(kind_->currentIndex()));
    return true;
}

GoodsFacts ReportWindow::goodsFacts() const {
    GoodsFacts facts;
    // With no goods service the facts stay empty: the sales reports use the journal's categories,
    // and the stock report has no lines.
    if (!services_.Goods) return facts;
    const GoodsCatalogue& catalogue = services_.Goods->Catalogue();
    facts.Categories = catalogue.Categories();
    for (const GoodsItem& item : catalogue.Items()) facts.CategoryOf.insert(item.Id, item.Category);
    facts.Stock = StockList::Of(*services_.Goods);
    return facts;
}

void ReportWindow::showReport(ReportKind kind) {
    // The goods facts are fetched anew each time, so stock and categories are those of this
    // moment, whatever range is chosen.
    table_ = BuildReport(kind, tally_, shifts_, from_->date(), to_->date(), goodsFacts());
    QStringList totals;
    for (const auto& [label, value] : table_.Totals)
        totals.append(label + QStringLiteral("：") + value);
    // A report without totals gives an empty text, which clears the line left by the previous
    // report.
    totals_->setText(totals.join(QStringLiteral("    ")));
    grid_->clear();
    grid_->setColumnCount(table_.Header.size());
    grid_->setHorizontalHeaderLabels(table_.Header);
    grid_->setRowCount(table_.Rows.size());
    for (int r = 0; r < table_.Rows.size(); ++r) {
        for (int col = 0; col < table_.Header.size(); ++col) {
            // value() gives an empty text where a row is shorter than the header. The grid takes
            // ownership of the item in setItem.
            auto* item = new QTableWidgetItem(table_.Rows[r].value(col));
            if (table_.Kinds.value(col) == CsvColumn::Figure) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grid_->setItem(r, col, item);
        }
    }
    grid_->resizeColumnsToContents();
    if (table_.ChartColumn >= 0) {
        QStringList categories, values;
        for (const QStringList& row : table_.Rows) {
            // A date under its bar as month and day: the year is in the range chosen.
            const QString c = row.value(0);
            // A category that parses as a day loses its first five characters, the year and the
            // dash; others, such as 07时, stay whole.
            categories.append(
                QDate::fromString(c, QStringLiteral("yyyy-MM-dd")).isValid() ? c.mid(5) : c);
            values.append(row.value(table_.ChartColumn));
        }
        chart_->Show(table_.ChartTitle, table_.Header.value(table_.ChartColumn), categories,
                     values);
        chart_->setVisible(true);
        Place(grid_, kGridAt);
    } else {
        // Without a chart the figures take the whole width.
        chart_->setVisible(false);
        // From the grid's left edge to the chart's right one: 5880 + 6000 - 120 = 11760 twips. The
        // other branch puts the grid back when a report with a chart follows.
        const double wide[] = {kGridAt[0], kGridAt[1], kChartAt[0] + kChartAt[2] - kGridAt[0],
                               kGridAt[3]};
        Place(grid_, wide);
    }
}

// Writes table_ as last built; it neither reads the journal nor looks at the range fields.
bool ReportWindow::ExportCsv(const QString& path) const { return table_.Csv().Save(path); }

void ReportWindow::csvClicked() {
    const QString path = QFileDialog::getSaveFileName(
        this, kTitle, table_.Title + QStringLiteral(".csv"), QStringLiteral("CSV (*.csv)"));
    // An empty path means the file dialog was cancelled, so nothing is written and no message is
    // shown.
    if (path.isEmpty()) return;
    services_.Prompts->ShowMessage((ExportCsv(path) ? kCsvSaved : kCsvNotSaved).arg(path), kTitle);
}

void ReportWindow::printClicked() {
    // The slip is made from table_ before the dialog opens, and exec() holds this method until it
    // closes, so the dialog can live on the stack.
    SlipDialog dialog(table_.AsSlip(from_->date(), to_->date()),
                      kTitle + QStringLiteral("：") + table_.Title, *services_.Prompts, this);
    dialog.SetPaper(2);
    dialog.exec();
}
