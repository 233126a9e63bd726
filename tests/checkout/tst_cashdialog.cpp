// Money in and out of the drawer besides checkouts: 备用金, 支出 with its reason, 还款 of a
// 挂账, each one journal line, refused with a message when it cannot be right, and reached
// from the main window while someone is logged in.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "Books.h"
#include "CashDialog.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "PaymentEvents.h"
#include "TestHall.h"

namespace {

// A hall with a cashier logged in, an open journal and one debt of 30 to repay. The shared data
// points at the journal held here, so a hall has to be declared before the dialogs that use it, to
// be destroyed after them.
struct CashHall : TestHall {
    CashHall() {
        Login.LogInCashier(QStringLiteral("张三"));
        books.Open(JournalMark(), {}, Clock.Now());
        Shared.Journal = &books;
        // 王五 owes 30 from a checkout put on account.
        PaymentInput input;
        input.DueText = QStringLiteral("30");
        input.Method = PayMethod::OnAccount;
        input.AccountName = QStringLiteral("王五");
        CheckoutFacts facts;
        facts.Operator = QStringLiteral("张三");
        facts.Table = 1;
        // std::get throws if Settle turned the input down, so a broken setup stops here and not in
        // a later check. This checkout is already in the journal when a test starts.
        books.Record(CheckoutEvent(facts, std::get<Payment>(Settle(input))), Clock.Now());
    }
    // Reads the lines back from the books instead of trusting the dialog, keeping their order and
    // only the kind asked for.
    QList<JournalLine> Lines(const QString& kind) const {
        QList<JournalLine> out;
        books.CheckWhole([&](const JournalLine& line) {
            if (line.Kind == kind) out.append(line);
        });
        return out;
    }
    static void Fill(CashDialog* dialog, CashDialog::Entry entry, const QString& amount,
                     const QString& reason, const QString& account = {}) {
        // The values of Entry double as the positions in the combo box, so the two must keep the
        // same order. The entry is chosen before the other fields are filled in.
        dialog->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(int(entry));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(amount);
        dialog->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(reason);
        dialog->findChild<QComboBox*>(QStringLiteral("Combo2"))->setEditText(account);
    }

    // Initialised from the folder in the base class, which is constructed first. It is open only
    // once the constructor body has run.
    Books books{Dir.Folder().JournalPath()};
};

}  // namespace

class TestCashDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }
    void cashInAndOut_data();
    void cashInAndOut();
    void refused_data();
    void refused();
    void repayment();
    void notLoggedIn();
    void reachedFromTheMainWindow();
};

// The amount is typed in yuan and stored in fen: "5.5" must come out as 550. A float may go
// without a reason; the row for money taken out gives one.
void TestCashDialog::cashInAndOut_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("备用金") << int(CashDialog::Entry::CashIn) << "200"
                            << ""
                            << "备用金" << qint64(20000);
    QTest::newRow("支出") << int(CashDialog::Entry::CashOut) << "5.5"
                          << "买粉笔"
                          << "支出" << qint64(550);
}

void TestCashDialog::cashInAndOut() {
    QFETCH(int, entry);
    QFETCH(QString, amount);
    QFETCH(QString, reason);
    QFETCH(QString, kind);
    QFETCH(qint64, fen);
    CashHall hall;
    CashDialog dialog(hall.Shared);
    QCOMPARE(dialog.objectName(), QStringLiteral("Form6"));
    CashHall::Fill(&dialog, CashDialog::Entry(entry), amount, reason);
    // Clicks the real button, so its connection is tested too; the other tests call RecordEntry
    // directly.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

    const QList<JournalLine> lines = hall.Lines(kind);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().AmountFen, fen);
    QCOMPARE(lines.first().Operator, QStringLiteral("张三"));
    QCOMPARE(lines.first().Detail("原因"), reason);
    // Compares the whole list, so a second message would fail as well. The amount appears as it
    // was typed, 5.5 and not 5.50.
    QCOMPARE(hall.Prompts.Messages(),
             QStringList{QStringLiteral("收支登记: 已登记：%1 %2 元。").arg(kind, amount)});
    // Ready for the next entry.
    QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->text().isEmpty());
}

// Each row breaks one rule and names a piece of the message expected for it, so a refusal for the
// wrong reason also fails.
void TestCashDialog::refused_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    const int in = int(CashDialog::Entry::CashIn);
    const int out = int(CashDialog::Entry::CashOut);
    const int repay = int(CashDialog::Entry::Repayment);
    QTest::newRow("empty amount") << in << ""
                                  << ""
                                  << ""
                                  << "大于 0";
    QTest::newRow("zero") << in << "0"
                          << ""
                          << ""
                          << "大于 0";
    QTest::newRow("negative") << in << "-5"
                              << ""
                              << ""
                              << "大于 0";
    // More than two decimals is refused, not rounded, and with a message of its own.
    QTest::newRow("beyond the fen") << in << "1.234"
                                    << ""
                                    << ""
                                    << "两位小数";
    QTest::newRow("letters") << in << "5元"
                             << ""
                             << ""
                             << "大于 0";
    // Two blanks count as no reason at all.
    QTest::newRow("支出 without a reason") << out << "5"
                                           << "  "
                                           << ""
                                           << "支出必须填写原因";
    QTest::newRow("还款 without a name") << repay << "5"
                                         << ""
                                         << ""
                                         << "挂账人";
    QTest::newRow("还款 of nobody owing") << repay << "5"
                                          << ""
                                          << "赵六"
                                          << "没有未还清";
    // One fen above the debt of 30 is already too much, and the message gives the sum still owed.
    QTest::newRow("还款 over what is owed") << repay << "30.01"
                                            << ""
                                            << "王五"
                                            << "尚欠的 30 元";
}

void TestCashDialog::refused() {
    QFETCH(int, entry);
    QFETCH(QString, amount);
    QFETCH(QString, reason);
    QFETCH(QString, account);
    QFETCH(QString, message);
    CashHall hall;
    // The setup has already written lines, so the test compares with the number before the
    // attempt. If it is unchanged, the refusal left nothing in the journal.
    const qint64 last = hall.books.LastSeq();
    CashDialog dialog(hall.Shared);
    CashHall::Fill(&dialog, CashDialog::Entry(entry), amount, reason, account);
    dialog.RecordEntry();
    QCOMPARE(hall.books.LastSeq(), last);
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    QVERIFY2(hall.Prompts.Messages().first().contains(message),
             qPrintable(hall.Prompts.Messages().first()));
}

void TestCashDialog::repayment() {
    CashHall hall;
    CashDialog dialog(hall.Shared);
    auto* accounts = dialog.findChild<QComboBox*>(QStringLiteral("Combo2"));
    // Only someone with an open debt is offered, which here is the one from the setup.
    QCOMPARE(accounts->count(), 1);
    QCOMPARE(accounts->itemText(0), QStringLiteral("王五"));
    CashHall::Fill(&dialog, CashDialog::Entry::Repayment, "12.5", "", "王五");
    // The sum owed is shown as soon as the name is filled in, before anything is recorded.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("30 元"));
    dialog.findChild<QComboBox*>(QStringLiteral("Combo3"))->setCurrentIndex(1);  // 微信
    dialog.RecordEntry();

    const QList<JournalLine> lines = hall.Lines(QStringLiteral("还款"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().Detail("挂账人"), QStringLiteral("王五"));
    QCOMPARE(lines.first().Detail("方式"), QStringLiteral("微信"));
    QCOMPARE(lines.first().AmountFen, qint64(1250));
    // 30 − 12.5 = 17.5: the label follows the entry just made without the dialog being opened
    // again.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label7"))->text(),
             QStringLiteral("17.5 元"));
    // What is owed now is the most that can be repaid.
    CashHall::Fill(&dialog, CashDialog::Entry::Repayment, "17.51", "", "王五");
    // Drops the message of the successful entry, so that the first one left is the refusal of
    // 17.51, a single fen over.
    hall.Prompts.asked.clear();
    dialog.RecordEntry();
    QCOMPARE(hall.Lines(QStringLiteral("还款")).size(), 1);
    // value(0) gives an empty text if there was no message, so the check fails cleanly instead of
    // reading past the end of the list.
    QVERIFY(hall.Prompts.Messages().value(0).contains(QStringLiteral("17.5 元")));
}

void TestCashDialog::notLoggedIn() {
    CashHall hall;
    QPointer<CashDialog> dialog = new CashDialog(hall.Shared);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    CashHall::Fill(dialog, CashDialog::Entry::CashIn, "100", "");
    hall.Login.LogOut();
    // Logging out closes the dialog, and closing only schedules its deletion. No event loop runs
    // here, so the deletion has to be carried out by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());

    // The login is checked again when an entry is recorded, not only when the dialog is opened.
    // The single message in the list also shows that the first dialog closed without one.
    CashDialog stale(hall.Shared);  // made while nobody is logged in
    CashHall::Fill(&stale, CashDialog::Entry::CashIn, "100", "");
    stale.RecordEntry();
    QVERIFY(hall.Lines(QStringLiteral("备用金")).isEmpty());
    QCOMPARE(hall.Prompts.Messages(), QStringList{QStringLiteral("收支登记: 请先登录。")});
}

void TestCashDialog::reachedFromTheMainWindow() {
    CashHall hall;
    // The hall starts with a cashier logged in, and the button must be seen hidden first.
    hall.Login.LogOut();
    MainWindow window(hall.Shared);
    window.MainWindowLoaded();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Command6"));
    QCOMPARE(button->text(), QStringLiteral("收支登记"));
    // isHidden asks about the button itself. The window is never shown, so isVisible would be
    // false in every state and prove nothing.
    QVERIFY(button->isHidden());
    // Right of the documented row, which keeps its places.
    const QRect settings = window.findChild<QPushButton*>(QStringLiteral("Command4"))->geometry();
    QCOMPARE(button->geometry(), QRect(settings.x() + 88, 0, settings.width(), settings.height()));
    // The button has to work for both roles, and each round ends logged out so that the next
    // starts from the same state.
    for (LoginState state : {LoginState::Cashier, LoginState::Administrator}) {
        if (state == LoginState::Cashier)
            hall.Login.LogInCashier(QStringLiteral("张三"));
        else
            hall.Login.LogInAdministrator();
        QVERIFY(!button->isHidden());
        button->click();
        QVERIFY(window.findChild<CashDialog*>());
        hall.Login.LogOut();
        QVERIFY(button->isHidden());
        // Carries out the pending deletion, so a dialog left over from this round cannot satisfy
        // the search in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<CashDialog*>());
    }
}

// Dialogs and the main window are widgets, so this needs the full application object.
QTEST_MAIN(TestCashDialog)
#include "tst_cashdialog.moc"
