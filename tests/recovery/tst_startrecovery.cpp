// The next start after an end that was not the operator's close: tables in use come back
// with their opening times and count on from them, on the boot-time clock when the machine
// has not restarted and on the wall clock when it has; unwritten records reach their day
// file first; No leaves every table idle. And the operator's close ends the tables in the
// file but keeps the records, while any other end keeps both.

#include <QFile>
#include <QtTest>

#include "MainWindow.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TestHall.h"

namespace {

const QString kOtherBoot = QStringLiteral("9e8d7c6b-5a49-4838-a726-150413021100");

// A hall on a state file, as the program runs it.
struct StatefulHall : TestHall {
    StatefulHall() { Hook(); }
    void Hook() { Board.SetStateFile(&State); }
    QString DayFile(const QDate& day) const {
        return Dir.Folder().LogFolder() + QLatin1Char('/') + DayLog::FileNameFor(day);
    }
    QByteArray DayBytes(const QDate& day) const {
        QFile f(DayFile(day));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

using Answer = Prompter::Answer;

// Answers the questions in turn (the last answer again once they run out) and notes what
// the day file held when the first question came and what Enter would have given.
class NotingPrompter final : public Prompter {
public:
    NotingPrompter(QList<Answer> answers, std::function<QByteArray()> look)
        : answers_(std::move(answers)), look_(std::move(look)) {}
    NotingPrompter(bool answer, std::function<QByteArray()> look)
        : NotingPrompter(
              answer ? QList<Answer>{Answer::Yes} : QList<Answer>{Answer::No, Answer::Yes},
              std::move(look)) {}
    void ShowMessage(const QString& text, const QString& title) override { messages << title + text; }
    bool AskYesNo(const QString& text, const QString& title) override {
        return AskCarefully(text, title, Answer::Yes) == Answer::Yes;
    }
    Answer AskCarefully(const QString& text, const QString& title, Answer enterGives) override {
        if (questions.isEmpty()) seenAtQuestion = look_();
        questions << title + QStringLiteral("|") + text;
        enterGave << enterGives;
        if (questions.size() > 20) return Answer::Yes;  // a loop that never ends fails below
        const qsizetype i = qMin<qsizetype>(questions.size() - 1, answers_.size() - 1);
        return answers_[i];
    }
    QString AskPassword(const QString&, const QString&) override { return QString(); }
    QString AskText(const QString&, const QString&, const QStringList&) override { return QString(); }
    QStringList messages, questions;
    QList<Answer> enterGave;
    QByteArray seenAtQuestion;

private:
    QList<Answer> answers_;
    std::function<QByteArray()> look_;
};

void CopyState(const StatefulHall& from, const StatefulHall& to) {
    QFile::remove(to.State.Path());
    QVERIFY(QFile::copy(from.State.Path(), to.State.Path()));
}

}  // namespace

class TestStartRecovery : public QObject {
    Q_OBJECT
private slots:
    void resumedTablesCountFromTheirOpening_data();
    void resumedTablesCountFromTheirOpening();
    void noLeavesEveryTableIdle();
    void onlyAnAnswerDecides_data();
    void onlyAnAnswerDecides();
    void operatorCloseEndsTablesOtherEndsKeepThem_data();
    void operatorCloseEndsTablesOtherEndsKeepThem();
};

void TestStartRecovery::resumedTablesCountFromTheirOpening_data() {
    QTest::addColumn<bool>("reboot");
    QTest::addColumn<qint64>("wallShiftMs");  // of the wall clock, beyond the time passed
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("since");  // the opening as the question gives it
    QTest::addColumn<QString>("due");    // at table 3's price of 10
    // 2 h 42 min 10 s pass on both clocks; the operator also sets the wall clock.
    QTest::newRow("same boot, wall clock set back an hour")
        << false << qint64(-3600000) << 2 << 42 << QString() << QStringLiteral("30");
    QTest::newRow("same boot, wall clock unchanged")
        << false << qint64(0) << 2 << 42 << QString() << QStringLiteral("30");
    QTest::newRow("machine restarted")
        << true << qint64(0) << 2 << 42 << QString() << QStringLiteral("30");
    QTest::newRow("restarted, off for a night")
        << true << qint64(12 * 3600000) << 14 << 42 << QStringLiteral("3月7日 ")
        << QStringLiteral("150");
}

void TestStartRecovery::resumedTablesCountFromTheirOpening() {
    QFETCH(bool, reboot);
    QFETCH(qint64, wallShiftMs);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(QString, since);
    QFETCH(QString, due);

    StatefulHall before;
    before.State.Load(before.Clock.Now());
    before.Clock.Advance(5000);
    before.Board.OpenTable(3);  // 14:05:17
    before.Clock.Advance(30000);
    before.Board.OpenTable(5);  // 14:05:47
    before.PassMinutes(1);
    before.Clock.Advance(2 * 3600000 + 41 * 60000 + 10000);

    // The program is gone without a word; a new one starts on the same files.
    StatefulHall after;
    CopyState(before, after);
    after.Clock = before.Clock;
    after.Clock.SetWallClock(before.Clock.Now().addMSecs(wallShiftMs));
    if (reboot) after.Clock.Reboot(kOtherBoot, 90000);
    QVERIFY(after.Settings.WriteFirstRunValues(QStringLiteral("Open#Sesame9")));  // 6, 8, 10
    after.Board.LoadPrices(after.Settings);
    NotingPrompter prompts(true, [] { return QByteArray(); });
    StartRecovery(after.State, after.Board, after.Log, prompts, after.Clock).Run();

    QCOMPARE(prompts.questions.size(), 1);
    const QString question = prompts.questions[0];
    QVERIFY(question.startsWith(QStringLiteral("恢复球桌|")));
    QVERIFY2(question.contains(QStringLiteral("3号桌　开桌时间：") + since +
                               QStringLiteral("14:05:17　至今已用：%1小时%2分　到现在应付：%3元")
                                   .arg(hours)
                                   .arg(minutes)
                                   .arg(due)),
             qPrintable(question));
    QVERIFY(
        question.contains(QStringLiteral("5号桌　开桌时间：") + since +
                          QStringLiteral("14:05:47　至今已用：%1小时%2分　（本桌没有有效的单价）")
                              .arg(hours)
                              .arg(minutes)));
    // The operator's words only: the clocks behind the count are the README's.
    for (const QString& jargon :
         {QStringLiteral("开机以来"), QStringLiteral("系统时钟"), QStringLiteral("计时算起")})
        QVERIFY2(!question.contains(jargon), qPrintable(question));

    const TableState& three = after.Board.Table(3);
    QVERIFY(three.IsInUse());
    QCOMPARE(three.OpenTime, QStringLiteral("14:05:17"));
    QCOMPARE(three.Hours, QString::number(hours));
    QCOMPARE(three.Minutes, QString::number(minutes));
    // The next minute falls at the opening + k x 60 s: 20 s from now for table 3, 50 s
    // for table 5, which owes the same count and opened 30 s later.
    QCOMPARE(after.Waker->Deadline() - after.Clock.ElapsedMs(), qint64(20000));
    after.Clock.Advance(20000);
    after.Waker->Fire();
    QCOMPARE(after.Board.Table(3).Minutes, QString::number(minutes + 1));
    QCOMPARE(after.Board.Table(5).Minutes, QString::number(minutes));
    QCOMPARE(after.Waker->Deadline() - after.Clock.ElapsedMs(), qint64(30000));

    // Settled, table 3's record carries its original opening; the file keeps table 5.
    const AppendResult r = after.Log.AppendCheckoutRecord(
        QStringLiteral("张三"), QStringLiteral("3"), three.OpenTime, QStringLiteral("50"), QStringLiteral("30"), 3,
        [&] { after.Board.ResetTable(3); });
    QVERIFY(r.Written);
    QVERIFY(after.DayBytes(after.Clock.Now().date()).contains(Gbk::Encode(QStringLiteral("开桌时间：14:05:17"))));
    StateFile reread(after.State.Path());
    reread.Load(after.Clock.Now());
    QCOMPARE(reread.State().Tables.size(), 1);
    QCOMPARE(reread.State().Tables[0].Number, 5);
    // The record's removal from the file rides on the next write: until then the file
    // names it where it is in the day file, and it is never written twice.
    const QByteArray day = after.DayBytes(after.Clock.Now().date());
    QString error;
    QVERIFY(reread.WriteKept(&error));
    QCOMPARE(reread.UnwrittenCount(), 0);
    QCOMPARE(after.DayBytes(after.Clock.Now().date()), day);
    // Carried over to this boot: a second restart on it counts exactly again.
    QCOMPARE(reread.State().Tables[0].BootId, after.Clock.BootId());
    QVERIFY(StartRecovery::SameBoot(reread.State().Tables[0], after.Clock));
    QCOMPARE(StartRecovery::ElapsedMs(reread.State().Tables[0], after.Clock),
             qint64((hours * 60 + minutes) * 60000 + 10000 + 20000));
}

void TestStartRecovery::noLeavesEveryTableIdle() {
    StatefulHall before;
    before.State.Load(before.Clock.Now());
    before.Board.OpenTable(2);
    // A record the day log could not take: its folder is a file for now.
    QVERIFY(QDir(before.Dir.Folder().LogFolder()).removeRecursively());
    QFile blocker(before.Dir.Folder().LogFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    before.Board.OpenTable(7);
    const AppendResult kept = before.Log.AppendCheckoutRecord(
        QStringLiteral("张三"), QStringLiteral("7"), QStringLiteral("14:05:12"), QStringLiteral("20"), QStringLiteral("6"), 7,
        [&] { before.Board.ResetTable(7); });
    QVERIFY(!kept.Written);

    StatefulHall after;
    CopyState(before, after);
    after.Clock = before.Clock;
    NotingPrompter prompts(false, [&] { return after.DayBytes(after.Clock.Now().date()); });
    StartRecovery(after.State, after.Board, after.Log, prompts, after.Clock).Run();

    // The kept record was in its day file before the question came, once.
    QCOMPARE(prompts.seenAtQuestion, Gbk::Encode(kept.RecordText));
    QCOMPARE(prompts.questions.size(), 2);
    QVERIFY(prompts.questions[0].contains(QStringLiteral("2号桌")));
    QCOMPARE(prompts.questions[1],
             StartRecovery::Title() + QStringLiteral("|") + StartRecovery::DiscardQuestion(1));
    QVERIFY2(!prompts.questions[0].contains(QStringLiteral("7号桌")), "a settled table is never offered");
    for (int n = 1; n <= TableBoard::kTables; ++n) QVERIFY(!after.Board.Table(n).IsInUse());
    StateFile reread(after.State.Path());
    reread.Load(after.Clock.Now());
    QCOMPARE(reread.State().Tables, QList<OpenTableEntry>());
    QCOMPARE(reread.State().Kept, QList<KeptAppend>());
    QCOMPARE(after.DayBytes(after.Clock.Now().date()), Gbk::Encode(kept.RecordText));
    // The discarded table is kept aside beside the state file, owner-only.
    const QString aside = StartRecovery::DiscardedPath(after.State.Path(), after.Clock.Now());
    QFile asideFile(aside);
    QVERIFY2(asideFile.open(QIODevice::ReadOnly), qPrintable(aside));
    QStringList problems;
    const HallState discarded = StateFile::Parse(asideFile.readAll(), &problems);
    QVERIFY(problems.isEmpty());
    QCOMPARE(discarded.Tables.size(), 1);
    QCOMPARE(discarded.Tables[0].Number, 2);
    QCOMPARE(asideFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

// The close box and Escape (Closed) decide nothing and the question comes again; a No is
// asked once more naming the loss, and only a Yes to that discards. Enter gives the
// answer that keeps the tables, both times.
void TestStartRecovery::onlyAnAnswerDecides_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("closed, then yes") << QList<Answer>{Answer::Closed, Answer::Yes} << 2 << true;
    QTest::newRow("closed twice, then yes")
        << QList<Answer>{Answer::Closed, Answer::Closed, Answer::Yes} << 3 << true;
    QTest::newRow("no, not sure, yes")
        << QList<Answer>{Answer::No, Answer::No, Answer::Yes} << 3 << true;
    QTest::newRow("no, closed, yes")
        << QList<Answer>{Answer::No, Answer::Closed, Answer::Yes} << 3 << true;
    QTest::newRow("closed, no, sure")
        << QList<Answer>{Answer::Closed, Answer::No, Answer::Yes} << 3 << false;
}

void TestStartRecovery::onlyAnAnswerDecides() {
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, resumed);
    StatefulHall before;
    before.State.Load(before.Clock.Now());
    before.Board.OpenTable(3);
    before.Board.OpenTable(8);
    StatefulHall after;
    CopyState(before, after);
    after.Clock = before.Clock;
    NotingPrompter prompts(answers, [] { return QByteArray(); });
    StartRecovery(after.State, after.Board, after.Log, prompts, after.Clock).Run();

    QCOMPARE(prompts.questions.size(), questions);
    for (int i = 0; i < questions; ++i) {
        const bool second = prompts.questions[i].endsWith(StartRecovery::DiscardQuestion(2));
        QCOMPARE(prompts.enterGave[i], second ? Answer::No : Answer::Yes);
    }
    QCOMPARE(after.Board.Table(3).IsInUse(), resumed);
    QCOMPARE(after.Board.Table(8).IsInUse(), resumed);
    StateFile reread(after.State.Path());
    reread.Load(after.Clock.Now());
    QCOMPARE(reread.State().Tables.size(), resumed ? 2 : 0);
    QCOMPARE(QFileInfo::exists(StartRecovery::DiscardedPath(after.State.Path(), after.Clock.Now())),
             !resumed);
}

void TestStartRecovery::operatorCloseEndsTablesOtherEndsKeepThem_data() {
    QTest::addColumn<bool>("operatorClose");
    QTest::newRow("operator's close") << true;
    QTest::newRow("end signal") << false;
}

void TestStartRecovery::operatorCloseEndsTablesOtherEndsKeepThem() {
    QFETCH(bool, operatorClose);
    StatefulHall hall;
    QVERIFY(hall.Settings.WriteFirstRunValues(QStringLiteral("Open#Sesame9")));
    QVERIFY(QFile::remove(hall.Dir.Folder().LogFolder()) || QDir(hall.Dir.Folder().LogFolder()).removeRecursively());
    QFile blocker(hall.Dir.Folder().LogFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Services shared(hall.Dir.Folder(), hall.Clock, hall.Settings, hall.Board, hall.Login, hall.Prompts,
                          hall.Log, &hall.State);
    {
        MainWindow window(shared);
        window.MainWindowLoaded();
        window.show();
        hall.Board.OpenTable(4);
        hall.Board.OpenTable(9);
        QVERIFY(!hall.Log.AppendCheckoutRecord(QStringLiteral("张三"), QStringLiteral("9"), QStringLiteral("14:05:12"),
                                               QStringLiteral("10"), QStringLiteral("6"), 9,
                                               [&] { hall.Board.ResetTable(9); })
                     .Written);
        if (!operatorClose) window.KeepTablesOnClose();
        window.close();
    }
    StateFile reread(hall.State.Path());
    reread.Load(hall.Clock.Now());
    QCOMPARE(reread.State().Tables.size(), operatorClose ? 0 : 1);
    QCOMPARE(reread.State().Kept.size(), 1);
    QVERIFY(Gbk::Decode(reread.State().Kept[0].Bytes).contains(QStringLiteral("桌    号：9")));
}

QTEST_MAIN(TestStartRecovery)
#include "tst_startrecovery.moc"
