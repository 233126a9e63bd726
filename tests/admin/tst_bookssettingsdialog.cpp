// The books' settings from the administrator's dialog: saved to their own file only when
// both values read, owner-only; a new business-day start reaches the books at once and
// moves no line written before it.

#include <QtTest>

#include "Books.h"
#include "BooksSettings.h"
#include "BooksSettingsDialog.h"
#include "PaymentEvents.h"
#include "ShiftClose.h"
#include "TestHall.h"

class TestBooksSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void SavesOnlyWhatReads_data();
    void SavesOnlyWhatReads();
    void NewStartCountsFromTheNextLine();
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

void TestBooksSettingsDialog::NewStartCountsFromTheNextLine() {
    // A day closed under 06:00, the start moved to 04:30, the next day closed: each line
    // counts in the day stored when it was written, each close selects by it.
    TestHall hall;
    Books books(hall.Dir.Folder().JournalPath());
    QVERIFY(books.Open(JournalMark(), {}, QDateTime(QDate(2026, 12, 24), QTime(18, 0))).Ok);
    hall.Shared.Journal = &books;
    auto pay = [&](const QString& when, const QString& due) {
        const QDateTime at = QDateTime::fromString(when, "MM-dd hh:mm").addYears(126);
        PaymentInput in;
        in.DueText = due;
        QVERIFY(books.Record(CheckoutEvent({"张三", 1, at.addSecs(-600), 10, "60", due},
                                           std::get<Payment>(Settle(in))),
                             at));
    };
    // The takings of the day closed, or why it was not.
    auto closeDay = [&](const QDate& day, const QString& when, int start) -> QString {
        BooksTally tally;
        if (!ReadDay(books.Path(), day, start, &tally)) return QStringLiteral("not read");
        if (!books.Record(
                DayCloseEvent("管理员", day, tally.FirstSeq(), tally.LastSeq(), tally.LastChain()),
                QDateTime::fromString(when, "MM-dd hh:mm").addYears(126)))
            return QStringLiteral("not recorded");
        return Money::FromFen(tally.TakingsFen()).Text();
    };
    pay("12-24 20:00", "10");
    pay("12-25 05:00", "20");  // the 24th's night under 06:00
    QCOMPARE(closeDay(QDate(2026, 12, 24), "12-25 05:30", 360), QStringLiteral("30"));

    BooksSettingsDialog dialog(hall.Shared);
    TestHall::Type(&dialog, "Text1", "04:30");
    TestHall::Type(&dialog, "Text2", "20");
    QVERIFY(dialog.Save());
    pay("12-25 05:45", "40");  // the 25th now, not the closed 24th
    pay("12-26 04:00", "80");  // the 25th's night under 04:30
    pay("12-26 05:00", "160");

    QStringList stored;
    books.CheckWhole([&](const JournalLine& l) {
        if (l.Kind == JournalKinds::kCheckout || l.Kind == ClosingKinds::kDayClose)
            stored << l.BusinessDay.mid(5);
    });
    QCOMPARE(stored, (QStringList{"12-24", "12-24", "12-24", "12-25", "12-25", "12-26"}));
    // Read under the new start, the 24th keeps its 05:00 line.
    BooksTally day;
    QVERIFY(ReadDay(books.Path(), QDate(2026, 12, 24), 270, &day));
    QCOMPARE(day.TakingsFen(), 3000);
    QCOMPARE(closeDay(QDate(2026, 12, 25), "12-26 04:45", 270), QStringLiteral("120"));
    ShiftState state(270);
    QVERIFY(state.Read(books.Path()));
    QCOMPARE(state.UnclosedDays(QDate(2026, 12, 27)), (QList<QDate>{QDate(2026, 12, 26)}));
}

QTEST_MAIN(TestBooksSettingsDialog)
#include "tst_bookssettingsdialog.moc"
