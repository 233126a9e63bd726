// The windows as a window manager frames them (run by on-openbox.sh on Xvfb with openbox):
// the main window's first show, centring with the frame, a checkout minimised alone, and
// the focus back in the checkout after the price notice, with the real prompts.

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "AboutBox.h"
#include "Books.h"
#include "PaymentEvents.h"
#include "VoidDialog.h"
#include "Fonts.h"
#include "Gbk.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "QtPrompter.h"
#include "SingleInstance.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TestHall.h"

namespace {

// A hall whose windows use the real prompts.
struct Hall : TestHall {
    Hall() {
        Dir.WriteSettingsBytes(
            Gbk::Encode(QStringLiteral("[DanJia]\r\nDanJia1=6\r\n[Master]\r\nPsw=%1\r\n[Cashier]"
                                       "\r\nName1=张三\r\nPsw1=%1\r\n")
                            .arg(EncodePassword(QStringLiteral("123")))));
    }
    void Start() {
        window = std::make_unique<MainWindow>(Real);
        prompter.SetParent(window.get());
        window->MainWindowLoaded();
        window->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The window manager's frame is known once the window is on screen.
        QTRY_VERIFY(window->frameGeometry().size() != window->size());
        QTest::qWait(300);
    }

    QtPrompter prompter;
    Services Real{Dir.Folder(), Clock, Settings, Board, Login, prompter, Log};
    std::unique_ptr<MainWindow> window;
};

// What the window manager was told of a window's size: min and max of WM_NORMAL_HINTS.
// and the actions the window manager allows on it (_NET_WM_ALLOWED_ACTIONS).
QString SizeHints(const QWidget* window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->windowHandle()->winId()),
                 QStringLiteral("WM_NORMAL_HINTS"), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (!xprop.waitForFinished(5000)) return QString();
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

// Acts on each modal prompt as it comes on screen, one step per prompt, from the event
// loop (a prompt's own loop cannot return while a step is still running).
struct PromptSteps {
    explicit PromptSteps(QList<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || (last_ && last_ == modal) ||
                next_ >= steps_.size())
                return;
            if (!modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
            last_ = modal;
            steps_[next_++](modal);
        });
        timer.start(150);
    }
    qsizetype Done() const { return next_; }
    QTimer timer;

private:
    QList<std::function<void(QWidget*)>> steps_;
    qsizetype next_ = 0;
    QPointer<QWidget> last_;
};

// With QINVAR_SCREENSHOTS set to a folder: the screen as the operator sees it, cut to the
// given windows with their frames, saved there (for the manual and the README).
void Shot(const QString& name, std::initializer_list<const QWidget*> windows) {
    const QString folder = qEnvironmentVariable("QINVAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QTest::qWait(400);
    QRect area;
    for (const QWidget* w : windows)
        if (w && w->isVisible()) area = area.united(w->frameGeometry());
    area = area.marginsAdded(QMargins(8, 8, 8, 8)) & QGuiApplication::primaryScreen()->geometry();
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(QDir(folder).filePath(name)));
}

void ClickButton(QWidget* box, const QString& text) {
    for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons())
        if (b->text() == text) b->click();
}

// How far the outer rectangle's centre lies from the screen's.
int OffCentre(const QWidget* window) {
    const QPoint off =
        window->frameGeometry().center() - window->screen()->availableGeometry().center();
    return off.manhattanLength();
}

// What a failed centring check says: how far off, and where the window and screen are.
QByteArray WhereIs(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    return QStringLiteral("%1 px off centre: frame %2,%3 %4x%5 on %6x%7")
        .arg(OffCentre(window)).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(screen.width()).arg(screen.height()).toUtf8();
}

// Answers every modal box that opens: "是" to a question, the only button otherwise.
struct AnswerBoxes {
    AnswerBoxes() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            titles << box->windowTitle();
            owners << (box->parentWidget() ? box->parentWidget()->objectName() : QString());
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("是") || box->buttons().size() == 1) {
                    button->click();
                    return;
                }
        });
        timer.start(50);
    }
    QTimer timer;
    QStringList titles;
    QStringList owners;  // the window each box belongs to
};

}  // namespace

class TestOpenbox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallDefaultFont();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager (run by on-openbox.sh)");
    }

    // Held at its minimum outer size, frame included, with the board where the rule puts
    // it for that size; centred with its frame; maximise and restore leave it there.
    void MainWindowFirstShow() {
        Hall hall;
        hall.Start();
        MainWindow& window = *hall.window;
        auto* board = window.findChild<QGroupBox*>(QStringLiteral("Frame100"));
        QCOMPARE(window.frameGeometry().size(), QSize(1073, 649));  // 16095 x 9735 twips
        QCOMPARE(board->pos(), QPoint(8, 48));                      // 120, 720
        QVERIFY2(OffCentre(&window) <= 2, WhereIs(&window).constData());

        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTRY_VERIFY(window.width() > 1073);
        window.showNormal();
        QTRY_VERIFY(!window.isMaximized());
        QTRY_COMPARE(window.frameGeometry().size(), QSize(1073, 649));
        QTRY_COMPARE(board->pos(), QPoint(8, 48));
    }

    void DialogCentredWithItsFrame() {
        Hall hall;
        hall.Start();
        hall.window->AboutButtonClicked();
        QDialog* about = hall.window->AboutWindow();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTRY_VERIFY(about->frameGeometry().size() != about->size());
        QTRY_VERIFY2(OffCentre(about) <= 2, WhereIs(about).constData());
    }

    // The price notice closed, the checkout is the active window with the caret in the
    // amount received, so typing and Enter finish it.
    void CheckoutHasTheFocusAfterThePriceNotice() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(4);  // no price
        AnswerBoxes answers;
        QTest::mouseClick(hall.window->findChild<QWidget*>(QStringLiteral("Picture1(4)")),
                          Qt::LeftButton);
        QTRY_COMPARE(answers.titles,
                     (QStringList{QStringLiteral("结账"), QStringLiteral("单价无效")}));
        QDialog* checkout = hall.window->CheckoutWindow();
        QVERIFY(checkout);
        QTRY_COMPARE(QApplication::activeWindow(), checkout);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), checkout);
        auto* received = checkout->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QCOMPARE(QApplication::focusWidget(), received);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!hall.window->CheckoutWindow());
        QVERIFY(!hall.Board.Table(4).IsInUse());
    }

    // A stray key never discards the evening: Escape and the close box ask again, Enter
    // on the question resumes, and after a No, Enter keeps the tables too.
    void ResumeQuestionOnlyAnAnswerDecides() {
        Hall hall;
        StateFile state(hall.Dir.Folder().StateFilePath());
        {
            StateFile before(hall.Dir.Folder().StateFilePath());
            before.Load(hall.Clock.Now());
            QVERIFY(before.AddTable({3, QStringLiteral("14:05:12"),
                                     hall.Clock.Now().toMSecsSinceEpoch(), hall.Clock.BootId(),
                                     hall.Clock.ElapsedMs()}));
        }
        hall.Board.SetStateFile(&state);
        const Services withState(hall.Dir.Folder(), hall.Clock, hall.Settings, hall.Board,
                                 hall.Login, hall.prompter, hall.Log, &state);
        MainWindow window(withState);
        hall.prompter.SetParent(&window);
        QStringList seen;
        auto first = [&](QWidget* box) {
            seen << static_cast<QMessageBox*>(box)->text().section(QLatin1Char('\n'), 0, 0);
        };
        // Escape, the close box, then 否 and Enter on the second question, then Enter.
        PromptSteps steps({[&](QWidget* box) {
                               first(box);
                               Shot(QStringLiteral("resume-question.png"), {box});
                               QTest::keyClick(box, Qt::Key_Escape);
                           },
                           [&](QWidget* box) {
                               first(box);
                               box->close();
                           },
                           [&](QWidget* box) {
                               first(box);
                               ClickButton(box, QStringLiteral("否"));
                           },
                           [&](QWidget* box) {
                               first(box);
                               Shot(QStringLiteral("resume-discard.png"), {box});
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                           },
                           [&](QWidget* box) {
                               first(box);
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                           }});
        window.MainWindowLoaded();
        QCOMPARE(seen.size(), 5);
        // Escape and the close box brought the same question back, not the second one.
        for (int i : {1, 2, 4}) QCOMPARE(seen[i], seen[0]);
        QCOMPARE(seen[3], StartRecovery::DiscardQuestion(1).section(QLatin1Char('\n'), 0, 0));
        QVERIFY(hall.Board.Table(3).IsInUse());
        QCOMPARE(state.State().Tables.size(), 1);
    }

    // 保存 → 是 → the failure message: it belongs to the settings dialog, which is the
    // active window again once it is closed, not buried behind the board.
    void SettingsDialogActiveAfterFailedSave() {
        Hall hall;
        hall.Start();
        hall.Login.LogInAdministrator();
        hall.window->AdminSettingsButtonClicked();
        QDialog* form4 = hall.window->AdminSettingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(form4));
        // A folder where the save's temporary copy goes: the save fails.
        QVERIFY(QDir().mkpath(hall.Dir.Folder().SettingsFilePath() + QStringLiteral(".tmp")));
        form4->findChild<QLineEdit*>(QStringLiteral("Text8(4)"))->setText(QStringLiteral("9"));
        QWidget* messageOwner = nullptr;
        QString messageTitle;
        PromptSteps steps({[&](QWidget* box) { ClickButton(box, QStringLiteral("是")); },
                           [&](QWidget* box) {
                               messageOwner = box->parentWidget();
                               messageTitle = box->windowTitle();
                               ClickButton(box, QStringLiteral("确定"));
                           }});
        form4->findChild<QPushButton*>(QStringLiteral("Command4"))->click();
        Shot(QStringLiteral("failed-save.png"), {form4});
        QCOMPARE(messageTitle, QStringLiteral("失败"));
        QCOMPARE(messageOwner, form4);
        QTRY_COMPARE(QApplication::activeWindow(), form4);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), form4);
    }

    // Every window but the main one has a fixed size and cannot be maximised: the window
    // manager is told so (equal minimum and maximum, no maximise or resize action), and a
    // resize changes nothing. The password prompt serves the first start too.
    void EveryOtherWindowHasAFixedSize_data() {
        QTest::addColumn<QString>("window");
        for (const char* w :
             {"password", "question", "message", "Form2", "Form3", "Form4", "Form5"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void EveryOtherWindowHasAFixedSize() {
        QFETCH(QString, window);
        Hall hall;
        hall.Start();
        QSize shown;
        Qt::WindowFlags flags;
        QString hints;
        auto look = [&](QWidget* w) {
            shown = w->size();
            flags = w->windowFlags();
            hints = SizeHints(w);
            w->resize(1600, 400);
            QTest::qWait(200);
            if (w->size() != shown) shown = QSize();
        };
        PromptSteps steps({[&](QWidget* prompt) {
            look(prompt);
            static_cast<QDialog*>(prompt)->reject();
            if (auto* box = qobject_cast<QMessageBox*>(prompt)) box->buttons().first()->click();
        }});
        if (window == QLatin1String("password"))
            hall.prompter.AskPassword(QStringLiteral("请输入管理员密码"),
                                      QStringLiteral("管理员登录"));
        else if (window == QLatin1String("question"))
            hall.prompter.AskYesNo(QStringLiteral("“3”号桌是否确定开桌？"), QStringLiteral("开桌"));
        else if (window == QLatin1String("message"))
            hall.prompter.ShowMessage(QStringLiteral("请先登录！"), QStringLiteral("未登录"));
        else {
            QDialog* dialog = nullptr;
            if (window == QLatin1String("Form2")) {
                hall.Login.LogInCashier(QStringLiteral("张三"));
                hall.Board.OpenTable(1);
                AnswerBoxes answers;
                QTest::keyClick(hall.window.get(), Qt::Key_1);
                QTRY_VERIFY(hall.window->CheckoutWindow());
                dialog = hall.window->CheckoutWindow();
            } else if (window == QLatin1String("Form3")) {
                hall.window->AboutButtonClicked();
                dialog = hall.window->AboutWindow();
            } else if (window == QLatin1String("Form4")) {
                hall.Login.LogInAdministrator();
                hall.window->AdminSettingsButtonClicked();
                dialog = hall.window->AdminSettingsWindow();
            } else {
                hall.Login.LogInCashier(QStringLiteral("张三"));
                hall.window->CashierSettingsButtonClicked();
                dialog = hall.window->CashierSettingsWindow();
            }
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(300);
            look(dialog);
        }
        QVERIFY(shown.isValid());
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        if (!hints.isEmpty()) {
            const QString size = QStringLiteral("%1 by %2").arg(shown.width()).arg(shown.height());
            QVERIFY2(hints.contains(QStringLiteral("minimum size: ") + size) &&
                         hints.contains(QStringLiteral("maximum size: ") + size),
                     qPrintable(hints));
            QVERIFY2(!hints.contains(QStringLiteral("MAXIMIZE")) &&
                         !hints.contains(QStringLiteral("RESIZE")),
                     qPrintable(hints));
        }
    }

    // Focus follows the password check with the real prompts and the window manager: after
    // "密码验证失败" the wrong text is selected in its field; after success the caret is in
    // the new password.
    void FocusFollowsThePasswordCheck() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.window->CashierSettingsButtonClicked();
        QDialog* form5 = hall.window->CashierSettingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(form5));
        auto* text1 = form5->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* text2 = form5->findChild<QLineEdit*>(QStringLiteral("Text2"));
        QStringList titles;
        auto ok = [&](QWidget* box) {
            titles << box->windowTitle();
            ClickButton(box, QStringLiteral("确定"));
        };
        PromptSteps steps({ok, ok});
        QTest::keyClicks(text1, QStringLiteral("999"));
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(titles, QStringList{QStringLiteral("失败")});
        QTRY_COMPARE(QApplication::activeWindow(), form5);
        QTRY_COMPARE(QApplication::focusWidget(), text1);
        QCOMPARE(text1->selectedText(), QStringLiteral("999"));
        QTest::keyClicks(text1, QStringLiteral("123"));  // replaces the selection
        QCOMPARE(text1->text(), QStringLiteral("123"));
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(titles, (QStringList{QStringLiteral("失败"), QStringLiteral("成功")}));
        QTRY_COMPARE(QApplication::activeWindow(), form5);
        QTRY_COMPARE(QApplication::focusWidget(), text2);
        QTest::qWait(300);
        QCOMPARE(QApplication::focusWidget(), text2);
    }

    // Enter presses the focused button: 取 消 leaves the table counting, 完 成 settles it.
    void EnterPressesTheFocusedButton() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        for (const char* name : {"Command2", "Command1"}) {
            AnswerBoxes answers;
            QTest::keyClick(hall.window.get(), Qt::Key_1);
            QTRY_VERIFY(hall.window->CheckoutWindow());
            QDialog* checkout = hall.window->CheckoutWindow();
            QTRY_COMPARE(QApplication::activeWindow(), checkout);
            auto* button = checkout->findChild<QPushButton*>(QLatin1String(name));
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
            QTRY_VERIFY(!hall.window->CheckoutWindow());
            QCOMPARE(hall.Board.Table(1).IsInUse(), qstrcmp(name, "Command2") == 0);
            QTest::qWait(200);
        }
    }

    // The board without a mouse: keys 1-0 on the board, Tab to a picture and Space, and
    // the picture's press action, each ask the table's question.
    void BoardByKeyboard() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        QTRY_COMPARE(QApplication::activeWindow(), hall.window.get());
        AnswerBoxes answers;
        QTest::keyClick(hall.window.get(), Qt::Key_0);
        QTRY_VERIFY(hall.Board.Table(10).IsInUse());
        QTest::keyClick(hall.window.get(), Qt::Key_3);
        QTRY_VERIFY(hall.Board.Table(3).IsInUse());
        QTRY_COMPARE(QApplication::activeWindow(), hall.window.get());

        QWidget* picture = hall.window->findChild<QWidget*>(QStringLiteral("Picture1(5)"));
        QVERIFY(picture->focusPolicy() & Qt::TabFocus);
        QWidget* w = hall.window->findChild<QWidget*>(QStringLiteral("Command3"));
        w->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
        for (int i = 0; i < 8 && QApplication::focusWidget() != picture; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picture);
        Shot(QStringLiteral("board-keyboard.png"), {hall.window.get()});
        QTest::keyClick(picture, Qt::Key_Space);
        QTRY_VERIFY(hall.Board.Table(5).IsInUse());

        QWidget* seven = hall.window->findChild<QWidget*>(QStringLiteral("Picture1(7)"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(seven);
        QVERIFY(face && face->actionInterface());
        QCOMPARE(face->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(hall.Board.Table(7).IsInUse());
        QCOMPARE(answers.titles.count(QStringLiteral("开桌")), 4);
    }

    // A work area smaller than the window's minimum (1366x768 at a scale of 1.5, run by
    // ui_openbox_small): the window opens at the work area's size, inside it, title bar
    // on screen, and the board scrolls, so table 10 can be brought into view.
    void SmallScreenOpensInsideTheWorkArea() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (MainWindow::WorkAreaHoldsMinimum(area))
            QSKIP("the work area holds the window (ui_openbox_small runs this)");
        Hall hall;
        hall.Start();
        MainWindow& window = *hall.window;
        QTRY_VERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));
        QVERIFY(qAbs(window.frameGeometry().width() - area.width()) <= 2);
        QVERIFY(qAbs(window.frameGeometry().height() - area.height()) <= 2);
        auto* scroller = window.findChild<QScrollArea*>(QStringLiteral("Form1Scroller"));
        QVERIFY(scroller);
        QWidget* ten = window.findChild<QWidget*>(QStringLiteral("Picture1(10)"));
        QVERIFY(scroller->horizontalScrollBar()->maximum() > 0 ||
                scroller->verticalScrollBar()->maximum() > 0);
        auto wholeInView = [&] {
            const QRect inViewport(ten->mapTo(scroller->viewport(), QPoint(0, 0)), ten->size());
            return scroller->viewport()->rect().contains(inViewport);
        };
        QVERIFY(!wholeInView());
        Shot(QStringLiteral("small-screen.png"), {&window});
        scroller->ensureWidgetVisible(ten);
        QTRY_VERIFY(wholeInView());
        // The status bar stays in view below the board.
        QVERIFY(window.rect().contains(
            window.findChild<QWidget*>(QStringLiteral("StatusBar1"))->geometry()));
    }

    void SecondStartKeepsTheFrontWindow_data() {
        QTest::addColumn<QString>("front");
        QTest::newRow("the checkout being typed") << QStringLiteral("checkout");
        QTest::newRow("the administrator's settings") << QStringLiteral("settings");
        QTest::newRow("a question over the checkout") << QStringLiteral("question");
    }

    // A second start asks the running copy forward: the window the operator is in stays
    // active and in front; the main window never comes over it.
    void SecondStartKeepsTheFrontWindow() {
        QFETCH(QString, front);
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        QWidget* expected = nullptr;
        if (front != u"settings") {
            AnswerBoxes answers;
            QTest::mouseClick(hall.window->findChild<QWidget*>(QStringLiteral("Picture1(1)")), Qt::LeftButton);
            QTRY_VERIFY(hall.window->CheckoutWindow());
            expected = hall.window->CheckoutWindow();
            QVERIFY(QTest::qWaitForWindowExposed(expected));
            QTRY_COMPARE(QApplication::activeWindow(), expected);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        } else {
            hall.window->AdminSettingsButtonClicked();
            expected = hall.window->AdminSettingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(expected));
        }
        // A question runs its own event loop: what is asked while it is open is asked
        // from timers, and the question is answered after.
        QWidget* active = nullptr;
        QWidget* atCentre = nullptr;
        QWidget* question = nullptr;
        const auto secondStart = [&] {
            if (front == u"question") question = expected = QApplication::activeModalWidget();
            hall.window->BringToFront();
            QTimer::singleShot(500, [&] {
                active = QApplication::activeWindow();
                // The window the X server finds at its centre: it, not the main window.
                atCentre = QApplication::topLevelAt(expected->frameGeometry().center());
                // QINVAR_SCREENSHOTS names a folder for a picture of what the operator sees.
                const QString shots = qEnvironmentVariable("QINVAR_SCREENSHOTS");
                if (!shots.isEmpty())
                    expected->screen()->grabWindow(0).save(shots + QStringLiteral("/second-start-") + front +
                                                           QStringLiteral(".png"));
                if (question) QTest::keyClick(question, Qt::Key_Escape);
            });
        };
        if (front == u"question") {
            // Asked once the question is the active window, as the operator has it.
            QTimer poll;
            QElapsedTimer since;
            connect(&poll, &QTimer::timeout, [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (!box || QApplication::activeWindow() != box) return since.invalidate();
                if (!since.isValid()) since.start();
                if (since.elapsed() < 300) return;
                poll.stop();
                secondStart();
            });
            poll.start(50);
            // A question that never becomes active is closed, and the test fails below.
            QTimer::singleShot(15000, &poll, [&] {
                if (!poll.isActive()) return;
                poll.stop();
                if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
            });
            hall.prompter.AskYesNo(QStringLiteral("继续吗？"), QStringLiteral("结账"));
        } else {
            QTRY_COMPARE(QApplication::activeWindow(), expected);
            QTest::qWait(300);
            secondStart();
            QTRY_VERIFY(active);
        }
        QVERIFY(expected);
        QCOMPARE(active, expected);
        QCOMPARE(atCentre, expected);
    }

    // The grown checkout stays whole on the screen with its frame, and a method other than
    // cash is chosen and the checkout finished by keyboard alone, as on the hall's desktop.
    void CheckoutPaymentByKeyboard() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        AnswerBoxes answers;
        QTest::mouseClick(hall.window->findChild<QWidget*>(QStringLiteral("Picture1(1)")),
                          Qt::LeftButton);
        QTRY_VERIFY(hall.window->CheckoutWindow());
        QDialog* checkout = hall.window->CheckoutWindow();
        QVERIFY(QTest::qWaitForWindowExposed(checkout));
        QTRY_COMPARE(QApplication::activeWindow(), checkout);
        QTRY_VERIFY(checkout->frameGeometry().size() != checkout->size());
        QVERIFY(checkout->screen()->availableGeometry().contains(checkout->frameGeometry()));
        QTRY_VERIFY2(OffCentre(checkout) <= 2, qPrintable(QString::number(OffCentre(checkout))));
        auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Combo1"));
        press(Qt::Key_Down);  // 微信
        const QString picture = qEnvironmentVariable("QINVAR_OPENBOX_PICTURE");
        if (!picture.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(checkout->screen()->grabWindow(0).save(picture));
        }
        while (QApplication::focusWidget()->objectName() != QStringLiteral("Command1"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        press(Qt::Key_Space);
        QTRY_VERIFY(!hall.window->CheckoutWindow());
        QVERIFY(!hall.Board.Table(1).IsInUse());
    }

    // The void list stays the active window through its question and its answer, so the
    // administrator sees the checkout marked voided (and cannot click the board by mistake).
    void VoidListStaysInFront() {
        Hall hall;
        Books books(hall.Dir.Folder().JournalPath());
        QVERIFY(books.Open(JournalMark(), {}, hall.Clock.Now()).Ok);
        hall.Real.Journal = &books;
        PaymentInput input;
        input.DueText = QStringLiteral("30");
        CheckoutFacts facts;
        facts.Operator = QStringLiteral("张三");
        facts.Table = 2;
        QVERIFY(
            books.Record(CheckoutEvent(facts, std::get<Payment>(Settle(input))), hall.Clock.Now()));
        hall.Start();
        hall.Login.LogInAdministrator();
        hall.window->AdminSettingsButtonClicked();
        QDialog* settings = hall.window->AdminSettingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        settings->findChild<QPushButton*>(QStringLiteral("Command10"))->click();
        auto* voids = settings->findChild<VoidDialog*>();
        QVERIFY(voids);
        QVERIFY(QTest::qWaitForWindowExposed(voids));
        QTRY_COMPARE(QApplication::activeWindow(), voids);
        voids->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("录错"));
        AnswerBoxes answers;
        QTest::mouseClick(voids->findChild<QPushButton*>(QStringLiteral("Command1")),
                          Qt::LeftButton);
        QTRY_COMPARE(answers.titles.size(), 2);
        // Both the question and the answer belong to the void list.
        QCOMPARE(answers.owners, (QStringList{QStringLiteral("Form7"), QStringLiteral("Form7")}));
        QTRY_COMPARE(QApplication::activeWindow(), voids);
        QTest::qWait(500);
        QCOMPARE(QApplication::activeWindow(), voids);
    }

    // The window manager minimises the checkout alone; the board stays on screen.
    void CheckoutMinimisesAlone() {
        Hall hall;
        hall.Start();
        hall.Login.LogInCashier(QStringLiteral("张三"));
        hall.Board.OpenTable(1);
        AnswerBoxes answers;
        QTest::mouseClick(hall.window->findChild<QWidget*>(QStringLiteral("Picture1(1)")),
                          Qt::LeftButton);
        QTRY_VERIFY(hall.window->CheckoutWindow());
        QDialog* checkout = hall.window->CheckoutWindow();
        QVERIFY(QTest::qWaitForWindowExposed(checkout));
        QTest::qWait(200);
        checkout->showMinimized();
        QTRY_VERIFY(checkout->isMinimized());
        QTest::qWait(500);
        QVERIFY(!hall.window->isMinimized());
        QVERIFY(hall.window->windowHandle()->isExposed());
    }
};

QTEST_MAIN(TestOpenbox)
#include "openbox_windows.moc"
