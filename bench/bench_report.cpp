// The report window against a year of a busy hall's journal, as the administrator meets it:
// from the click that opens it to the window on screen, and to its figures shown (read off
// the window's thread, then the table and the chart filled and painted); and the same for a
// query of the whole year. Median and p99 over the runs.
//
// bench_report [days=365] [runs=30]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include "BenchStats.h"
#include "Books.h"
#include "ReportWindow.h"
#include "TestHall.h"
#include "YearJournal.h"

namespace {

// Runs the event loop until the window's figures are shown and painted; the time then.
double UntilFigures(ReportWindow* window, qint64 from) {
    QEventLoop loop;
    bool read = false;
    const auto c = QObject::connect(window, &ReportWindow::FiguresShown, &loop, [&](bool ok) {
        read = ok;
        loop.quit();
    });
    loop.exec();
    QObject::disconnect(c);
    window->repaint();
    QCoreApplication::processEvents();
    return read ? double(MonoNs() - from) / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int days = argc > 1 ? atoi(argv[1]) : 365;
    const int runs = argc > 2 ? atoi(argv[2]) : 30;
    TestHall hall;
    const QString path = hall.Dir.Folder().JournalPath();
    QDir().mkpath(QFileInfo(path).path());
    const qint64 size = WriteYear(path, days);
    Result(QStringLiteral("journal_bytes"), double(size));
    const QDate first(2025, 1, 1), last = first.addDays(days - 1);
    hall.Clock.SetWallClock(QDateTime(last, QTime(22, 0)));
    Books books(path);
    books.Open(JournalMark(), {}, hall.Clock.Now());
    hall.Shared.Journal = &books;

    QList<double> shown, figures, year;
    for (int i = 0; i < runs; ++i) {
        const qint64 start = MonoNs();
        auto* window = new ReportWindow(hall.Shared);
        window->show();
        window->repaint();
        shown << double(MonoNs() - start) / 1e6;
        figures << UntilFigures(window, start);
        window->SetRange(first, last);
        const qint64 query = MonoNs();
        window->Query();
        year << UntilFigures(window, query);
        if (window->Table().Rows.size() != days) {
            qWarning("the year's report has %lld rows", qlonglong(window->Table().Rows.size()));
            return 1;
        }
        delete window;
    }
    Result(QStringLiteral("report_window_shown_median_ms"), Median(shown));
    Result(QStringLiteral("report_window_shown_p99_ms"), Percentile(shown, 0.99));
    Result(QStringLiteral("report_figures_shown_median_ms"), Median(figures));
    Result(QStringLiteral("report_figures_shown_p99_ms"), Percentile(figures, 0.99));
    Result(QStringLiteral("report_year_query_median_ms"), Median(year));
    Result(QStringLiteral("report_year_query_p99_ms"), Percentile(year, 0.99));
    return 0;
}
