// The widgets kit: controls built from a table, self-sizing labels, the real prompts.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <array>
#include <functional>

#include "AppIcon.h"
#include "ClearRow.h"
#include "Fonts.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "WindowTable.h"

namespace {

// Checks the kit in two ways: layouts are built from ControlSpec tables with BuildControls and
// measured in pixels, and real modal prompts are opened through QtPrompter and answered from
// inside. A prompt blocks its caller, so each prompt test first hands its checks to
// WhenModalOpens, then makes the call, and compares the result once the call has returned. Several
// tests share kTable, and their expected pixel values and counts are worked out from its rows, so
// a row changed here changes those tests too. Fonts, the icon, the pictures and Qt's translations
// are checked directly.
const std::array<ControlSpec, 6> kTable = {{
    {"Frame1", ControlKind::Frame, QStringLiteral("说明"), 240, 1320, 2895, 2175, nullptr},
    {"Label7", ControlKind::Label, QStringLiteral("计费"), 120, 960, 2535, 615, "Frame1"},
    {"Label2", ControlKind::AutoLabel, QStringLiteral("版本：5.8"), 2640, 480, 810, 180, nullptr},
    {"Text1", ControlKind::PasswordEdit, QString(), 0, 0, 1500, 300, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("确定"), 0, 600, 1335, 615, nullptr},
    {"Label9", ControlKind::Label, QStringLiteral("一个很长很长的价格文字"), 0, 1300, 90, 180,
     nullptr},
}};

// Runs check on the first modal dialog that opens, from inside its event loop.
void WhenModalOpens(std::function<void(QWidget*)> check) {
    // Must be called before the prompt is raised: the prompt does not return until it is closed,
    // so only a timer served by its own event loop can reach it. The timer has no parent and stays
    // alive until it has found a modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before check runs, because check may wait and process events itself; a timer
            // still running would then call check a second time on the same dialog.
            timer->stop();
            // Deleted later, not here, since this code runs inside the timer's own signal.
            timer->deleteLater();
            check(modal);
        }
    });
    timer->start();
}

}  // namespace

// QTest pairs a slot with the one of the same name ending in _data and calls it once per row. The
// column names and types there must match the QFETCH lines of the test, and a renamed test needs
// its _data slot renamed with it.
class TestUiKit : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the first test, so the labels measured below are built with the
    // default font already installed.
    void initTestCase() { InstallDefaultFont(); }

    void BuildsTableWithNamesParentsAndPlaces() {
        QWidget root;
        root.setObjectName(QStringLiteral("Form3"));
        const auto built = BuildControls(&root, kTable);
        // One entry for each row of kTable; the result is looked up by control name, as the
        // ClearRow test does.
        QCOMPARE(built.size(), 6);
        auto* frame = root.findChild<QGroupBox*>(QStringLiteral("Frame1"));
        QVERIFY(frame);
        QCOMPARE(frame->title(), QStringLiteral("说明"));
        // The table's numbers are fifteenths of a pixel, in the order left, top, width, height:
        // 240/15 = 16, 1320/15 = 88, 2895/15 = 193, 2175/15 = 145.
        QCOMPARE(frame->geometry(), QRect(16, 88, 193, 145));
        auto* inner = root.findChild<QLabel*>(QStringLiteral("Label7"));
        // A row that names a parent is placed relative to that parent, not to the window: 120/15 =
        // 8 and 960/15 = 64 inside Frame1.
        QCOMPARE(inner->parentWidget(), frame);
        QCOMPARE(inner->pos(), QPoint(8, 64));
        QCOMPARE(root.findChild<QLineEdit*>(QStringLiteral("Text1"))->echoMode(),
                 QLineEdit::Password);
        // The Tab order follows the order of the rows, so moving a row in a table also changes how
        // the keyboard walks the window.
        QCOMPARE(root.findChild<QWidget*>(QStringLiteral("Text1"))->nextInFocusChain(),
                 root.findChild<QWidget*>(QStringLiteral("Command1")));
    }

    void LabelsNeverCutTheirText() {
        QWidget root;
        root.setObjectName(QStringLiteral("Form3"));
        BuildControls(&root, kTable);
        auto* autoLabel = root.findChild<QLabel*>(QStringLiteral("Label2"));
        // The text's size: its advance, and its line or its ink if that reaches further.
        auto textSize = [autoLabel] {
            const QSize hint = autoLabel->sizeHint();
            const int ink = autoLabel->fontMetrics().boundingRect(autoLabel->text()).height();
            return QSize(hint.width(), qMax(hint.height(), ink));
        };
        QCOMPARE(autoLabel->size(), textSize());
        // A longer text and then a shorter one: the label has to shrink again as well as grow, not
        // just keep the largest size it has had.
        SetLabelText(autoLabel, QStringLiteral("版本：5.8 更长的文字"));
        QCOMPARE(autoLabel->size(), textSize());
        SetLabelText(autoLabel, QStringLiteral("短"));
        QCOMPARE(autoLabel->size(), textSize());
        auto* fixed = root.findChild<QLabel*>(QStringLiteral("Label9"));
        // The row gives this label 90/15 = 6 px for eleven characters, so the laid-out width is a
        // minimum that the text may widen.
        QVERIFY(fixed->width() >= fixed->sizeHint().width());
        // Widening leaves the top left corner in place. The top is 1300/15 = 86.67, rounded to 87
        // and not cut to 86.
        QCOMPARE(fixed->pos(), QPoint(0, 87));
    }

    // The panels' labels share their measures: a label measured after another with the
    // same text still fits its own font, frame and margins, and one with the same of
    // everything gets the very size it would have been measured to.
    void SharedMeasuresFitEachLabel_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << QString();
        QTest::newRow("larger font") << QStringLiteral("font");
        QTest::newRow("bold") << QStringLiteral("bold");
        QTest::newRow("a box") << QStringLiteral("box");
        QTest::newRow("a margin") << QStringLiteral("margin");
        QTest::newRow("another text") << QStringLiteral("text");
    }
    void SharedMeasuresFitEachLabel() {
        QFETCH(QString, change);
        // The row's name is part of the text, so each row starts with a text that no earlier row
        // has measured, and the label in first is the one that fills the shared measure.
        const QString text = QStringLiteral("开桌时间：%1").arg(QTest::currentDataTag());
        QWidget first, second;
        BuildControls(&first, kTable);
        BuildControls(&second, kTable);
        SetLabelText(first.findChild<QLabel*>(QStringLiteral("Label2")), text);
        auto* label = second.findChild<QLabel*>(QStringLiteral("Label2"));
        // The font, frame or margin is changed before SetLabelText, so that the label is measured
        // as it will be drawn. Reusing the measure of the label in first would be wrong in every
        // row but "nothing".
        QFont font = label->font();
        if (change == QLatin1String("font")) font.setPointSizeF(font.pointSizeF() * 2);
        if (change == QLatin1String("bold")) font.setBold(true);
        label->setFont(font);
        if (change == QLatin1String("box")) label->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (change == QLatin1String("margin")) label->setMargin(6);
        SetLabelText(label, change == QLatin1String("text") ? text + QStringLiteral("长") : text);
        // The reference is a fresh label with the same text, font, frame and margin, sized from
        // its own hint and so independent of any shared measure.
        QLabel alone(label->text());
        alone.setFont(label->font());
        alone.setFrameStyle(label->frameStyle());
        alone.setMargin(label->margin());
        const QMargins m = alone.contentsMargins();
        // The ink of the glyphs can be taller than the line's height, so the larger of the two
        // counts; the margins and both frame edges are added because the ink is measured from the
        // bare text.
        const int ink = alone.fontMetrics().boundingRect(alone.text()).height() + m.top() +
                        m.bottom() + 2 * alone.frameWidth();
        QCOMPARE(label->size(),
                 QSize(alone.sizeHint().width(), qMax(alone.sizeHint().height(), ink)));
    }

    // A figure and its unit in a frame: the unit stays at its laid-out place until the
    // figure grows into it, then stands just past it, and goes back when the figure
    // shrinks. The row is looked at again only when a width has changed, so a control
    // moved by anything else stays where it was put while the widths hold.
    void ClearRowMovesTheRowOnlyWhenAWidthChanged_data() {
        QTest::addColumn<QString>("builtText");  // the figure's text when built
        QTest::addColumn<QStringList>("texts");  // set one after the other, Keep() after each
        QTest::addColumn<QList<int>>("unitX");   // the unit's x after each
        // A marker, not a position: the pushed place depends on the font's widths, so the test
        // works it out from the figure's real edge.
        const int pushed = -1;                   // just past the figure
        // 40 is the unit's laid-out x, 600/15. The figure starts at 150/15 = 10, so a single digit
        // ends well before it. Each row needs as many unitX values as texts.
        QTest::newRow("fits") << QStringLiteral("0") << QStringList{"0", "7", "0"}
                              << QList<int>{40, 40, 40};
        QTest::newRow("grows and shrinks back")
            << QStringLiteral("0") << QStringList{"0", "1234567", "12345678", "0"}
            << QList<int>{40, pushed, pushed, 40};
        // Setting the same text again changes no width, so the push has to come from the first
        // Keep() itself, which may not take the widths at building as already seen.
        QTest::newRow("built too wide: the first check pushes")
            << QStringLiteral("1234567") << QStringList{"1234567"} << QList<int>{pushed};
    }
    void ClearRowMovesTheRowOnlyWhenAWidthChanged() {
        QFETCH(QString, builtText);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, unitX);
        const std::array<ControlSpec, 3> table = {{
            {"Frame1", ControlKind::Frame, QStringLiteral("1号桌"), 0, 0, 3000, 900, nullptr},
            {"Label4", ControlKind::AutoLabel, builtText, 150, 300, 90, 180, "Frame1"},
            {"Label5", ControlKind::Label, QStringLiteral("时"), 600, 300, 180, 180, "Frame1"},
        }};
        QWidget root;
        root.setObjectName(QStringLiteral("Form1"));
        const auto built = BuildControls(&root, table);
        auto* figure = qobject_cast<QLabel*>(built.value(QStringLiteral("Label4")));
        QWidget* unit = built.value(QStringLiteral("Label5"));
        // The controls are given from left to right: the figure that grows, then the unit that
        // gives way.
        ClearRow row{figure, unit};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            SetLabelText(figure, texts[i]);
            row.Keep();
            // QRect::right() is the last pixel inside, so + 1 is the first one past the figure and
            // 4 is the gap. A figure at x 10 and 60 px wide has right() 69 and puts the unit at
            // 74.
            const int want = unitX[i] < 0 ? figure->geometry().right() + 1 + 4 : unitX[i];
            // Tests the expectation itself: with a font so wide that a short figure reached x 40,
            // the row's numbers would be wrong, and this says so before the unit is compared.
            QVERIFY2(want > figure->geometry().right(), "the unit clear of the figure");
            QCOMPARE(unit->x(), want);
        }
        // Same widths: nothing is walked or moved.
        unit->move(unit->x() + 30, unit->y());
        // The unit now stands 30 px off its place, as if something else had moved it. The last
        // text is set again, no width changes, and Keep() must not pull the unit back.
        const int placed = unit->x();
        SetLabelText(figure, texts.last());
        row.Keep();
        QCOMPARE(unit->x(), placed);
    }

    // A font names first a family the machine has, and it is the one drawn with: a missing
    // family named first makes Qt ask fontconfig for its fallbacks at every start.
    void FontsNameFirstAFamilyTheMachineHas() {
        const QFont font = SongTi(9);
        if (QFontDatabase::families().isEmpty()) QSKIP("no fonts installed");
        QVERIFY2(QFontDatabase::families().contains(font.families().value(0)),
                 qPrintable(font.families().join(',')));
        // QFontInfo tells the family really used after matching, so this fails if Qt had to
        // substitute another for the first name.
        QCOMPARE(QFontInfo(font).family(), font.families().value(0));
    }

    void PicturesTakeTheirPicturesSize() {
        const std::array<ControlSpec, 1> table = {
            {{"Picture1", ControlKind::Picture, QString(), 240, 240, 2280, 2280, nullptr}}};
        QWidget root;
        BuildControls(&root, table);
        auto* picture = root.findChild<QLabel*>(QStringLiteral("Picture1"));
        // The size from the table, 2280/15 = 152, holds until a picture is set; SetPicture then
        // fits the label to the 150 px pixmap.
        QCOMPARE(picture->size(), QSize(152, 152));
        const QPixmap idle = BuiltInIdlePicture();
        QCOMPARE(idle.size(), QSize(150, 150));
        SetPicture(picture, idle);
        QCOMPARE(picture->size(), QSize(150, 150));
    }

    void IconAndPicturesAreBuiltIn() {
        QVERIFY(!AppIcon().isNull());
        // QIcon does not scale a pixmap up, so a full 32 by 32 comes back only if the icon holds a
        // picture at least that large.
        QCOMPARE(AppIcon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(BuiltInInUsePicture().size(), QSize(150, 150));
    }

    // The window's icon, built in as plain bytes, is pixel for pixel the drawing installed
    // for the desktop.
    void BuiltInIconIsTheInstalledDrawing_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("file");
        // QFINDTESTDATA finds the drawings relative to this source file, so moving the test or the
        // assets breaks these paths.
        QTest::newRow("32") << 32 << QFINDTESTDATA("../../src/uikit/assets/icon.png");
        QTest::newRow("48") << 48 << QFINDTESTDATA("../../src/uikit/assets/icon-48.png");
    }
    void BuiltInIconIsTheInstalledDrawing() {
        QFETCH(int, size);
        QFETCH(QString, file);
        const QImage drawing(file);
        // A drawing that could not be loaded is a null image of size 0 by 0 and fails here, before
        // any pixels are compared.
        QCOMPARE(drawing.size(), QSize(size, size));
        // The size must be held by the icon itself; otherwise the 32 px picture could be one
        // scaled down from 48.
        QVERIFY(AppIcon().availableSizes().contains(QSize(size, size)));
        const QImage built = AppIcon().pixmap(size, size).toImage();
        // Images of different formats compare unequal even when they look the same, so both are
        // brought to ARGB32 first.
        QCOMPARE(built.convertToFormat(QImage::Format_ARGB32),
                 drawing.convertToFormat(QImage::Format_ARGB32));
    }

    void MessageHasChineseOkAndCountsCloseAsOk() {
        QtPrompter prompter;
        QString title, text, button;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            QCOMPARE(box->buttons().size(), 1);
            button = box->buttons().first()->text();
            QVERIFY(!box->windowIcon().isNull());
            // Closed without pressing the button: ShowMessage must still return, and the strings
            // copied out above are compared after the box is gone.
            box->close();
        });
        prompter.ShowMessage(QStringLiteral("请先登录！"), QStringLiteral("未登录"));
        QCOMPARE(title, QStringLiteral("未登录"));
        QCOMPARE(text, QStringLiteral("请先登录！"));
        QCOMPARE(button, QStringLiteral("确定"));
    }

    void QuestionAnswers_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << QStringLiteral("是") << true;
        QTest::newRow("no") << QStringLiteral("否") << false;
        // An empty press closes the box with neither button, which has to count as no, so that a
        // dismissed question never confirms anything.
        QTest::newRow("closed") << QString() << false;
    }
    void QuestionAnswers() {
        QFETCH(QString, press);
        QFETCH(bool, expected);
        QtPrompter prompter;
        WhenModalOpens([press](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QStringList texts;
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            // Button order varies with the platform's style, so the texts are sorted before the
            // comparison; 否 sorts before 是 by character code.
            texts.sort();
            QCOMPARE(texts, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
            if (press.isEmpty()) {
                box->close();
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) b->click();
        });
        QCOMPARE(prompter.AskYesNo(QStringLiteral("是否确定注销？"), QStringLiteral("注销")),
                 expected);
    }

    void PasswordIsMaskedAndCancelGivesEmpty_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ok") << true << QStringLiteral("ab12");
        QTest::newRow("cancel") << false << QString();
    }
    void PasswordIsMaskedAndCancelGivesEmpty() {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QtPrompter prompter;
        WhenModalOpens([accept](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("收银员登录"));
            QCOMPARE(dialog->labelText(), QStringLiteral("请输入收银员密码"));
            QCOMPARE(dialog->okButtonText(), QStringLiteral("确定"));
            QCOMPARE(dialog->cancelButtonText(), QStringLiteral("取消"));
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The text is entered in both rows, so the cancel row shows that a typed password is
            // dropped, not just that an untouched field is empty.
            dialog->setTextValue(QStringLiteral("ab12"));
            accept ? dialog->accept() : dialog->reject();
        });
        QCOMPARE(
            prompter.AskPassword(QStringLiteral("请输入收银员密码"), QStringLiteral("收银员登录")),
            expected);
    }

    // A prompt raised from a dialog sits over that dialog, also when the dialog was only just
    // shown, and gives it back its activation and caret when it closes.
    void PromptBelongsToTheDialogAndGivesItsFocusBack_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("message") << 0;
        QTest::newRow("question") << 1;
        QTest::newRow("password") << 2;
    }
    void PromptBelongsToTheDialogAndGivesItsFocusBack() {
        QFETCH(int, kind);
        QWidget main;
        main.setObjectName(QStringLiteral("Form1"));
        QtPrompter prompter(&main);
        main.show();
        main.activateWindow();
        // Activation arrives from the window system some time after it is asked for; the test
        // starts from a main window that really is active.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QDialog dialog(&main);
        auto* edit = new QLineEdit(&dialog);
        new QPushButton(QStringLiteral("完 成"), &dialog);
        // Shown without waiting for activation, so the prompt may be raised while the main window
        // still counts as the active one. The dialog is not modal, so WhenModalOpens finds the
        // prompt and not this dialog.
        dialog.show();
        edit->setFocus();
        QWidget* owner = nullptr;
        WhenModalOpens([&owner](QWidget* modal) {
            owner = modal->parentWidget();
            modal->close();
        });
        if (kind == 0) prompter.ShowMessage(QStringLiteral("单价无效"), QStringLiteral("单价无效"));
        if (kind == 1) prompter.AskYesNo(QStringLiteral("是否确定？"), QStringLiteral("结账"));
        if (kind == 2) prompter.AskPassword(QStringLiteral("请输入密码"), QStringLiteral("登录"));
        // The prompter was given main as its parent, yet the dialog above it must own the prompt.
        QCOMPARE(owner, &dialog);
        // Activation comes back asynchronously, so it is waited for; the focus widget is read only
        // after that, as it belongs to the active window.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    // The usual window managers show no title at all in a box too narrow for it.
    void BoxIsWideEnoughForItsTitle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("not logged in") << QStringLiteral("请先登录！") << QStringLiteral("未登录");
        QTest::newRow("wrong password")
            << QStringLiteral("密码错误！") << QStringLiteral("密码错误");
        QTest::newRow("saved") << QStringLiteral("保存成功！") << QStringLiteral("成功");
        // One character of text under a title of twelve: here the width must come from the title,
        // as the text alone would give a narrow box.
        QTest::newRow("long title")
            << QStringLiteral("好") << QStringLiteral("结账记录没有写入日志文件");
    }
    void BoxIsWideEnoughForItsTitle() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QtPrompter prompter;
        int width = 0;
        QFont titleFont;
        WhenModalOpens([&](QWidget* modal) {
            // Width and font are copied while the box is open, because they are compared after
            // ShowMessage has returned.
            width = modal->width();
            titleFont = modal->font();
            modal->close();
        });
        prompter.ShowMessage(text, title);
        // Measured in bold, so that a title bar that draws its title in bold has room for it too.
        titleFont.setBold(true);
        // The icon and three buttons of a title bar take about 100 px.
        QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 100,
                 qPrintable(QString::number(width)));
    }

    void QtsOwnTextsAreChinese() {
        // Skipped only when the file is in neither Qt's own translations folder nor the usual
        // system one; if either has it, installing must succeed.
        const QString file =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        if (!QFile::exists(file) &&
            !QFile::exists(QStringLiteral("/usr/share/qt6/translations/qtbase_zh_CN.qm")))
            QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n)");
        // Must come before the widgets below, which take their texts when they are created. The
        // translations stay installed for the tests that run after this one.
        QVERIFY(InstallQtTranslations(*qApp));
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        QVERIFY(!texts.isEmpty());
        for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(!texts.join(QLatin1Char('|')).contains(QLatin1String(english)),
                     qPrintable(texts.join(QLatin1Char('|'))));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void TimersKeepTickingWhileAPromptIsOpen() {
        QtPrompter prompter;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        WhenModalOpens([&ticks](QWidget* modal) {
            // Waits while the box is still open, so the ticks are counted before ShowMessage
            // returns. A prompt that held up the event loop would stop both the ticker and the
            // timer of WhenModalOpens.
            QTRY_VERIFY(ticks >= 3);
            modal->close();
        });
        prompter.ShowMessage(QStringLiteral("请先登录！"), QStringLiteral("未登录"));
        QVERIFY(ticks >= 3);
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include has to stay after the
// class, because a Q_OBJECT class declared in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestUiKit)
#include "tst_uikit.moc"
