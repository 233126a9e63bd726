// The prompts of the running program go through the ending prompter: until an end signal
// it must hand every kind of question to the real prompts unchanged. A careful question
// answered as a plain yes/no one would take Escape or the close box on 恢复球桌 for No.
#include <QtTest>

#include "EndingPrompter.h"
#include "ScriptedPrompter.h"

class TestEndingPrompter : public QObject {
    Q_OBJECT
private slots:
    void CarefulQuestionsKeepTheirAnswers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ending");
        QTest::addColumn<int>("expected");
        using A = Prompter::Answer;
        QTest::newRow("closed stays closed") << int(A::Closed) << false << int(A::Closed);
        QTest::newRow("no") << int(A::No) << false << int(A::No);
        QTest::newRow("yes") << int(A::Yes) << false << int(A::Yes);
        QTest::newRow("after an end signal: no answer") << int(A::Yes) << true << int(A::Closed);
    }
    void CarefulQuestionsKeepTheirAnswers() {
        QFETCH(int, answer);
        QFETCH(bool, ending);
        QFETCH(int, expected);
        ScriptedPrompter real;
        real.careful << Prompter::Answer(answer);
        EndingPrompter prompts(real, [ending] { return ending; });
        QCOMPARE(int(prompts.AskCarefully(QStringLiteral("q"), QStringLiteral("恢复球桌"),
                                          Prompter::Answer::Yes)),
                 expected);
        QCOMPARE(real.asked.size(), ending ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestEndingPrompter)
#include "tst_endingprompter.moc"
