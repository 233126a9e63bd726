// What the journal costs where an operator waits for it.
//  - Start-up: the state file's load, the journal's start-up check and its 开机 line, with
//    a journal of ten years of a busy hall (200 events a day, 730,000 lines) against a
//    hall without one; interleaved pairs, each pair's ratio given. The whole check that
//    follows on its own thread is timed too (it holds nothing up).
//  - A checkout's durable writes: the state file's one replacement, the day record's
//    append and the journal line's append, against the same checkout without the journal
//    line; median and p99 of every run, runs alternating.
//
// bench_books <work folder> [runs, default 5] [checkouts per run, default 200] [years, default 10]

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchStats.h"
#include "Books.h"
#include "Clock.h"
#include "DayLog.h"
#include "JournalEvents.h"
#include "PaymentEvents.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

JournalEvent CheckoutOf(int n, const QString& received) {
    PaymentInput input;
    input.DueText = QStringLiteral("30");
    input.ReceivedText = received;
    CheckoutFacts facts;
    facts.Operator = QStringLiteral("张三");
    facts.Table = n;
    facts.Opened = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 12));
    facts.Minutes = 162;
    facts.UnitPrice = QStringLiteral("10");
    facts.DueText = input.DueText;
    return CheckoutEvent(facts, std::get<Payment>(Settle(input)));
}

// A hall folder whose journal holds `days` days of 200 events, and the state file's mark.
void FillJournal(const ProgramFolder& folder, int days) {
    QDir(folder.Path()).mkpath(QStringLiteral("日志"));
    StateFile state(folder.StateFilePath());
    state.Load(QDateTime::currentDateTime());
    Books books(folder.JournalPath());
    books.SetStateFile(&state);
    QDateTime when(QDate(2016, 1, 1), QTime(10, 0, 0));
    books.Open(when);
    // Written straight to the file a day at a time (the state file plays no part in the
    // fill); the lines are the program's own, numbered and chained.
    QFile file(folder.JournalPath());
    if (!file.open(QIODevice::Append)) return;
    QByteArray chain;
    {
        QFile head(folder.JournalPath());
        head.open(QIODevice::ReadOnly);
        chain = head.readLine().trimmed().split('\t').value(2);
    }
    qint64 seq = books.LastSeq(), takings = 0, offset = file.size();
    JournalMark mark;
    for (int d = 0; d < days; ++d) {
        QByteArray day;
        for (int e = 0; e < 200; ++e) {
            const int n = e % 10 + 1;
            when = when.addSecs(200);
            const JournalEvent event =
                e % 2 ? CheckoutOf(n, QStringLiteral("50")) : JournalEvents::TableOpened(n, when);
            JournalLine line;
            line.Seq = ++seq;
            line.When = when;
            line.BusinessDay = when.date().toString(QStringLiteral("yyyy-MM-dd"));
            line.Kind = event.Kind;
            line.Operator = QStringLiteral("张三");
            line.Table = event.Table;
            line.Amount = event.Amount;
            line.AmountFen = event.AmountFen;
            if (event.Kind == JournalKinds::kCheckout) takings += event.AmountFen;
            line.TakingsFen = takings;
            line.Details = event.Details;
            const QByteArray previous = chain;
            const QByteArray bytes = line.Seal(chain);
            chain = line.Chain;
            mark = {offset + day.size(), bytes.size(), seq, previous, chain, takings, 0};
            day += bytes;
        }
        file.write(day);
        offset += day.size();
        when = when.addSecs(24 * 3600 - 200 * 200);
    }
    file.close();
    state.SetNote(Books::StateNote(), mark.ToText());
    state.Save();
}

// One start: what the board waits for.
double StartMs(const ProgramFolder& folder) {
    const qint64 t0 = MonoNs();
    StateFile state(folder.StateFilePath());
    state.Load(QDateTime::currentDateTime());
    Books books(folder.JournalPath());
    books.SetStateFile(&state);
    QString error;
    books.EnsureFile(&error);
    const QDateTime now = QDateTime::currentDateTime();
    books.Open(now);
    books.Record(JournalEvents::ProgramStart(QStringLiteral("5.8")), now);
    return double(MonoNs() - t0) / 1e6;
}

struct Checkouts {
    QList<double> Ms;
};

Checkouts RunCheckouts(const QString& work, bool withJournal, int count) {
    QTemporaryDir dir(work + QStringLiteral("/hall-XXXXXX"));
    QDir(dir.path()).mkpath(QStringLiteral("日志"));
    const ProgramFolder folder(dir.path());
    SystemClock clock;
    StateFile state(folder.StateFilePath());
    state.Load(clock.Now());
    TableBoard board(clock, new FakeWaker);
    board.SetStateFile(&state);
    DayLog log(folder, clock, state);
    Books books(folder.JournalPath());
    books.SetStateFile(&state);
    QString error;
    books.EnsureFile(&error);
    books.Open(clock.Now());
    for (int n = 6; n <= 10; ++n) board.OpenTable(n);
    Checkouts c;
    for (int i = 0; i < count; ++i) {
        const int n = i % 5 + 1;
        board.OpenTable(n);
        const qint64 t0 = MonoNs();
        StateFile::Change alongside;
        if (withJournal)
            alongside =
                books.Keeping(books.Prepare(CheckoutOf(n, QStringLiteral("50")), clock.Now()));
        log.AppendCheckoutRecord(
            QStringLiteral("张三"), QString::number(n), board.Table(n).OpenTime,
            QStringLiteral("50"), QStringLiteral("30"), n, [&] { board.ResetTable(n); },
            withJournal ? &alongside : nullptr);
        if (withJournal) books.Flush();
        c.Ms << double(MonoNs() - t0) / 1e6;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    const int checkouts = argc > 3 ? atoi(argv[3]) : 200;
    const int years = argc > 4 ? atoi(argv[4]) : 10;

    QTemporaryDir big(work + QStringLiteral("/journal-XXXXXX"));
    QTemporaryDir none(work + QStringLiteral("/journal-XXXXXX"));
    QDir(none.path()).mkpath(QStringLiteral("日志"));
    const ProgramFolder bigHall(big.path()), emptyHall(none.path());
    const qint64 f0 = MonoNs();
    FillJournal(bigHall, years * 365);
    QTextStream(stdout) << "journal of " << years
                        << " years: " << QFileInfo(bigHall.JournalPath()).size() / (1024 * 1024)
                        << " MB, written in " << double(MonoNs() - f0) / 1e9 << " s\n";
    StartMs(bigHall);  // warm both once
    StartMs(emptyHall);
    QList<double> with, without, ratios;
    for (int r = 0; r < runs * 4; ++r) {
        const double a = StartMs(bigHall);
        const double b = StartMs(emptyHall);
        with << a;
        without << b;
        ratios << a / b;
    }
    Result(QStringLiteral("start_journal_10y_ms_median"), Median(with));
    Result(QStringLiteral("start_no_journal_ms_median"), Median(without));
    Result(QStringLiteral("start_ratio_median"), Median(ratios));
    Result(QStringLiteral("start_ratio_min"), Percentile(ratios, 0));
    Result(QStringLiteral("start_ratio_max"), Percentile(ratios, 1));
    {
        StateFile state(bigHall.StateFilePath());
        state.Load(QDateTime::currentDateTime());
        const JournalMark mark = JournalMark::FromText(state.Note(Books::StateNote()));
        const qint64 t0 = MonoNs();
        QList<QPair<qint64, QString>> untold;
        const JournalCheckResult whole =
            Books::CheckWhole(bigHall.JournalPath(), mark, -1, &untold);
        Result(QStringLiteral("whole_check_10y_s"), double(MonoNs() - t0) / 1e9);
        Result(QStringLiteral("whole_check_faults"), double(whole.Faults.size()));
        Result(QStringLiteral("whole_check_lines"), double(whole.Lines));
    }

    for (int r = 0; r < runs; ++r) {
        const Checkouts w = RunCheckouts(work, true, checkouts);
        const Checkouts wo = RunCheckouts(work, false, checkouts);
        const QString run = QString::number(r + 1);
        Result(QStringLiteral("checkout_journal_ms_median_run") + run, Median(w.Ms));
        Result(QStringLiteral("checkout_journal_ms_p99_run") + run, Percentile(w.Ms, 0.99));
        Result(QStringLiteral("checkout_no_journal_ms_median_run") + run, Median(wo.Ms));
        Result(QStringLiteral("checkout_no_journal_ms_p99_run") + run, Percentile(wo.Ms, 0.99));
        Result(QStringLiteral("checkout_ratio_median_run") + run, Median(w.Ms) / Median(wo.Ms));
    }
    return 0;
}
