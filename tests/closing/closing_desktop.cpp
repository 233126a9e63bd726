// An evening at the hall on a real X server with a window manager, driven as an operator
// drives it: the pointer and the keys come from xdotool (the X server's own input), every
// prompt is the program's real one, every checkout goes through the checkout window. The
// clock is the test's: the hours pass without waiting for them.
//
//   18:00 张三 logs in, opens tables 1 and 2; 19:00 settles table 1 (60, paid 100).
//   20:00 张三 closes the shift with table 2 in use: 100 counted against 60 expected, 长款
//         40 above the limit of 20, so the administrator's password is asked; 30 handed over.
//   22:00 李四 logs in and confirms the float (70); opens table 3.
//   00:30 李四 settles table 2 (carried over, 390) and table 3 (150); logs out.
//   02:00 the administrator's day close: 李四's shift first (610 counted), then the day,
//         the night past midnight one business day (600 taken); the day slip is printed
//         to printer-driver-cups-pdf's queue when with-cupsd.sh set one up (saved as PDF
//         otherwise) and read back; the report by day with its chart; the CSV export read back by
//         Python's csv module and by sqlite3 .import, its totals those of the report.
//
// With QINVAR_SCREENS set to a folder, each step's screen is saved there as a PNG.

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "ClosingButtons.h"
#include "FloatDialog.h"
#include "Fonts.h"
#include "Gbk.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "PdfWords.h"
#include "QtPrompter.h"
#include "ReportChart.h"
#include "ReportWindow.h"
#include "ShiftCloseDialog.h"
#include "SlipDialog.h"
#include "TestHall.h"
#include "TextsFit.h"

namespace {

bool Xdo(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The pointer to the middle of the widget, and a click there.
void ClickOn(const QWidget* w) {
    QVERIFY2(w && w->isVisible(), "the widget to click is on screen");
    const QPoint c = w->mapToGlobal(w->rect().center());
    QVERIFY(Xdo({"mousemove", "--sync", QString::number(c.x()), QString::number(c.y())}));
    QVERIFY(Xdo({"click", "1"}));
}

void Keys(const QString& text) { QVERIFY(Xdo({"type", "--delay", "30", text})); }
void Press(const QString& key) { QVERIFY(Xdo({"key", key})); }

// Clicks into an entry field of the window and types there, as the operator does.
void TypeInto(QWidget* window, const QString& field, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(field);
    QVERIFY2(edit, qPrintable(field));
    ClickOn(edit);
    QTRY_VERIFY(edit->hasFocus());
    Press("ctrl+a");
    Keys(text);
    QTRY_COMPARE(edit->text(), text);
}

void ClickButton(QWidget* window, const QString& name) {
    ClickOn(window->findChild<QPushButton*>(name));
}

// Answers the program's prompts (message boxes, questions, password prompts) as they come
// on screen, one step each, from the event loop: a prompt's own loop does not return
// while the test waits for it.
class Prompts : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    Prompts() {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(100);
    }
    void Then(Step step) { steps_.append(std::move(step)); }
    bool AllDone() const { return next_ == steps_.size(); }
    QStringList Seen() const { return seen_; }

    // The usual steps: the button of that text, or a password typed and Enter.
    static Step Button(const QString& text) {
        return [text](QWidget* box) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == text) return ClickOn(b);
            QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
        };
    }
    static Step Password(const QString& password) {
        return [password](QWidget*) {
            Keys(password);
            Press("Return");
        };
    }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        const bool prompt = qobject_cast<QMessageBox*>(modal) || qobject_cast<QInputDialog*>(modal);
        if (!prompt || modal == last_ || !modal->isVisible() || !modal->windowHandle() ||
            !modal->windowHandle()->isExposed() || QApplication::activeWindow() != modal)
            return;
        last_ = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* input = qobject_cast<QInputDialog*>(modal);
        seen_ << modal->windowTitle() + QStringLiteral("：") +
                     (box     ? box->text()
                      : input ? input->labelText()
                              : QString());
        if (next_ >= steps_.size()) return;
        timer_.stop();
        steps_[next_++](modal);
        timer_.start(100);
    }

    QTimer timer_;
    QList<Step> steps_;
    qsizetype next_ = 0;
    QPointer<QWidget> last_;
    QStringList seen_;
};

// The hall: four tables at 60 yuan an hour, two cashiers and the administrator, a
// difference limit of 20.
struct Hall : TestHall {
    Hall() {
        Dir.WriteSettingsBytes(Gbk::Encode(
            QStringLiteral("[DanJia]\r\nDanJia1=60\r\nDanJia2=60\r\nDanJia3=60\r\nDanJia4=60\r\n"
                           "[Master]\r\nPsw=%1\r\n[Cashier]\r\nName1=张三\r\nPsw1=%2\r\n"
                           "Name2=李四\r\nPsw2=%3\r\n")
                .arg(EncodePassword(QStringLiteral("888")), EncodePassword(QStringLiteral("111")),
                     EncodePassword(QStringLiteral("222")))));
    }
    QtPrompter prompter;
    Services Real{Dir.Folder(), Clock, Settings, Board, Login, prompter, Log};
};

}  // namespace

class ClosingDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Evening();

private:
    void shoot(const QString& name, std::initializer_list<const QWidget*> windows);
    // Passes the minutes on the board's clock up to the wall-clock time given.
    void until(const QString& when);
    void logIn(QPushButton* button, const QString& password);
    void logOut(QPushButton* button);
    void open(int table);
    void settle(int table, const QString& received, const QString& due);

    std::unique_ptr<Hall> hall_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<Prompts> prompts_;
};

void ClosingDesktop::initTestCase() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("xdotool is not installed");
    InstallDefaultFont();
}

void ClosingDesktop::shoot(const QString& name, std::initializer_list<const QWidget*> windows) {
    QTest::qWait(300);
    for (const QWidget* w : windows) {
        QVERIFY2(w->screen()->availableGeometry().contains(w->frameGeometry()),
                 qPrintable(w->windowTitle() + QStringLiteral(" runs off the screen")));
        // The main window's children include the dialogs over it; its own texts are
        // checked where it is shown alone.
        if (w != window_.get()) VerifyTextsFit(const_cast<QWidget*>(w));
    }
    const QString folder = qEnvironmentVariable("QINVAR_SCREENS");
    if (folder.isEmpty()) return;
    QRect area;
    for (const QWidget* w : windows) area = area.united(w->frameGeometry());
    area = area.marginsAdded(QMargins(8, 8, 8, 8)) & QGuiApplication::primaryScreen()->geometry();
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void ClosingDesktop::until(const QString& when) {
    const QDateTime to = QDateTime::fromString(when, "yyyy-MM-dd hh:mm");
    const qint64 minutes = hall_->Clock.Now().secsTo(to) / 60;
    QVERIFY(minutes >= 0);
    hall_->PassMinutes(int(minutes));
    hall_->Clock.SetWallClock(to);
}

void ClosingDesktop::logIn(QPushButton* button, const QString& password) {
    const LoginState before = hall_->Login.State();
    prompts_->Then(Prompts::Password(password));
    ClickOn(button);
    QTRY_VERIFY(hall_->Login.State() != before);
}

void ClosingDesktop::logOut(QPushButton* button) {
    prompts_->Then(Prompts::Button(QStringLiteral("是")));
    ClickOn(button);
    QTRY_COMPARE(hall_->Login.State(), LoginState::NotLoggedIn);
}

void ClosingDesktop::open(int table) {
    prompts_->Then(Prompts::Button(QStringLiteral("是")));
    ClickOn(window_->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(table)));
    QTRY_VERIFY(hall_->Board.Table(table).IsInUse());
}

void ClosingDesktop::settle(int table, const QString& received, const QString& due) {
    prompts_->Then(Prompts::Button(QStringLiteral("是")));
    ClickOn(window_->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(table)));
    QTRY_VERIFY(window_->CheckoutWindow());
    QDialog* checkout = window_->CheckoutWindow();
    QVERIFY(QTest::qWaitForWindowExposed(checkout));
    QTRY_COMPARE(QApplication::activeWindow(), checkout);
    QCOMPARE(checkout->findChild<QLabel*>("Label12")->text(), due);
    TypeInto(checkout, "Text1", received);
    if (table == 1) shoot("desktop-evening-checkout", {window_.get(), checkout});
    ClickButton(checkout, "Command1");
    QTRY_VERIFY(!window_->CheckoutWindow());
    QVERIFY(!hall_->Board.Table(table).IsInUse());
}

void ClosingDesktop::Evening() {
    hall_ = std::make_unique<Hall>();
    prompts_ = std::make_unique<Prompts>();
    BooksSettings limit;
    limit.SetDifferenceLimit(*Money::FromText("20"));
    QVERIFY(limit.Save(BooksSettings::PathIn(hall_->Dir.Folder().BooksFolder())));
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));
    Books books(hall_->Dir.Folder().JournalPath());
    QVERIFY(books.Open(JournalMark(), {}, hall_->Clock.Now()).Ok);
    hall_->Real.Journal = &books;
    window_ = std::make_unique<MainWindow>(hall_->Real);
    hall_->prompter.SetParent(window_.get());
    window_->MainWindowLoaded();
    window_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(window_->frameGeometry().size() != window_->size());
    QTest::qWait(300);
    auto* cashierButton = window_->findChild<QPushButton*>("Command1");
    auto* adminButton = window_->findChild<QPushButton*>("Command2");
    ClosingButtons* closing = window_->Closing();

    // 张三's shift: table 1 settled, table 2 still in use at the close.
    logIn(cashierButton, "111");
    QCOMPARE(hall_->Login.OperatorName(), QStringLiteral("张三"));
    open(1);
    open(2);
    until("2026-12-24 19:00");
    settle(1, "100", "60");
    until("2026-12-24 20:00");
    ClickOn(window_->findChild<QPushButton*>("Command7"));
    QTRY_VERIFY(qobject_cast<ShiftCloseDialog*>(closing->OpenWindow()));
    auto* close = qobject_cast<ShiftCloseDialog*>(closing->OpenWindow());
    QVERIFY(QTest::qWaitForWindowExposed(close));
    TypeInto(close, "Text1", "100");
    TypeInto(close, "Text2", "30");
    shoot("desktop-evening-blind-count", {close});
    ClickButton(close, "Command1");
    QTRY_VERIFY(close->findChild<QTableWidget*>("Grid1")->isVisible());
    auto* compare = close->findChild<QTableWidget*>("Grid1");
    QCOMPARE(compare->item(0, 1)->text(), QStringLiteral("60.00"));
    QCOMPARE(compare->item(0, 3)->text(), QStringLiteral("长款 40.00"));
    shoot("desktop-evening-shift-close", {close});
    // Above the limit: a wrong password saves nothing, the right one saves the close.
    prompts_->Then(Prompts::Password("999"));
    prompts_->Then(Prompts::Button(QStringLiteral("确定")));
    ClickButton(close, "Command2");
    QTRY_VERIFY(prompts_->AllDone());
    QTest::qWait(200);
    QVERIFY(!close->Saved());
    prompts_->Then(Prompts::Password("888"));
    ClickButton(close, "Command2");
    QTRY_VERIFY(close->Saved());
    QVERIFY2(close->findChild<QLabel*>("Label5")->text().contains(QStringLiteral("已保存")),
             qPrintable(close->findChild<QLabel*>("Label5")->text()));
    ClickButton(close, "Command4");
    QTRY_VERIFY(!closing->OpenWindow());
    logOut(cashierButton);

    // 李四 takes over: the float proposed is 100 − 30 = 70, confirmed.
    until("2026-12-24 22:00");
    logIn(cashierButton, "222");
    QCOMPARE(hall_->Login.OperatorName(), QStringLiteral("李四"));
    QTRY_VERIFY(qobject_cast<FloatDialog*>(closing->OpenWindow()));
    auto* handOver = qobject_cast<FloatDialog*>(closing->OpenWindow());
    QVERIFY(QTest::qWaitForWindowExposed(handOver));
    QCOMPARE(handOver->findChild<QLineEdit*>("Text1")->text(), QStringLiteral("70.00"));
    shoot("desktop-evening-hand-over", {window_.get(), handOver});
    ClickButton(handOver, "Command1");
    QTRY_VERIFY(!closing->OpenWindow());
    open(3);
    until("2026-12-25 00:30");
    settle(2, "400", "390");  // opened by 张三, carried over, settled in 李四's shift
    settle(3, "150", "150");
    logOut(cashierButton);

    // The administrator at 02:00: 李四's shift (expected 70 + 540), then the day.
    until("2026-12-25 02:00");
    logIn(adminButton, "888");
    ClickOn(window_->findChild<QPushButton*>("Command9"));
    QTRY_VERIFY(qobject_cast<ShiftCloseDialog*>(closing->OpenWindow()));
    close = qobject_cast<ShiftCloseDialog*>(closing->OpenWindow());
    QVERIFY(QTest::qWaitForWindowExposed(close));
    TypeInto(close, "Text1", "610");
    TypeInto(close, "Text2", "610");
    ClickButton(close, "Command1");
    QTRY_VERIFY(close->findChild<QTableWidget*>("Grid1")->isVisible());
    QCOMPARE(close->findChild<QTableWidget*>("Grid1")->item(0, 3)->text(), QStringLiteral("0.00"));
    ClickButton(close, "Command2");
    QTRY_VERIFY(closing->DaySlipWindow());
    auto* daySlip = qobject_cast<SlipDialog*>(closing->DaySlipWindow());
    QVERIFY(daySlip);
    QVERIFY(QTest::qWaitForWindowExposed(daySlip));
    const QString slipText = daySlip->findChild<QPlainTextEdit*>("Text1")->toPlainText();
    for (const QString& line : {QStringLiteral("营业日：2026-12-24"), QStringLiteral("结账笔数：3"),
                                QStringLiteral("收款合计：600.00")})
        QVERIFY2(slipText.contains(line), qPrintable(slipText));
    shoot("desktop-evening-day-close", {daySlip});

    // The day slip on paper: through printer-driver-cups-pdf's queue when with-cupsd.sh
    // could set one up (else its PDF queue, else saved as PDF), read back by pdftotext.
    QTemporaryDir dir;
    QString pdf;
    const bool cupsPdf = !qEnvironmentVariable("QINVAR_CUPS_PDF_QUEUE").isEmpty();
    const QString queue =
        qEnvironmentVariable(cupsPdf ? "QINVAR_CUPS_PDF_QUEUE" : "QINVAR_CUPS_QUEUE");
    const QString title = QStringLiteral("qinvar-day-%1").arg(QCoreApplication::applicationPid());
    daySlip->SetPaper(0);  // 58 mm
    if (!queue.isEmpty()) {
        const QDir out(qEnvironmentVariable(cupsPdf ? "QINVAR_CUPS_PDF_OUT" : "QINVAR_CUPS_OUT"));
        const QStringList before = out.entryList(QDir::Files);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setDocName(title);
        QVERIFY(daySlip->PrintTo(printer));
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& f : out.entryList(QDir::Files))
                    if (!before.contains(f) && !f.endsWith(".part") &&
                        (!cupsPdf || f.startsWith(title)))
                        pdf = out.filePath(f);
                return !pdf.isEmpty() && QFileInfo(pdf).size() > 0;
            },
            60000));
        QTest::qWait(500);
        qInfo("the day slip printed to %s", qPrintable(queue));
    } else {
        qInfo(
            "no CUPS queue (with-cupsd.sh names one when it can start a scheduler): "
            "the slip is saved as PDF");
        pdf = dir.filePath("日结单.pdf");
        QVERIFY(daySlip->SaveAsPdf(pdf));
    }
    if (HavePdfToText()) {
        const PdfPages pages = ReadPdf(pdf);
        for (const QString& figure :
             {QStringLiteral("2026-12-24"), QStringLiteral("600.00"), QStringLiteral("390.00")})
            QVERIFY2(pages.HasWord(figure), qPrintable(figure + " is not on the printed slip"));
        QVERIFY(pages.Reads(QStringLiteral("日结单")));
    }
    if (cupsPdf) QFile::remove(pdf);
    ClickButton(daySlip, "Command3");
    QTRY_VERIFY(!closing->DaySlipWindow() || !closing->DaySlipWindow()->isVisible());
    ClickButton(close, "Command4");
    QTRY_VERIFY(!closing->OpenWindow());

    // The report by day, its chart, its CSV read back by two readers.
    ClickOn(window_->findChild<QPushButton*>("Command10"));
    QTRY_VERIFY(qobject_cast<ReportWindow*>(closing->OpenWindow()));
    auto* report = qobject_cast<ReportWindow*>(closing->OpenWindow());
    QVERIFY(QTest::qWaitForWindowExposed(report));
    report->SetRange(QDate(2026, 12, 18), QDate(2026, 12, 24));
    report->SetKind(ReportKind::ByDay);
    QVERIFY(report->Refresh());
    QCOMPARE(report->Chart()->Values().last(), 600.0);
    shoot("desktop-evening-report", {report});
    report->SetKind(ReportKind::ByCashier);
    QVERIFY(report->Refresh());
    double total = 0;
    for (const QStringList& row : report->Table().Rows) total += row.value(2).toDouble();
    QCOMPARE(total, 600.0);
    const QString csv = dir.filePath("收银员.csv");
    QVERIFY(report->ExportCsv(csv));
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import csv,sys,decimal\n"
                  "r=list(csv.DictReader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                  "print(sum(decimal.Decimal(x['收款']) for x in r))",
                  csv});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("600.00"));
    if (!QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        // sqlite3 reads the file without its byte-order mark.
        QFile in(csv);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        const QString plain = dir.filePath("plain.csv");
        QFile outFile(plain);
        QVERIFY(outFile.open(QIODevice::WriteOnly));
        outFile.write(bytes);
        outFile.close();
        QProcess sqlite;
        sqlite.start("sqlite3", {":memory:", "-cmd", ".mode csv", "-cmd",
                                 QStringLiteral(".import %1 r").arg(plain),
                                 "select printf('%.2f', sum(\"收款\")) from r;"});
        QVERIFY(sqlite.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
                 QStringLiteral("600.00"));
    }
    report->close();
    QTRY_VERIFY(!closing->OpenWindow());

    // What the journal holds: two shift closes with their slips, one day close, the float.
    QStringList kinds;
    books.CheckWhole([&](const JournalLine& l) {
        if (l.Kind == ClosingKinds::kShiftClose || l.Kind == ClosingKinds::kDayClose ||
            (l.Kind == JournalKinds::kCashIn && !l.Detail(ClosingKinds::kFloatDetail).isEmpty()))
            kinds << l.Kind + QLatin1Char(' ') + l.Operator;
    });
    // The administrator counts 李四's drawer at the day close: the close is the administrator's.
    QCOMPARE(kinds, (QStringList{"交班 张三", "备用金 李四", "交班 管理员", "日结 管理员"}));
    qInfo("prompts seen: %s", qPrintable(prompts_->Seen().join(QStringLiteral(" | "))));
}

QTEST_MAIN(ClosingDesktop)
#include "closing_desktop.moc"
