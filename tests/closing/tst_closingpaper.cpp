// The slips and reports as the program gets them: from the module beside the executable,
// loaded at their first use, so that a start maps neither Qt Charts nor Qt Print Support;
// and a module that is missing or is something else is told, with nothing recorded.

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "Books.h"
#include "ClosingButtons.h"
#include "ClosingPaper.h"
#include "PasswordCodec.h"
#include "Slip.h"
#include "TestHall.h"

namespace {

bool Mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

}  // namespace

class TestClosingPaper : public QObject {
    Q_OBJECT
private slots:
    void LoadedOnlyWhenAsked();
    void RefusesWhatIsNoModule_data();
    void RefusesWhatIsNoModule();
    void ButtonsTellWhenMissing();
};

void TestClosingPaper::LoadedOnlyWhenAsked() {
    // The program's own code (the buttons, the shift close) needs neither library.
    QVERIFY(!Mapped("libQt6Charts"));
    QVERIFY(!Mapped("libQt6PrintSupport"));
    QTemporaryDir empty;
    QString error;
    const ClosingPaper::Windows* windows =
        ClosingPaper::LoadFrom({empty.path(), QStringLiteral(QINVAR_BIN_DIR)}, &error);
    QVERIFY2(windows, qPrintable(error));
    QVERIFY(Mapped("libQt6Charts"));
    QVERIFY(Mapped("libQt6PrintSupport"));

    Slip slip;
    slip.AddTitle(QStringLiteral("本班情况"));
    slip.AddPair(QStringLiteral("收款合计："), QStringLiteral("185.00"));
    ScriptedPrompter prompts;
    const std::unique_ptr<QDialog> dialog(
        windows->NewSlipDialog(slip, QStringLiteral("本班情况"), prompts, nullptr));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("本班情况"));
    auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QVERIFY(text);
    QVERIFY2(text->toPlainText().contains(QStringLiteral("185.00")),
             qPrintable(text->toPlainText()));
}

void TestClosingPaper::RefusesWhatIsNoModule_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing") << QString();
    QTest::newRow("a text file") << QStringLiteral("text");
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
    QTest::newRow("a library without the entry") << QStringLiteral("library");
}

void TestClosingPaper::RefusesWhatIsNoModule() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath(ClosingPaper::ModuleFileName());
    if (what == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a module\n");
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(ClosingPaper::ModuleFileName()));
    } else if (what == QLatin1String("library")) {
        QVERIFY(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"), path));
    }
    QString error;
    QVERIFY(!ClosingPaper::LoadFrom({dir.path()}, &error));
    QVERIFY2(error.contains(ClosingPaper::ModuleFileName()), qPrintable(error));
}

void TestClosingPaper::ButtonsTellWhenMissing() {
    // This test's own folder has no module, and none is linked in.
    TestHall hall;
    hall.Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(23, 0)));
    QVERIFY(hall.Settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw,
                                       EncodePassword(QStringLiteral("8888"))));
    Books books(hall.Dir.Folder().JournalPath());
    QVERIFY(books.Open(JournalMark(), {}, hall.Clock.Now()).Ok);
    hall.Shared.Journal = &books;
    QWidget window;
    ClosingButtons buttons(hall.Shared, &window);
    hall.Login.LogInAdministrator();
    const qint64 before = books.LastSeq();
    const int told = int(hall.Prompts.Messages().size());
    buttons.ShiftViewClicked();
    buttons.DayCloseClicked();
    buttons.ReportClicked();
    const QStringList messages = hall.Prompts.Messages().mid(told);
    QCOMPARE(messages.size(), 3);
    for (const QString& m : messages)
        QVERIFY2(m.contains(ClosingPaper::ModuleFileName()), qPrintable(m));
    QVERIFY(!buttons.OpenWindow());
    QVERIFY(!buttons.DaySlipWindow());
    QCOMPARE(books.LastSeq(), before);  // no shift or day closed without its slip
}

QTEST_MAIN(TestClosingPaper)
#include "tst_closingpaper.moc"
