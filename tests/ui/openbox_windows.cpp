// The windows as a window manager frames them (run by on-openbox.sh on Xvfb with openbox):
// the main window's first show, centring with the frame, a checkout minimised alone, and
// the focus back in the checkout after the price notice, with the real prompts.

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "AboutBox.h"
#include "Fonts.h"
#include "Gbk.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "QtPrompter.h"
#include "SingleInstance.h"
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

// How far the outer rectangle's centre lies from the screen's.
int OffCentre(const QWidget* window) {
    const QPoint off =
        window->frameGeometry().center() - window->screen()->availableGeometry().center();
    return off.manhattanLength();
}

// Answers every modal box that opens: "是" to a question, the only button otherwise.
struct AnswerBoxes {
    AnswerBoxes() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            titles << box->windowTitle();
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
        QVERIFY2(OffCentre(&window) <= 2, qPrintable(QString::number(OffCentre(&window))));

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
        QTRY_VERIFY2(OffCentre(about) <= 2, qPrintable(QString::number(OffCentre(about))));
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
