// Child of the goods kill test: an evening of goods on the program's own services (state
// file, board, day log, books, goods, the start-up recovery) with a manual clock. It opens
// tables, puts goods on them, takes some off, sells at the counter, books deliveries and
// stock-takes, saves the catalogue with a new price, voids now and then, and settles
// tables as the checkout dialog does (the journal line with the goods kept by the same
// state-file write that settles the table and keeps the day record). It prints each step
// before and after it:
//   adding <n>            added <n> <seq>
//   removing <n> <seq>    removed <n> <seq>
//   settling <n> <token>  settled <n> <token>
//   saving <k>            saved <k>
//   (and opening, selling, delivering, counting, voiding with their ends)
// The parent kills it at a random moment and checks what the next start finds.
//
// Usage: goods_evening <program folder> <seed> <start ms> <round>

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

    StartedHall hall(folder, startMs, StartedHall::WithGoods::Yes);
    ManualClock& clock = hall.Clock;
    FakeWaker* waker = hall.Waker;
    TableBoard& board = hall.Board;
    DayLog& log = hall.Log;
    Books& books = hall.Journal;
    Goods& goods = *hall.Stock;
    books.SetOperator(QStringLiteral("张三"));
    if (goods.Catalogue().Items().size() != 3) return 3;
    Say(QStringLiteral("ready"));

    QRandomGenerator random(seed);
    QList<qint64> sales;  // this evening's checkouts and counter sales, by journal number
    QString error;
    for (int step = 0;; ++step) {
        clock.Advance(random.bounded(1000, 90000));
        waker->Fire();
        const int n = int(random.bounded(1, TableBoard::kTables + 1));
        const int dice = int(random.bounded(100));
        const qint64 item = random.bounded(1, 4);
        if (dice < 5) {
            const qint64 quantity = random.bounded(1, 20);
            Say(QStringLiteral("delivering %1 %2").arg(item).arg(quantity));
            goods.Deliver(item, quantity, Money::FromFen(150), QString(), clock.Now(), &error);
            Say(QStringLiteral("delivered %1 %2").arg(item).arg(quantity));
        } else if (dice < 9) {
            const qint64 counted = random.bounded(0, 30);
            Say(QStringLiteral("counting %1 %2").arg(item).arg(counted));
            goods.StockTake(item, counted, clock.Now(), &error);
            Say(QStringLiteral("counted %1 %2").arg(item).arg(counted));
        } else if (dice < 11) {
            const int k = round * 1000 + step;
            GoodsCatalogue edited = goods.Catalogue();
            GoodsInput in{QStringLiteral("可乐"),
                          QStringLiteral("饮料"),
                          Money::FromFen(300 + k % 100).Text(),
                          QStringLiteral("瓶"),
                          QString(),
                          QString(),
                          true,
                          QString()};
            edited.Update(1, in, &error);
            Say(QStringLiteral("saving %1").arg(k));
            if (goods.SaveCatalogue(edited, &error)) Say(QStringLiteral("saved %1").arg(k));
        } else if (dice < 16) {
            QList<GoodsLine> lines{*goods.LineFor(item, int(random.bounded(1, 4)), &error)};
            if (random.bounded(2)) lines << *goods.LineFor(4 - item, 1, &error);
            PaymentInput input;
            input.DueText = GoodsTotal(lines).Text();
            Say(QStringLiteral("selling"));
            qint64 seq = 0;
            if (goods.CounterSale(lines, std::get<Payment>(Settle(input)), clock.Now(), &error,
                                  &seq))
                sales << seq;
            Say(QStringLiteral("sold %1").arg(seq));
        } else if (!sales.isEmpty() && dice < 19) {
            const qint64 seq = sales.takeAt(random.bounded(int(sales.size())));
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
        } else if (dice < 60) {
            Say(QStringLiteral("adding %1").arg(n));
            GoodsLine added;
            if (goods.PutOnTable(n, item, int(random.bounded(1, 6)), clock.Now(), &error, &added))
                Say(QStringLiteral("added %1 %2").arg(n).arg(added.AddedSeq));
        } else if (dice < 70 && !goods.OnTable(n).isEmpty()) {
            const QList<GoodsLine> on = goods.OnTable(n);
            const qint64 seq = on[random.bounded(int(on.size()))].AddedSeq;
            Say(QStringLiteral("removing %1 %2").arg(n).arg(seq));
            if (goods.TakeOffTable(n, seq, QStringLiteral("点错"), clock.Now(), &error))
                Say(QStringLiteral("removed %1 %2").arg(n).arg(seq));
        } else {
            // A unique amount received names the checkout in both files.
            const QString token =
                QStringLiteral("%1%2").arg(1000 + round).arg(step, 6, 10, QLatin1Char('0'));
            Say(QStringLiteral("settling %1 %2").arg(n).arg(token));
            const QList<GoodsLine> onTable = goods.OnTable(n);
            PaymentInput input;
            input.DueText = QStringLiteral("30");
            input.ReceivedText = token;
            CheckoutFacts facts;
            facts.Operator = QStringLiteral("张三");
            facts.Table = n;
            facts.Opened = QDateTime::fromMSecsSinceEpoch(board.Entry(n).WallMs);
            facts.UnitPrice = QStringLiteral("10");
            facts.DueText = input.DueText;
            const Payment payment = std::get<Payment>(Settle(OnGrandTotal(input, onTable)));
            const KeptJournalLine line =
                books.Prepare(CheckoutEvent(facts, payment, onTable), clock.Now());
            StateFile::Change alongside = books.Keeping(line);
            log.AppendCheckoutRecord(
                QStringLiteral("张三"), QString::number(n), board.Table(n).OpenTime, token,
                input.DueText, n, [&board, n] { board.ResetTable(n); }, &alongside);
            books.Flush();
            sales << line.Seq;
            Say(QStringLiteral("settled %1 %2").arg(n).arg(token));
        }
    }
}
