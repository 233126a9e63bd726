// The books' settings from the administrator's dialog: saved to their own file only when
// both values read, owner-only.

#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "BooksSettingsDialog.h"
#include "TestHall.h"

class TestBooksSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void SavesOnlyWhatReads_data();
    void SavesOnlyWhatReads();
};

void TestBooksSettingsDialog::SavesOnlyWhatReads_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("saved");
    QTest::newRow("both") << "4:30"
                          << "20" << true;
    QTest::newRow("padded") << "04:30"
                            << "0.50" << true;
    QTest::newRow("bad time") << "25:00"
                              << "20" << false;
    QTest::newRow("no time") << ""
                             << "20" << false;
    QTest::newRow("negative limit") << "06:00"
                                    << "-1" << false;
    QTest::newRow("limit below the fen") << "06:00"
                                         << "0.001" << false;
    QTest::newRow("limit in words") << "06:00"
                                    << "二十" << false;
}

void TestBooksSettingsDialog::SavesOnlyWhatReads() {
    QFETCH(QString, start);
    QFETCH(QString, limit);
    QFETCH(bool, saved);
    TestHall hall;
    Books books(hall.Dir.Folder().JournalPath());
    hall.Shared.Journal = &books;
    const QString path = BooksSettings::PathIn(hall.Dir.Folder().BooksFolder());
    BooksSettingsDialog dialog(hall.Shared);
    QCOMPARE(dialog.findChild<QLineEdit*>("Text1")->text(), QStringLiteral("06:00"));
    TestHall::Type(&dialog, "Text1", start);
    TestHall::Type(&dialog, "Text2", limit);
    QCOMPARE(dialog.Save(), saved);
    QCOMPARE(QFile::exists(path), saved);
    if (!saved) return;
    BooksSettings read;
    QVERIFY(read.Load(path));
    QCOMPARE(read.DayStartMinutes(), 270);
    QCOMPARE(read.DifferenceLimit(), *Money::FromText(limit));
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

QTEST_MAIN(TestBooksSettingsDialog)
#include "tst_bookssettingsdialog.moc"
