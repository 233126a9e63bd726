// Kills evenings of goods at random moments (goods put on tables and taken off, counter
// sales, deliveries, stock-takes, catalogue saves, checkouts with goods, voids) and starts
// again on the same files each time. After each start the journal checks whole; every
// goods line put on a table is, exactly once, still on its table, taken off it or on its
// table's checkout, and every one whose step finished is there; the stock the start finds
// is what the journal gives (deliveries - sales + stock-take differences), and every
// stock-take counted against the stock as the journal had it; each checkout is once in
// the journal and once in its day file; the catalogue is always a whole file, the one
// before a save or after it.
//
// The seed and the number of kills are fixed and printed (TestSeed: QINVAR_TEST_SEED and
// QINVAR_TEST_SCALE for long runs apart).

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <chrono>
#include <thread>

#include "Books.h"
#include "ChildProcess.h"
#include "Goods.h"
#include "PaymentEvents.h"
#include "StartedHall.h"
#include "StateFile.h"
#include "TestFolder.h"
#include "TestSeed.h"

namespace {

bool WriteCatalogue(const ProgramFolder& folder) {
    GoodsCatalogue c;
    QString error;
    for (const auto& [name, price] :
         {std::pair{"可乐", "3"}, std::pair{"薯片", "6.5"}, std::pair{"中华", "45"}}) {
        GoodsInput in;
        in.Name = QString::fromUtf8(name);
        in.Category = QStringLiteral("其他");
        in.Price = QString::fromLatin1(price);
        in.CountsStock = true;
        if (c.Add(in, &error) == 0) return false;
    }
    return c.Save(folder.SettingsFolder() + QStringLiteral("/商品.txt"), folder.SettingsLockPath(),
                  &error);
}

}  // namespace

class TestCrashGoods : public QObject {
    Q_OBJECT
private slots:
    void killedEveningsKeepEveryGoodsLine();
};

void TestCrashGoods::killedEveningsKeepEveryGoodsLine() {
    const quint32 seed = TestSeed::Seed(20261225);
    const int rounds = TestSeed::Rounds(40);
    QRandomGenerator random(seed);

    TestFolder hall;
    const ProgramFolder folder = hall.Folder();
    QVERIFY(WriteCatalogue(folder));
    QSet<qint64> added;    // 加商品 lines whose step finished
    QSet<qint64> removed;  // those whose removal finished
    QSet<QString> settled;
    qint64 savedPrice = 300;  // item 1's price in fen, as the last finished save left it
    qint64 startMs = 0;
    int goodsLines = 0, billed = 0, takes = 0, kills = 0;  // as the last start found them
    for (int round = 0; round < rounds; ++round) {
        ChildProcess child(QStringLiteral(QINVAR_GOODS_EVENING),
                           {hall.Path(), QString::number(random.generate()),
                            QString::number(startMs), QString::number(round)});
        QVERIFY(child.Started());
        QVERIFY2(child.WaitForLine("ready", 20000), "the evening started");
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(200000)));
        QVERIFY2(child.Status() < 0,
                 qPrintable(QStringLiteral("round %1: the evening ended by itself").arg(round)));
        qint64 savingPrice = -1;  // item 1's price of a save begun and not finished
        for (const QByteArray& raw : child.Kill()) {
            const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (w[0] == QStringLiteral("added") && w.size() == 3) added.insert(w[2].toLongLong());
            if (w[0] == QStringLiteral("removed") && w.size() == 3)
                removed.insert(w[2].toLongLong());
            if (w[0] == QStringLiteral("settled") && w.size() == 3) settled.insert(w[2]);
            if (w[0] == QStringLiteral("saving")) savingPrice = 300 + w[1].toLongLong() % 100;
            if (w[0] == QStringLiteral("saved")) {
                savedPrice = 300 + w[1].toLongLong() % 100;
                savingPrice = -1;
            }
        }
        ++kills;

        // The next start, on the program's own services.
        startMs += 3600 * 1000;
        StartedHall hall(folder, startMs, StartedHall::WithGoods::Yes);
        StateFile& state = hall.State;
        Books& books = hall.Journal;
        Goods& goods = *hall.Stock;
        const QString where = QStringLiteral("round %1 (seed %2): ").arg(round).arg(seed);
        QVERIFY2(books.Unwritten().isEmpty(), qPrintable(where + "journal lines left unwritten"));

        // The catalogue: whole, before or after the save the kill interrupted.
        QCOMPARE(goods.Catalogue().Items().size(), 3);
        const qint64 price = goods.Catalogue().Find(1)->Price.Fen();
        QVERIFY2(price == savedPrice || price == savingPrice,
                 qPrintable(where + QStringLiteral("catalogue price %1").arg(price)));
        savedPrice = price;

        takes = 0;
        QMap<qint64, JournalLine> puts;  // 加商品 by number
        QMap<qint64, int> ends;          // per 加商品: taken off or on a checkout
        QMap<qint64, qint64> stock;      // by hand, kind by kind
        QMap<QString, int> journalTokens;
        QStringList faults;
        const JournalCheckResult whole = books.CheckWhole([&](const JournalLine& l) {
            const qint64 id = l.Detail(GoodsDetails::kItemId).toLongLong();
            const qint64 n = l.Detail(GoodsDetails::kQuantity).toLongLong();
            if (l.Kind == JournalKinds::kGoodsAdded) {
                puts.insert(l.Seq, l);
                stock[id] -= n;
            } else if (l.Kind == JournalKinds::kGoodsRemoved) {
                const qint64 put = l.Detail(GoodsDetails::kAddedSeq).toLongLong();
                ends[put]++;
                if (!puts.contains(put) || puts[put].Table != l.Table)
                    faults << "removal of no line";
                stock[id] += n;
            } else if (l.Kind == JournalKinds::kDelivery) {
                stock[id] += n;
            } else if (l.Kind == JournalKinds::kStockTake) {
                if (l.Detail(GoodsDetails::kBooked).toLongLong() != stock[id])
                    faults << QStringLiteral("stock-take %1 booked %2, the journal gives %3")
                                  .arg(l.Seq)
                                  .arg(l.Detail(GoodsDetails::kBooked))
                                  .arg(stock[id]);
                stock[id] += l.Detail(GoodsDetails::kDifference).toLongLong();
                ++takes;
            } else if (l.Kind == JournalKinds::kCounterSale) {
                for (const GoodsLine& g : GoodsLinesOf(l)) stock[g.ItemId] -= g.Quantity;
            } else if (l.Kind == JournalKinds::kCheckout) {
                journalTokens[l.Detail(MoneyDetails::kReceived)]++;
                const BilledGoods bill = GoodsOf(l);
                for (const GoodsLine& g : bill.Lines) {
                    ends[g.AddedSeq]++;
                    const JournalLine put = puts.value(g.AddedSeq);
                    if (put.Table != l.Table ||
                        put.Detail(GoodsDetails::kQuantity).toInt() != g.Quantity ||
                        put.Detail(GoodsDetails::kPrice + GoodsDetails::kFen).toLongLong() !=
                            g.Price.Fen())
                        faults
                            << QStringLiteral("checkout %1 bills a line not so put on").arg(l.Seq);
                }
                if (bill.Grand != bill.TableCharge + bill.Goods ||
                    bill.Goods != GoodsTotal(bill.Lines))
                    faults << QStringLiteral("checkout %1 does not add up").arg(l.Seq);
            }
        });
        QVERIFY2(whole.Read, qPrintable(where + whole.Error));
        for (const JournalFault& f : whole.Faults) QFAIL(qPrintable(where + f.What));
        for (const QString& f : faults) QFAIL(qPrintable(where + f));
        QCOMPARE(whole.LastSeq, books.LastSeq());

        // Every goods line put on a table is exactly once on it, off it, or on its bill.
        QSet<qint64> onTables;
        for (const TableGoodsEntry& g : state.State().Goods) {
            QVERIFY2(!onTables.contains(g.Seq),
                     qPrintable(where + "a goods line twice on a table"));
            onTables.insert(g.Seq);
            const JournalLine put = puts.value(g.Seq);
            QVERIFY2(
                put.Table == g.Table && put.Detail(GoodsDetails::kQuantity).toInt() == g.Quantity,
                qPrintable(
                    where +
                    QStringLiteral("goods %1 on table %2 not so put on").arg(g.Seq).arg(g.Table)));
        }
        for (auto it = puts.cbegin(); it != puts.cend(); ++it) {
            const int times = ends.value(it.key()) + (onTables.contains(it.key()) ? 1 : 0);
            QVERIFY2(
                times == 1,
                qPrintable(
                    where +
                    QStringLiteral("goods line %1 accounted %2 times").arg(it.key()).arg(times)));
        }
        for (auto it = ends.cbegin(); it != ends.cend(); ++it)
            QVERIFY2(puts.contains(it.key()), qPrintable(where + "a goods line from nowhere"));
        for (qint64 seq : added)
            QVERIFY2(puts.contains(seq),
                     qPrintable(where + QStringLiteral("goods line %1 lost").arg(seq)));
        for (qint64 seq : removed)
            QVERIFY2(ends.contains(seq) && !onTables.contains(seq),
                     qPrintable(where + QStringLiteral("removal of %1 lost").arg(seq)));

        // The stock the start found is the journal's.
        for (qint64 id : {1, 2, 3})
            QVERIFY2(goods.Stock(id) == stock.value(id),
                     qPrintable(where + QStringLiteral("item %1: stock %2, the journal gives %3")
                                            .arg(id)
                                            .arg(goods.Stock(id))
                                            .arg(stock.value(id))));

        const QMap<QString, int> dayTokens = DayFileTokens(folder);
        for (auto it = journalTokens.cbegin(); it != journalTokens.cend(); ++it)
            QVERIFY2(it.value() == 1 && dayTokens.value(it.key()) == 1,
                     qPrintable(where +
                                QStringLiteral("checkout %1 not once in each file").arg(it.key())));
        for (const QString& token : settled)
            QVERIFY2(journalTokens.contains(token),
                     qPrintable(where + QStringLiteral("finished checkout %1 lost").arg(token)));
        goodsLines = int(puts.size());
        billed = 0;
        for (auto it = ends.cbegin(); it != ends.cend(); ++it) billed += it.value();
    }
    qInfo("%d goods lines put on tables, %d off them or billed, %d stock-takes checked, %d kills",
          goodsLines, billed, takes, kills);
    QVERIFY(goodsLines > rounds);
    QVERIFY(billed > 0);
}

QTEST_GUILESS_MAIN(TestCrashGoods)
#include "tst_crashgoods.moc"
