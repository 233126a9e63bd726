// The administrator's void list and the accounts owing against a real journal in a
// throw-away folder: a void is one new line naming the checkout, never a second time,
// never by anyone but the administrator, and nothing goes to the day file.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "AccountsDialog.h"
#include "AdminHall.h"
#include "AdminSettingsDialog.h"
#include "Books.h"
#include "Fonts.h"
#include "PaymentEvents.h"
#include "VoidDialog.h"

namespace {

// Drives the void and accounts dialogs through their named widgets, then compares what they show
// with what the journal holds. Each test builds its own hall first, with three checkouts recorded
// before a dialog opens, so the checkout numbers and sums in the expectations are fixed. A dialog
// reaches the journal through Shared, which points at the fixture's own books, so the hall has to
// outlive the dialogs. Answers to questions are queued in Prompts before the action that asks
// them, and the prompts shown are read back afterwards.
struct VoidHall : AdminHall {
    VoidHall() {
        books.Open(JournalMark(), {}, Clock.Now());
        Shared.Journal = &books;
        Checkout(1, "张三", "30", "50", PayMethod::Cash, {});
        Checkout(2, "李四", "49.2", "", PayMethod::WeChat, {});
        Checkout(3, "张三", "12", "", PayMethod::OnAccount, QStringLiteral("王五"));
    }
    // Runs the texts through Settle and CheckoutEvent instead of writing a journal line by hand.
    // std::get throws if Settle does not return a Payment, so the arguments must form a valid
    // payment. Called in order on the new journal, the fixture's checkouts get numbers 1 to 3, the
    // same as their tables.
    void Checkout(int table, const QString& cashier, const QString& due, const QString& received,
                  PayMethod method, const QString& account) {
        PaymentInput input;
        input.DueText = due;
        input.ReceivedText = received;
        input.Method = method;
        input.AccountName = account;
        CheckoutFacts facts;
        facts.Operator = cashier;
        facts.Table = table;
        facts.DueText = due;
        QVERIFY(books.Record(CheckoutEvent(facts, std::get<Payment>(Settle(input))), Clock.Now()));
    }
    // Collects from the journal itself, not from a dialog's list, so a test can tell a recorded
    // void from one that is merely displayed.
    QList<JournalLine> Voids() const {
        QList<JournalLine> out;
        books.CheckWhole([&](const JournalLine& line) {
            if (line.Kind == JournalKinds::kVoid) out.append(line);
        });
        return out;
    }
    // Chooses the list's row of checkout seq.
    static void Choose(VoidDialog* dialog, qint64 seq) {
        // Searches by the number in column 0 because the newest checkout comes first: checkout 1
        // sits in row 2. With no match the selection stays as it was.
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("List1"));
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 0)->text() == QString::number(seq)) list->selectRow(row);
    }
    static void Reason(VoidDialog* dialog, const QString& text) {
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(text);
    }

    // Dir belongs to the base class, so it exists before this initializer asks it for the journal
    // path.
    Books books{Dir.Folder().JournalPath()};
};

// Takes a plain QWidget because both dialogs call their table List1. The row and column must hold
// an item, since the pointer is not checked.
QString Cell(QWidget* dialog, int row, int column) {
    return dialog->findChild<QTableWidget*>(QStringLiteral("List1"))->item(row, column)->text();
}

}  // namespace

class TestVoidDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallDefaultFont(); }
    void listsNewestFirst();
    void voidIsOneNewLine_data();
    void voidIsOneNewLine();
    void neverTwice();
    void onlyTheAdministrator();
    void refusedWithoutAReason();
    void closesAtTheAdministratorsLogout();
    void reachedFromTheSettings();
    void accountsOwing();
    void screenshot();
};

void TestVoidDialog::listsNewestFirst() {
    VoidHall hall;
    VoidDialog dialog(hall.Shared);
    QCOMPARE(dialog.objectName(), QStringLiteral("Form7"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("作废结账"));
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("List1"));
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(Cell(&dialog, 0, 0), QStringLiteral("3"));
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("张三"));
    QCOMPARE(Cell(&dialog, 0, 5), QStringLiteral("挂账·王五 12"));
    QCOMPARE(Cell(&dialog, 2, 0), QStringLiteral("1"));
    QCOMPARE(Cell(&dialog, 2, 4), QStringLiteral("30"));
    // Checkout 1 was due 30 and received 50, hence the change of 20.
    QCOMPARE(Cell(&dialog, 2, 5), QStringLiteral("现金 30（找零 20）"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label4"))->text(),
             QStringLiteral("作废合计：无"));
}

void TestVoidDialog::voidIsOneNewLine_data() {
    QTest::addColumn<bool>("refunded");
    QTest::addColumn<int>("methodIndex");  // in the refund list, which has no 挂账
    QTest::addColumn<QString>("method");
    QTest::newRow("refunded in cash") << true << 0 << "现金";
    QTest::newRow("refunded by WeChat") << true << 1 << "微信";
    // Index 0 still selects cash in the combo, yet the expected method is empty: without a refund
    // the selection must not reach the journal.
    QTest::newRow("not refunded") << false << 0 << "";
}

void TestVoidDialog::voidIsOneNewLine() {
    QFETCH(bool, refunded);
    QFETCH(int, methodIndex);
    QFETCH(QString, method);
    VoidHall hall;
    // Taken after the fixture's checkouts and before the void, so a file that appears in between
    // is the void's doing.
    const QStringList logsBefore = QDir(hall.Dir.Folder().LogFolder()).entryList(QDir::Files);
    const qint64 lastBefore = hall.books.LastSeq();
    VoidDialog dialog(hall.Shared);
    VoidHall::Choose(&dialog, 2);
    // The tab must come back unchanged when the reason is read from the journal line below.
    VoidHall::Reason(&dialog, QStringLiteral("顾客投诉\t重复收款"));
    dialog.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(refunded);
    dialog.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(methodIndex);
    // Queued first because mouseClick delivers its events synchronously: the question is asked
    // before the call returns.
    hall.Prompts.yesNo.enqueue(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

    QCOMPARE(hall.books.LastSeq(), lastBefore + 1);
    const QList<JournalLine> voids = hall.Voids();
    QCOMPARE(voids.size(), 1);
    const JournalLine& line = voids.first();
    QCOMPARE(line.Seq, lastBefore + 1);
    QCOMPARE(line.Detail("作废序号"), QStringLiteral("2"));
    QCOMPARE(line.Detail("原因"), QStringLiteral("顾客投诉\t重复收款"));
    QCOMPARE(line.Detail("退款"), refunded ? QStringLiteral("是") : QStringLiteral("否"));
    QCOMPARE(line.Detail("退款方式"), method);
    // Two people are kept apart: the cashier who took checkout 2 here, and the administrator who
    // voided it in Operator.
    QCOMPARE(line.Detail("原操作员"), QStringLiteral("李四"));
    QCOMPARE(line.Operator, QStringLiteral("管理员"));
    QCOMPARE(line.Table, 2);
    // 49.2 yuan is 4920 fen; the void carries the amount as a positive number.
    QCOMPARE(line.AmountFen, qint64(4920));
    QCOMPARE(hall.books.VoidsFen(), qint64(4920));
    // The question named the checkout; the answer says it is in the journal.
    QVERIFY(hall.AllPrompts().value(0).contains(QStringLiteral("第2号结账")));
    QVERIFY(hall.AllPrompts().value(1).contains(QStringLiteral("已作废")));
    // The list shows it voided, the total names the cashier; the day file is untouched.
    QCOMPARE(Cell(&dialog, 1, 6), QStringLiteral("已作废"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label4"))->text(),
             QStringLiteral("作废合计（按收银员）：李四 49.2 元"));
    QCOMPARE(QDir(hall.Dir.Folder().LogFolder()).entryList(QDir::Files), logsBefore);
}

void TestVoidDialog::neverTwice() {
    VoidHall hall;
    VoidDialog first(hall.Shared);
    VoidDialog stale(hall.Shared);  // opened before the void: its list says not voided
    VoidHall::Choose(&first, 1);
    VoidHall::Reason(&first, QStringLiteral("录错"));
    hall.Prompts.yesNo.enqueue(true);
    first.VoidSelected();
    QCOMPARE(hall.Voids().size(), 1);

    for (VoidDialog* dialog : {&first, &stale}) {
        VoidHall::Choose(dialog, 1);
        VoidHall::Reason(dialog, QStringLiteral("再来一次"));
        // A waiting yes means that only the handler's own check can stop the second void, not a
        // missing answer.
        hall.Prompts.yesNo.enqueue(true);
        hall.Prompts.asked.clear();
        dialog->VoidSelected();
        QCOMPARE(hall.Voids().size(), 1);
        // Exactly one prompt: the refusal comes without the confirming question before it.
        QCOMPARE(hall.AllPrompts().size(), 1);
        QVERIFY2(hall.AllPrompts().first().contains(QStringLiteral("已经作废")),
                 qPrintable(hall.AllPrompts().first()));
        // The refusal leaves the queued yes unused; dropped here, it cannot carry over into the
        // next pass.
        hall.Prompts.yesNo.clear();
    }
    // 30 yuan counted once, after three attempts.
    QCOMPARE(hall.books.VoidsFen(), qint64(3000));
}

void TestVoidDialog::onlyTheAdministrator() {
    VoidHall hall;
    VoidDialog dialog(hall.Shared);
    hall.Login.LogInCashier(QStringLiteral("张三"));  // the window closes; its handler refuses
    VoidHall::Choose(&dialog, 1);
    VoidHall::Reason(&dialog, QStringLiteral("想作废"));
    hall.Prompts.yesNo.enqueue(true);
    hall.Prompts.asked.clear();
    // Called directly, since the handler must refuse even when the window is no longer there to
    // click.
    dialog.VoidSelected();
    QVERIFY(hall.Voids().isEmpty());
    QCOMPARE(hall.AllPrompts(), QStringList{QStringLiteral("作废结账: 只有管理员可以作废结账。")});
}

void TestVoidDialog::refusedWithoutAReason() {
    VoidHall hall;
    VoidDialog dialog(hall.Shared);
    VoidHall::Choose(&dialog, 1);
    // Spaces alone count as no reason.
    VoidHall::Reason(&dialog, QStringLiteral("   "));
    hall.Prompts.yesNo.enqueue(true);
    dialog.VoidSelected();
    QVERIFY(hall.Voids().isEmpty());
    QCOMPARE(hall.AllPrompts(), QStringList{QStringLiteral("作废结账: 请填写作废原因。")});
}

void TestVoidDialog::closesAtTheAdministratorsLogout() {
    VoidHall hall;
    // On the heap because closing deletes it; the QPointer turns null when that happens.
    QPointer<VoidDialog> dialog = new VoidDialog(hall.Shared);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    hall.Login.LogOut();
    // Deletion on close is deferred, and no event loop is running here to carry it out, so the
    // event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

void TestVoidDialog::reachedFromTheSettings() {
    VoidHall hall;
    AdminSettingsDialog settings(hall.Shared);
    auto* button = settings.findChild<QPushButton*>(QStringLiteral("Command10"));
    QCOMPARE(button->text(), QStringLiteral("作废结账"));
    // Below the documented frames, which keep their places.
    QVERIFY(button->y() >
            settings.findChild<QWidget*>(QStringLiteral("Frame2"))->geometry().bottom());
    QVERIFY(button->geometry().bottom() < settings.height());
    button->click();
    // findChild sees descendants only, so the settings window must be the new dialog's parent.
    QVERIFY(settings.findChild<VoidDialog*>());
    settings.findChild<QPushButton*>(QStringLiteral("Command11"))->click();
    QVERIFY(settings.findChild<AccountsDialog*>());
}

// The debt gathers by account name across cashiers: 12 from the fixture plus 20 here makes 32,
// less 2.5 repaid leaves 29.5. Both entries are recorded before the dialog is built.
void TestVoidDialog::accountsOwing() {
    VoidHall hall;
    hall.Checkout(4, "李四", "20", "", PayMethod::OnAccount, QStringLiteral("王五"));
    QVERIFY(
        hall.books.Record(RepaymentEvent("张三", "王五", *Money::FromText("2.5"), PayMethod::Cash),
                          hall.Clock.Now()));
    AccountsDialog dialog(hall.Shared);
    QCOMPARE(dialog.objectName(), QStringLiteral("Form8"));
    QCOMPARE(Cell(&dialog, 0, 0), QStringLiteral("王五"));
    QCOMPARE(Cell(&dialog, 0, 1), QStringLiteral("32"));
    QCOMPARE(Cell(&dialog, 0, 2), QStringLiteral("2.5"));
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("29.5"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral("共 1 人尚欠 29.5 元。"));
}

void TestVoidDialog::screenshot() {
    const QString path = qEnvironmentVariable("QINVAR_VOID_PICTURE");
    if (path.isEmpty()) QSKIP("set QINVAR_VOID_PICTURE to a .png path to write the picture");
    VoidHall hall;
    VoidDialog dialog(hall.Shared);
    VoidHall::Choose(&dialog, 1);
    VoidHall::Reason(&dialog, QStringLiteral("顾客投诉"));
    hall.Prompts.yesNo.enqueue(true);
    dialog.VoidSelected();
    // Checkout 2 is filled in but not voided, so the picture shows a finished void and a form in
    // use together.
    VoidHall::Choose(&dialog, 2);
    VoidHall::Reason(&dialog, QStringLiteral("收错桌号"));
    dialog.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
    QVERIFY(dialog.grab().save(path));
}

QTEST_MAIN(TestVoidDialog)
#include "tst_voiddialog.moc"
