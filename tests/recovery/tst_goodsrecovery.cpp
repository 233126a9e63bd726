// Goods at the next start: the goods service is opened with the journal, before the resume
// question, so the question's tables have their goods and their stock; a table resumed
// after a restart of the machine (another boot, a new boot clock) keeps its goods, and a
// table discarded names its goods in its 放弃球桌 line and leaves none behind.

#include <QDir>
#include <QtTest>

#include "Books.h"
#include "Clock.h"
#include "DayLog.h"
#include "Goods.h"
#include "Prompter.h"
#include "ScriptedPrompter.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "TestFolder.h"
#include "Waker.h"

namespace {

const QString kBoot = QStringLiteral("7a1f0c2e-3b4d-4e5f-a6b7-c8d9e0f1a2b3");
const QString kOtherBoot = QStringLiteral("9e8d7c6b-5a49-4838-a726-150413021100");
const QDateTime kEvening(QDate(2024, 3, 7), QTime(19, 0, 0));

// The program's services on one folder, as a start makes them.
struct Start {
    explicit Start(const ProgramFolder& folder, const QString& boot)
        : State(folder.StateFilePath()),
          Board(Clock, new FakeWaker),
          Log(folder, Clock, State),
          Journal(folder.JournalPath()),
          Shop(folder, Journal, State) {
        Clock.Reboot(boot, 3600 * 1000);
        Board.SetStateFile(&State);
        Journal.SetStateFile(&State);
        Board.SetBooks(&Journal);
    }
    void Run(Prompter& prompts) {
        StartRecovery recovery(State, Board, Log, prompts, Clock);
        recovery.SetBooks(&Journal);
        recovery.SetGoods(&Shop);
        recovery.Run();
    }
    ManualClock Clock{kEvening};
    StateFile State;
    TableBoard Board;
    DayLog Log;
    Books Journal;
    Goods Shop;
};

}  // namespace

class TestGoodsRecovery : public QObject {
    Q_OBJECT
private slots:
    void goodsComeBackWithTheirTable_data();
    void goodsComeBackWithTheirTable();
};

void TestGoodsRecovery::goodsComeBackWithTheirTable_data() {
    QTest::addColumn<bool>("resume");
    QTest::newRow("resumed on another boot") << true;
    QTest::newRow("discarded") << false;
}

void TestGoodsRecovery::goodsComeBackWithTheirTable() {
    QFETCH(bool, resume);
    TestFolder dir;
    const ProgramFolder folder = dir.Folder();
    {
        GoodsCatalogue c;
        QString error;
        QVERIFY(c.Add({QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("3.5"),
                       QStringLiteral("瓶"), QString(), QString(), true, QString()},
                      &error));
        QVERIFY(c.Save(folder.SettingsFolder() + QStringLiteral("/商品.txt"),
                       folder.SettingsLockPath(), &error));
        Start evening(folder, kBoot);
        ScriptedPrompter none;
        evening.Run(none);
        evening.Board.OpenTable(3);
        QVERIFY(evening.Shop.Deliver(1, 10, std::nullopt, QString(), kEvening, &error));
        QVERIFY(evening.Shop.PutOnTable(3, 1, 2, kEvening, &error));
        // The program ends here without its close (a power cut).
    }
    Start next(folder, kOtherBoot);
    next.Clock.Advance(600000);
    QList<GoodsLine> atQuestion;
    qint64 stockAtQuestion = 0;
    // The question sees the goods and the stock already.
    struct Looking final : Prompter {
        Start* start;
        QList<GoodsLine>* goods;
        qint64* stock;
        bool yes;
        int asked = 0;
        void ShowMessage(const QString&, const QString&) override {}
        bool AskYesNo(const QString&, const QString&) override { return yes; }
        Answer AskCarefully(const QString&, const QString&, Answer) override {
            if (asked++ == 0) {
                *goods = start->Shop.OnTable(3);
                *stock = start->Shop.Stock(1);
                return yes ? Answer::Yes : Answer::No;
            }
            return Answer::Yes;  // sure to discard
        }
        QString AskPassword(const QString&, const QString&) override { return QString(); }
    } looking;
    looking.start = &next;
    looking.goods = &atQuestion;
    looking.stock = &stockAtQuestion;
    looking.yes = resume;
    StartRecovery recovery(next.State, next.Board, next.Log, looking, next.Clock);
    recovery.SetBooks(&next.Journal);
    recovery.SetGoods(&next.Shop);
    recovery.Run();

    QCOMPARE(atQuestion.size(), 1);
    QCOMPARE(atQuestion.first().Quantity, 2);
    QCOMPARE(stockAtQuestion, qint64(8));
    QCOMPARE(next.Shop.OnTable(3).size(), resume ? 1 : 0);
    StateFile reread(folder.StateFilePath());
    reread.Load(kEvening.addSecs(600));
    QCOMPARE(reread.TableGoods(3).size(), resume ? 1 : 0);
    JournalLine answer;
    next.Journal.CheckWhole([&](const JournalLine& l) {
        if (l.Kind == JournalKinds::kResumed || l.Kind == JournalKinds::kDiscarded) answer = l;
    });
    QCOMPARE(answer.Kind, resume ? JournalKinds::kResumed : JournalKinds::kDiscarded);
    if (!resume) {
        QCOMPARE(answer.Detail(QStringLiteral("商品")), QStringLiteral("可乐×2"));
        QCOMPARE(GoodsLinesOf(answer).size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestGoodsRecovery)
#include "tst_goodsrecovery.moc"
