// Child of the journal kill test: an evening on the program's own services (state file,
// board, day log, books, the start-up recovery) with a manual clock. It opens tables,
// settles them as the checkout dialog does (the journal line kept by the same state-file
// write that settles the table and keeps the day record) and now and then voids an
// earlier checkout, printing each step before and after it:
//   opening <n>     open <n>
//   settling <n> <token>    settled <n> <token>
//   voiding <seq>   voided <seq>
// The parent kills it at a random moment and checks what the next start finds.
//
// Usage: journal_evening <program folder> <seed> <start ms> <round>

#include <QRandomGenerator>
#include <cstdio>
#include <variant>

#include "PaymentEvents.h"
#include "ProcessGuards.h"
#include "StartedHall.h"

namespace {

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
    books.SetOperator(QStringLiteral("张三"));
    Say(QStringLiteral("ready"));

    QRandomGenerator random(seed);
    QList<qint64> checkouts;  // this evening's, by journal number
    for (int step = 0;; ++step) {
        clock.Advance(random.bounded(1000, 90000));
        hall.Waker->Fire();
        const int n = int(random.bounded(1, TableBoard::kTables + 1));
        if (!checkouts.isEmpty() && random.bounded(5) == 0) {
            const qint64 seq = checkouts.takeAt(random.bounded(int(checkouts.size())));
            Books::CheckoutEntry entry;
            if (!books.FindCheckout(seq, &entry) || entry.Voided) continue;
            Say(QStringLiteral("voiding %1").arg(seq));
            books.Record(VoidEvent(QStringLiteral("管理员"), entry.Line, QStringLiteral("测试"),
                                   true, PayMethod::Cash),
                         clock.Now());
            Say(QStringLiteral("voided %1").arg(seq));
        } else if (!board.Table(n).IsInUse()) {
            Say(QStringLiteral("opening %1").arg(n));
            board.OpenTable(n);
            Say(QStringLiteral("open %1").arg(n));
        } else {
            // A unique amount received names the checkout in both files.
            const QString token =
                QStringLiteral("%1%2").arg(1000 + round).arg(step, 6, 10, QLatin1Char('0'));
            Say(QStringLiteral("settling %1 %2").arg(n).arg(token));
            PaymentInput input;
            input.DueText = QStringLiteral("30");
            input.ReceivedText = token;
            CheckoutFacts facts;
            facts.Operator = QStringLiteral("张三");
            facts.Table = n;
            facts.Opened = QDateTime::fromMSecsSinceEpoch(board.Entry(n).WallMs);
            facts.UnitPrice = QStringLiteral("10");
            facts.DueText = input.DueText;
            const JournalEvent event = CheckoutEvent(facts, std::get<Payment>(Settle(input)));
            const KeptJournalLine line = books.Prepare(event, clock.Now());
            StateFile::Change alongside = books.Keeping(line);
            hall.Log.AppendCheckoutRecord(
                QStringLiteral("张三"), QString::number(n), board.Table(n).OpenTime, token,
                input.DueText, n, [&board, n] { board.ResetTable(n); }, &alongside);
            books.Flush();
            checkouts << line.Seq;
            Say(QStringLiteral("settled %1 %2").arg(n).arg(token));
        }
    }
}
