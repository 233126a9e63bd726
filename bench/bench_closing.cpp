// The closes and the report window against a year of a busy hall's journal (200 events a
// day: openings, checkouts in cash, WeChat and vouchers with change, logins, cash moves, a
// void now and then, a shift close twice a day and a day close). Times, over repeated
// runs, the one pass a shift close or a login makes (ShiftState::Read) and the pass the
// report window makes for the whole year (ReadDays), median and p99, with the journal's
// size.
//
// bench_closing [days=365] [runs=15]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchStats.h"
#include "Books.h"
#include "ShiftClose.h"
#include "YearJournal.h"

namespace {

QList<double> Times(int runs, const std::function<bool()>& op) {
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!op()) return {};
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? atoi(argv[1]) : 365;
    const int runs = argc > 2 ? atoi(argv[2]) : 15;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("流水.txt"));
    const qint64 size = WriteYear(path, days);
    Result(QStringLiteral("journal_bytes"), double(size));
    const QList<double> shift = Times(runs, [&] {
        ShiftState s;
        return s.Read(path);
    });
    Result(QStringLiteral("shift_read_median_ms"), Median(shift));
    Result(QStringLiteral("shift_read_p99_ms"), Percentile(shift, 0.99));
    const QList<double> report = Times(runs, [&] {
        BooksTally tally;
        QList<ShiftTakings> shifts;
        return ReadDays(path, QDate(2025, 1, 1), QDate(2025, 1, 1).addDays(days - 1), 360, &tally,
                        &shifts);
    });
    // Every line read and parsed, none counted: what the journal's reader costs by itself.
    const QList<double> parse = Times(runs, [&] {
        BooksTally tally;
        return ReadDays(path, QDate(2000, 1, 1), QDate(2000, 1, 1), 360, &tally, nullptr);
    });
    Result(QStringLiteral("read_only_median_ms"), Median(parse));
    // The void list and the accounts, as the windows ask for them: the last 200 checkouts
    // read from the end; the accounts the first time (the whole journal) and read on.
    Books books(path);
    books.Open(JournalMark(), {}, QDateTime(QDate(2025, 1, 1).addDays(days), QTime(12, 0)));
    const QList<double> voidList =
        Times(runs, [&] { return books.RecentCheckouts(200).size() == 200; });
    Result(QStringLiteral("void_list_median_ms"), Median(voidList));
    Result(QStringLiteral("void_list_bytes"), double(books.BytesRead()));
    const QList<double> accountsFirst =
        Times(1, [&] { return books.Accounts().Owing().isEmpty(); });
    Result(QStringLiteral("accounts_first_ms"), accountsFirst.value(0));
    const QList<double> accountsOn =
        Times(runs, [&] { return books.Accounts().Owing().isEmpty(); });
    Result(QStringLiteral("accounts_read_on_median_ms"), Median(accountsOn));
    Result(QStringLiteral("report_year_median_ms"), Median(report));
    Result(QStringLiteral("report_year_p99_ms"), Percentile(report, 0.99));
    return 0;
}
