// Child of the close kill test: an evening on the program's own services (state file,
// board, day log, books, the start-up recovery) with a manual clock, closing its shifts
// and its business days as the closing windows do, each close with its slip in its line.
// Between closes it opens tables, settles them as the checkout dialog does and puts cash
// in. Each close is printed before and after it is recorded:
//   closing <n> shift <counted fen>     closed <n>
//   closing <n> day <yyyy-MM-dd>        closed <n>
// The counted cash of every shift close is unique, so a close recorded twice shows. The
// parent kills it at a random moment after the n-th "closing" and checks the next start.
//
// Usage: closing_evening <program folder> <seed> <start ms> <round>

#include <QRandomGenerator>
#include <cstdio>
#include <variant>

#include "ClosingSlips.h"
#include "PaymentEvents.h"
#include "ProcessGuards.h"
#include "ShiftClose.h"
#include "StartedHall.h"

namespace {

const QString kCashier = QStringLiteral("张三");

void Say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    const quint32 seed = quint32(QByteArray(argv[2]).toULong());
    const qint64 startMs = QByteArray(argv[3]).toLongLong();
    const int round = QByteArray(argv[4]).toInt();
    ProcessGuards::Install();

    StartedHall hall(folder, startMs);
    ManualClock& clock = hall.Clock;
    TableBoard& board = hall.Board;
    Books& books = hall.Journal;
    books.SetOperator(kCashier);
    Say(QStringLiteral("ready"));

    QRandomGenerator random(seed);
    ShiftState shift(BusinessDay::kDefaultStartMinutes);
    int closes = 0;
    for (int step = 0;; ++step) {
        clock.Advance(random.bounded(60'000, 40 * 60'000));
        hall.Waker->Fire();
        const QDateTime now = clock.Now();
        const int what = int(random.bounded(8));
        if (what == 0) {
            if (!shift.Read(books.Path()) || shift.NothingToClose()) continue;
            ShiftCount count;
            const qint64 counted = qint64(round + 1) * 1'000'000 + step;
            count.CountedFen.insert(BooksTally::CashMethod(), counted);
            count.HandedOverFen = random.bounded(2) ? counted : 0;
            Say(QStringLiteral("closing %1 shift %2").arg(++closes).arg(counted));
            JournalEvent event = shift.CloseEvent(kCashier, count, now);
            ClosingSlips::AddSlipText(
                &event.Details,
                ClosingSlips::ShiftSlip(shift, shift.Compare(count), count, kCashier, now));
            books.Record(event, now);
            Say(QStringLiteral("closed %1").arg(closes));
        } else if (what == 1) {
            if (!shift.Read(books.Path())) continue;
            const QList<QDate> days =
                shift.UnclosedDays(BusinessDay::Of(now, BusinessDay::kDefaultStartMinutes));
            if (days.isEmpty()) continue;
            BooksTally tally;
            if (!ReadDay(books.Path(), days.first(), BusinessDay::kDefaultStartMinutes, &tally))
                continue;
            Say(QStringLiteral("closing %1 day %2")
                    .arg(++closes)
                    .arg(BusinessDay::Text(days.first())));
            JournalEvent event =
                DayCloseEvent(QStringLiteral("管理员"), days.first(), tally.FirstSeq(),
                              tally.LastSeq(), tally.LastChain());
            ClosingSlips::AddSlipText(
                &event.Details,
                ClosingSlips::DaySlip(tally, days.first(), QStringLiteral("管理员"), now));
            books.Record(event, now);
            Say(QStringLiteral("closed %1").arg(closes));
        } else if (what == 2) {
            books.Record(
                CashMoveEvent(JournalKinds::kCashIn, kCashier,
                              Money::FromFen(random.bounded(1, 50'000)), QStringLiteral("零钱")),
                now);
        } else {
            const int n = int(random.bounded(1, TableBoard::kTables + 1));
            if (!board.Table(n).IsInUse()) {
                board.OpenTable(n);
                continue;
            }
            PaymentInput input;
            input.DueText = QStringLiteral("30");
            input.ReceivedText = QStringLiteral("50");
            CheckoutFacts facts;
            facts.Operator = kCashier;
            facts.Table = n;
            facts.Opened = QDateTime::fromMSecsSinceEpoch(board.Entry(n).WallMs);
            facts.UnitPrice = QStringLiteral("10");
            facts.DueText = input.DueText;
            const JournalEvent event = CheckoutEvent(facts, std::get<Payment>(Settle(input)));
            const KeptJournalLine line = books.Prepare(event, now);
            StateFile::Change alongside = books.Keeping(line);
            hall.Log.AppendCheckoutRecord(
                kCashier, QString::number(n), board.Table(n).OpenTime, input.ReceivedText,
                input.DueText, n, [&board, n] { board.ResetTable(n); }, &alongside);
            books.Flush();
        }
    }
}
