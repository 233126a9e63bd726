// The resume question names each table's goods with the table, as the state file kept
// them, and a resumed table has them again for its checkout.

#include <QFile>
#include <QtTest>

#include "GoodsHall.h"
#include "StartRecovery.h"

class TestResumeGoods : public QObject {
    Q_OBJECT
private slots:
    void questionListsEachTablesGoods() {
        GoodsHall before;
        before.Board.OpenTable(3);
        before.Board.OpenTable(5);
        QString error;
        QVERIFY(before.goods.PutOnTable(3, GoodsHall::kCola, 2, before.Clock.Now(), &error));
        QVERIFY(before.goods.PutOnTable(3, GoodsHall::kChips, 1, before.Clock.Now(), &error));
        before.Clock.Advance(10 * TableBoard::kMinuteMs);

        // The program is gone without a word; a new one starts on the same files.
        TestHall after;
        QFile::remove(after.Dir.Folder().StateFilePath());
        QVERIFY(
            QFile::copy(before.Dir.Folder().StateFilePath(), after.Dir.Folder().StateFilePath()));
        after.Clock = before.Clock;
        after.Board.SetStateFile(&after.State);
        after.Prompts.careful << Prompter::Answer::Yes;
        StartRecovery(after.State, after.Board, after.Log, after.Prompts, after.Clock).Run();

        QCOMPARE(after.Prompts.asked.size(), 1);
        const QStringList lines = after.Prompts.asked[0].Text.split(u'\n');
        const qsizetype table3 = lines.indexOf(QRegularExpression(QStringLiteral("^3号桌　.*")));
        QVERIFY2(table3 >= 0, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines[table3 + 1], QStringLiteral("　　商品：可乐×2、乐事薯片×1　商品合计：13元"));
        // Table 5 has none: the next line is table 5's own.
        QVERIFY(lines[table3 + 2].startsWith(QStringLiteral("5号桌　")));
        QVERIFY(!lines[table3 + 3].startsWith(QStringLiteral("　　商品")));
        QCOMPARE(after.State.TableGoods(3).size(), 2);
    }
};

QTEST_MAIN(TestResumeGoods)
#include "tst_resumegoods.moc"
