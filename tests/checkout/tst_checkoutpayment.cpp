// How a checkout was paid: chosen in Form2 by keyboard alone, checked before the finish,
// and written to the journal with the figures the books count; the documented part of the
// dialog stays where it was and a checkout where nothing is touched stays what it was.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "Books.h"
#include "CheckoutDialog.h"
#include "Fonts.h"
#include "Payment.h"
#include "PaymentEvents.h"
#include "SingleInstance.h"
#include "TestHall.h"
#include "TextsFit.h"
#include "WindowTable.h"

// Drives the checkout dialog with simulated keys, clicks and set texts, then compares what it
// shows with what the journal and the day file keep. The tests build a fresh Hall, whose Show
// opens a table, lets the clock run and brings up the dialog on the charge due. A finish closes
// the dialog and adds one 结账 line, read back through Checkouts and LogText. Widgets are found by
// object name. The keyboard tests wait for the window to be active first, because their keys go to
// whichever widget has the focus.
Q_DECLARE_METATYPE(PayMethod)

namespace {

// The hall's clock advances in milliseconds: 336 minutes are 20160000, which takes 14:05:12 to
// 19:41:12.
constexpr qint64 kMinute = 60000;

// The members are built after TestHall, so books can take its path from Dir. Shared hands the
// dialog a pointer to books, so the dialog must not outlive the hall.
struct Hall : TestHall {
    Hall() {
        // Table 3 costs 10 an hour, table 4 8.2 (49.2 for six hours).
        Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\nDanJia4=8.2\r\n");
        Board.LoadPrices(Settings);
        Login.LogInCashier(QStringLiteral("张三"));
        books.Open(JournalMark(), {}, Clock.Now());
        Shared.Journal = &books;
    }
    // The QPointer does not own the dialog, so it is deleted here, before books and the base are
    // destroyed. Once the dialog has gone by itself the pointer is null and the delete does
    // nothing.
    ~Hall() { delete dialog; }

    // The table is opened first, then the clock moves, and CatchUp brings the board to the new
    // time before the checkout opens on it. 162 minutes on table 3 come to 30, three hours at 10;
    // 336 minutes on table 4 come to 49.2, six hours at 8.2.
    CheckoutDialog* Show(int n, int minutes) {
        Board.OpenTable(n);
        Clock.Advance(minutes * kMinute);
        Board.CatchUp();
        ShowSingle(dialog, [this] { return new CheckoutDialog(Shared); });
        dialog->OpenCheckout(n);
        dialog->activateWindow();
        return dialog;
    }
    // A deferred delete waits for the event loop, which a test function does not return to, so it
    // is delivered here by hand. The call can therefore destroy the dialog: widget pointers taken
    // earlier are dangling once it returns true.
    bool DialogGone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }
    // Gives null when no child has both this type and this name. Callers use the result unchecked,
    // so an object renamed in the dialog must be renamed here too.
    template <typename T>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QString Change() const { return Find<QLabel>("Label17")->text(); }
    // Reads the journal anew on each call and drops the other kinds of line, so the sizes compared
    // count checkouts alone.
    QList<JournalLine> Checkouts() const {
        QList<JournalLine> out;
        books.CheckWhole([&](const JournalLine& line) {
            if (line.Kind == JournalKinds::kCheckout) out.append(line);
        });
        return out;
    }
    // An empty text stands for a day file that cannot be opened, which
    // correctionsKeepTheDialogOpen takes as nothing written. The file name follows the hall's
    // clock, not today's date.
    QString LogText() const {
        QFile file(Dir.Folder().LogFolder() + QLatin1Char('/') +
                   DayLog::FileNameFor(Clock.Now().date()));
        return file.open(QIODevice::ReadOnly) ? Gbk::Decode(file.readAll()) : QString();
    }

    Books books{Dir.Folder().JournalPath()};
    QPointer<CheckoutDialog> dialog;
};

// Keys to the focused widget, as an operator types them.
void Press(Qt::Key key, int times = 1) {
    // The focus is looked up again for each key, so repeated Tabs walk from field to field instead
    // of all reaching the first one.
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
}
// keyClicks sends Latin-1 characters, so Chinese text has to be put in with setText instead.
void TypeText(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
QString Focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

}  // namespace

class TestCheckoutPayment : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so the font is in place before any widget is measured.
    void initTestCase() { InstallDefaultFont(); }
    void documentedControlsKeepTheirPlaces();
    void untouchedIsCashAsBefore();
    void everyMethodByKeyboard_data();
    void everyMethodByKeyboard();
    void splitVoucherAndCash();
    void changeOfANewPayment_data();
    void changeOfANewPayment();
    void correctionsKeepTheDialogOpen_data();
    void correctionsKeepTheDialogOpen();
    void fieldsAreNamedForAssistiveTechnology();
    void textsFit();
    void screenshots();
};

void TestCheckoutPayment::documentedControlsKeepTheirPlaces() {
    Hall hall;
    CheckoutDialog* dialog = hall.Show(3, 162);
    struct Place {
        const char* Name;
        QRect Twips;
    };
    // Controls whose size is fixed keep place and size; labels keep their place.
    const Place fixed[] = {
        {"Frame1", {120, 120, 2895, 1455}},    {"Frame2", {120, 1680, 2895, 1695}},
        {"Text1", {1200, 720, 855, 375}},      {"Command1", {240, 3600, 1095, 495}},
        {"Command2", {1800, 3600, 1095, 495}},
    };
    // A twip is 1/1440 inch, so at 96 dots per inch 15 of them make a pixel.
    auto px = [](int twips) { return TwipsToPixels(twips); };
    for (const Place& place : fixed) {
        const QWidget* widget = hall.Find<QWidget>(place.Name);
        QCOMPARE(widget->geometry(), QRect(px(place.Twips.x()), px(place.Twips.y()),
                                           px(place.Twips.width()), px(place.Twips.height())));
    }
    // The zero sizes are fillers: only the position is compared below, so a label may grow with
    // its text.
    const Place labels[] = {{"Label1", {240, 240, 0, 0}},   {"Label11", {240, 360, 0, 0}},
                            {"Label14", {240, 840, 0, 0}},  {"Label16", {240, 1320, 0, 0}},
                            {"Label12", {1200, 240, 0, 0}}, {"Label17", {1200, 1200, 0, 0}}};
    for (const Place& place : labels)
        QCOMPARE(hall.Find<QWidget>(place.Name)->pos(),
                 QPoint(px(place.Twips.x()), px(place.Twips.y())));
    // Everything new lies below the buttons or right of the documented frames, inside the
    // grown dialog.
    const int buttonsEnd = hall.Find<QWidget>("Command1")->geometry().bottom();
    // Frame1 stands for Frame2 as well, since both have the same left and width; Command1 likewise
    // shares its lower edge with Command2. right() and bottom() give the last pixel inside, so a
    // greater value is clear of the box.
    const int framesEnd = hall.Find<QWidget>("Frame1")->geometry().right();
    for (const char* frame : {"Frame3", "Frame4", "Frame5", "Check2"}) {
        const QRect box = hall.Find<QWidget>(frame)->geometry();
        QVERIFY2(box.top() > buttonsEnd || box.left() > framesEnd, frame);
        QVERIFY(box.bottom() < dialog->height());
        QVERIFY(box.right() < dialog->width());
    }
    QCOMPARE(dialog->width(), 410);
    QCOMPARE(hall.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("现金"));
    QVERIFY(!hall.Find<QCheckBox>("Check1")->isChecked());
}

void TestCheckoutPayment::untouchedIsCashAsBefore() {
    Hall hall;
    QVERIFY(QTest::qWaitForWindowActive(hall.Show(4, 5 * 60 + 36)));  // 49.2 due
    QCOMPARE(Focused(), QStringLiteral("Text1"));
    TypeText(QStringLiteral("50"));
    // The untouched dialog shows a single-precision difference: 49.2 is held as about 49.2000008,
    // which leaves 0.7999992 of 50. The journal's 找零 below is the exact 0.8, so the two texts
    // differ on purpose of the test.
    QCOMPARE(hall.Change(), QStringLiteral("0.7999992"));
    Press(Qt::Key_Return);

    QVERIFY(hall.DialogGone());
    QVERIFY(hall.Prompts.asked.isEmpty());
    QVERIFY(hall.LogText().contains(QStringLiteral("接收金额：50\r\n应付金额：49.2\r\n")));
    const QList<JournalLine> lines = hall.Checkouts();
    QCOMPARE(lines.size(), 1);
    const JournalLine& line = lines.first();
    QCOMPARE(line.Table, 4);
    QCOMPARE(line.Operator, QStringLiteral("张三"));
    QCOMPARE(line.AmountFen, qint64(4920));
    QCOMPARE(line.Detail("方式1"), QStringLiteral("现金"));
    QCOMPARE(line.Detail("现金收"), QStringLiteral("50"));
    QCOMPARE(line.Detail("找零"), QStringLiteral("0.8"));
    QCOMPARE(line.Detail("接收"), QStringLiteral("50"));
    QCOMPARE(line.Detail("分钟"), QStringLiteral("336"));
    QCOMPARE(line.Detail("单价"), QStringLiteral("8.2"));
    QCOMPARE(line.Detail("开桌"), QStringLiteral("2024-03-07 14:05:12"));
    QCOMPARE(line.When, QDateTime(QDate(2024, 3, 7), QTime(19, 41, 12)));
    // A payment that is not split leaves the second method's details empty.
    QVERIFY(line.Detail("方式2").isEmpty());
}

// The number of downs is the method's place in Combo1, counted from the preselected 现金 at 0.
// Reordering the list shifts these rows.
void TestCheckoutPayment::everyMethodByKeyboard_data() {
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("method");
    QTest::newRow("现金") << 0 << "现金";
    QTest::newRow("微信") << 1 << "微信";
    QTest::newRow("支付宝") << 2 << "支付宝";
    QTest::newRow("团购券") << 3 << "团购券";
    QTest::newRow("会员卡") << 4 << "会员卡";
    QTest::newRow("挂账") << 5 << "挂账";
    QTest::newRow("其他") << 6 << "其他";
}

void TestCheckoutPayment::everyMethodByKeyboard() {
    QFETCH(int, downs);
    QFETCH(QString, method);
    Hall hall;
    CheckoutDialog* dialog = hall.Show(3, 162);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Past 完 成 and 取 消 to the method, and down the list.
    Press(Qt::Key_Tab, 3);
    QCOMPARE(Focused(), QStringLiteral("Combo1"));
    Press(Qt::Key_Down, downs);
    QCOMPARE(hall.Find<QComboBox>("Combo1")->currentText(), method);
    if (method == "团购券") {
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Combo2"));
        // 美团 is preselected, as splitVoucherAndCash shows by leaving the list alone, so one Down
        // reaches 抖音.
        Press(Qt::Key_Down);  // 抖音
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Text2"));
        TypeText(QStringLiteral("8812"));
        Press(Qt::Key_Return);  // a scanner's Enter moves on, it does not finish
        QVERIFY(!hall.DialogGone());
    }
    if (method == "挂账") {
        // A single Tab must land on the name: the platform and code fields are passed over for
        // this method.
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Text3"));
        TypeText(QStringLiteral("Wang"));
    }
    // Back to 完 成 and pressed with the space bar.
    QWidget* finish = hall.Find<QWidget>("Command1");
    while (QApplication::focusWidget() != finish) Press(Qt::Key_Backtab);
    Press(Qt::Key_Space);

    QVERIFY(hall.DialogGone());
    const QList<JournalLine> lines = hall.Checkouts();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().Detail("方式1"), method);
    // Nothing was typed into Text1, so an empty amount received settles the full 30.
    QCOMPARE(lines.first().AmountFen, qint64(3000));
    if (method == "团购券") {
        QCOMPARE(lines.first().Detail("平台1"), QStringLiteral("抖音"));
        QCOMPARE(lines.first().Detail("券号1"), QStringLiteral("8812"));
    }
    if (method == "挂账") QCOMPARE(lines.first().Detail("挂账人1"), QStringLiteral("Wang"));
}

void TestCheckoutPayment::splitVoucherAndCash() {
    Hall hall;
    CheckoutDialog* dialog = hall.Show(4, 5 * 60 + 36);  // 49.2 due
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    TypeText(QStringLiteral("30"));  // the voucher's part, in the amount received
    Press(Qt::Key_Tab, 3);
    Press(Qt::Key_Down, 3);  // 团购券
    QCOMPARE(hall.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("团购券"));
    // Tab runs over the platform and code to the split's check box: 挂账人 is disabled.
    Press(Qt::Key_Tab, 3);
    QCOMPARE(Focused(), QStringLiteral("Check1"));
    Press(Qt::Key_Space);
    // Ticking the box offers cash as the second method, so the two Tabs that follow only pass
    // Combo3 on the way to its amount.
    QCOMPARE(hall.Find<QComboBox>("Combo3")->currentText(), QStringLiteral("现金"));
    Press(Qt::Key_Tab, 2);
    QCOMPARE(Focused(), QStringLiteral("Text4"));
    TypeText(QStringLiteral("20"));
    // The voucher's 30 leaves 19.2 of 49.2 for cash, and 20 handed over gives 0.8. A split shows
    // the exact decimal, unlike the untouched dialog's 0.7999992.
    QCOMPARE(hall.Change(), QStringLiteral("0.8"));
    Press(Qt::Key_Return);

    QVERIFY(hall.DialogGone());
    // The day file keeps the amount received as typed.
    QVERIFY(hall.LogText().contains(QStringLiteral("接收金额：30\r\n应付金额：49.2\r\n")));
    // value(0) gives a default line when the journal has no checkout, so the comparisons fail
    // instead of an index running past the end.
    const JournalLine line = hall.Checkouts().value(0);
    QCOMPARE(line.Detail("方式1"), QStringLiteral("团购券"));
    QCOMPARE(line.Detail("平台1"), QStringLiteral("美团"));
    QCOMPARE(line.Detail("金额1"), QStringLiteral("30"));
    QCOMPARE(line.Detail("方式2"), QStringLiteral("现金"));
    // 金额2 is the part settled in cash and 现金收 the cash handed over: 19.2 and the change of 0.8
    // make 20.
    QCOMPARE(line.Detail("金额2"), QStringLiteral("19.2"));
    QCOMPARE(line.Detail("现金收"), QStringLiteral("20"));
    QCOMPARE(line.Detail("找零"), QStringLiteral("0.8"));
    QCOMPARE(line.AmountFen, qint64(4920));
}

void TestCheckoutPayment::changeOfANewPayment_data() {
    // PayMethod can be a column type because Q_DECLARE_METATYPE makes it known to QVariant at the
    // top.
    QTest::addColumn<PayMethod>("method");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("roundOff");
    QTest::addColumn<QString>("change");
    // 30 due. Only cash gives change; what is still owed shows with "-" as it always did.
    QTest::newRow("wechat over the due gives none") << PayMethod::WeChat << "50"
                                                    << ""
                                                    << "0";
    QTest::newRow("wechat short") << PayMethod::WeChat << "25"
                                  << ""
                                  << "-5";
    QTest::newRow("cash with round-off") << PayMethod::Cash << "29"
                                         << "1"
                                         << "0";
    // The round-off lowers the due to 29.5 before the change is taken: 50 less 29.5 is 20.5.
    QTest::newRow("cash with round-off and change") << PayMethod::Cash << "50"
                                                    << "0.5"
                                                    << "20.5";
    // An unreadable round-off must not count as zero, which would show 20.
    QTest::newRow("round-off not a number") << PayMethod::Cash << "50"
                                            << "x"
                                            << "?";
}

void TestCheckoutPayment::changeOfANewPayment() {
    QFETCH(PayMethod, method);
    QFETCH(QString, received);
    QFETCH(QString, roundOff);
    QFETCH(QString, change);
    Hall hall;
    hall.Show(3, 162);
    // The enum's value serves as the list position, so both must keep the same order. Setting
    // values in code needs neither focus nor an active window.
    hall.Find<QComboBox>("Combo1")->setCurrentIndex(int(method));
    hall.Find<QLineEdit>("Text1")->setText(received);
    hall.Find<QLineEdit>("Text5")->setText(roundOff);
    QCOMPARE(hall.Change(), change);
}

void TestCheckoutPayment::correctionsKeepTheDialogOpen_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");
    QTest::newRow("挂账 without a name") << int(PayMethod::OnAccount) << ""
                                         << "挂账人";
    QTest::newRow("优惠 without a reason") << int(PayMethod::Cash) << "5"
                                           << "优惠原因";
    // 31 exceeds the 30 due and also lacks a reason. Only one prompt is expected, so the limit has
    // to be reported ahead of the reason.
    QTest::newRow("优惠 over the due") << int(PayMethod::Cash) << "31"
                                       << "不能超过";
}

void TestCheckoutPayment::correctionsKeepTheDialogOpen() {
    QFETCH(int, method);
    QFETCH(QString, discount);
    QFETCH(QString, message);
    Hall hall;
    hall.Show(3, 162);
    hall.Find<QComboBox>("Combo1")->setCurrentIndex(method);
    hall.Find<QLineEdit>("Text6")->setText(discount);
    QTest::keyClick(hall.Find<QLineEdit>("Text1"), Qt::Key_Return);

    QVERIFY(!hall.DialogGone());
    // A refused finish must leave no trace: the table runs on, neither record is written and one
    // prompt names the correction. A check placed after the first write would fail here.
    QVERIFY(hall.Board.Table(3).IsInUse());
    QVERIFY(hall.LogText().isEmpty());
    QVERIFY(hall.Checkouts().isEmpty());
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    QVERIFY2(hall.Prompts.Messages().first().contains(message),
             qPrintable(hall.Prompts.Messages().first()));

    // Corrected, the same dialog finishes once.
    hall.Find<QLineEdit>("Text3")->setText(QStringLiteral("王五"));
    // Both discount rows go to 5, which is under the due, and the next line supplies the reason;
    // the row without a discount stays without one.
    hall.Find<QLineEdit>("Text6")->setText(discount.isEmpty() ? QString() : QStringLiteral("5"));
    hall.Find<QLineEdit>("Text7")->setText(QStringLiteral("老顾客"));
    QTest::mouseClick(hall.Find<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY(hall.DialogGone());
    // One line in all shows that the refused attempt was not booked later.
    QCOMPARE(hall.Checkouts().size(), 1);
    QVERIFY(!hall.Board.Table(3).IsInUse());
}

void TestCheckoutPayment::fieldsAreNamedForAssistiveTechnology() {
    Hall hall;
    hall.Show(3, 162);
    // The accessible name is what a screen reader announces for the field.
    const QList<QPair<const char*, QString>> names{
        {"Combo1", "方式"},  {"Combo2", "平台"},     {"Text2", "券号"},
        {"Text3", "挂账人"}, {"Combo3", "第二方式"}, {"Text4", "第二金额"},
        {"Text5", "抹零"},   {"Text6", "优惠"},      {"Text7", "优惠原因"},
    };
    for (const auto& [name, accessible] : names)
        QCOMPARE(hall.Find<QWidget>(name)->accessibleName(), accessible);
}

void TestCheckoutPayment::screenshots() {
    const QString folder = qEnvironmentVariable("QINVAR_PAYMENT_PICTURES");
    if (folder.isEmpty()) QSKIP("set QINVAR_PAYMENT_PICTURES to a folder to write the pictures");
    // The loop uses i for the list position, the method and the file name, so these names must
    // follow the order of AllMethods and match its length.
    const QStringList names{"cash",        "wechat",     "alipay", "voucher-and-cash",
                            "member-card", "on-account", "other"};
    for (int i = 0; i < AllMethods().size(); ++i) {
        Hall hall;
        hall.Show(4, 5 * 60 + 36);
        hall.Find<QComboBox>("Combo1")->setCurrentIndex(i);
        const PayMethod method = AllMethods()[i];
        if (method == PayMethod::Cash) hall.Find<QLineEdit>("Text1")->setText("50");
        if (method == PayMethod::Voucher) {
            hall.Find<QLineEdit>("Text1")->setText("30");
            hall.Find<QLineEdit>("Text2")->setText("8812 3456");
            hall.Find<QCheckBox>("Check1")->setChecked(true);
            hall.Find<QLineEdit>("Text4")->setText("20");
        }
        if (method == PayMethod::OnAccount) hall.Find<QLineEdit>("Text3")->setText("王五");
        if (method == PayMethod::MemberCard) {
            // 0.2 and 4 off 49.2 leave 45 for the card.
            hall.Find<QLineEdit>("Text5")->setText("0.2");
            hall.Find<QLineEdit>("Text6")->setText("4");
            hall.Find<QLineEdit>("Text7")->setText("会员日");
        }
        // save does not create the folder; it returns false when the folder is absent, and the
        // test stops at the first picture.
        QVERIFY(
            hall.dialog->grab().save(QStringLiteral("%1/checkout-%2.png").arg(folder, names[i])));
    }
}

void TestCheckoutPayment::textsFit() {
    Hall hall;
    CheckoutDialog* dialog = hall.Show(4, 5 * 60 + 36);
    // No keys are sent here, so an exposed window is enough and it need not be active.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    VerifyTextsFit(dialog);
}

// The test class with Q_OBJECT is defined in a .cpp file, so its moc output is included after it.
QTEST_MAIN(TestCheckoutPayment)
#include "tst_checkoutpayment.moc"
