// The journal as a file: lines that read back as written, every kind of tampering named by
// the first line it touches, kept lines written once whatever moment the last run ended
// at, faults of the disk and of what stands in the journal's place, totals a standard
// tool agrees with, and work that does not grow with the journal at start-up.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Books.h"
#include "FileSizeLimit.h"
#include "JournalBackReader.h"
#include "JournalCheck.h"
#include "JournalFile.h"
#include "JournalLine.h"
#include "PaymentEvents.h"
#include "SmallDisk.h"

namespace {

// A fixed local time, so that no result hangs on the clock. Tests that need time to pass count on
// from it through their own variable.
const QDateTime kStart(QDate(2024, 3, 7), QTime(14, 5, 12));

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so a comparison
// with it says nothing about whether the file exists.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only: when writing fails the test is marked as
// failed, but its caller still runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Builds the amount twice, as text and in fen, and the two must agree: 1007 gives "10.07" and 1000
// gives "10". The two-digit padding matters for the first, which would otherwise read "10.7".
// Meant for amounts of zero or more.
JournalEvent Checkout(int table, qint64 fen) {
    JournalEvent e;
    e.Kind = JournalKinds::kCheckout;
    e.Operator = QStringLiteral("张三");
    e.Table = table;
    e.Amount =
        QString::number(fen / 100) +
        (fen % 100 ? QStringLiteral(".%1").arg(fen % 100, 2, 10, QLatin1Char('0')) : QString());
    e.AmountFen = fen;
    e.Details = {{QStringLiteral("方式1"), QStringLiteral("现金")}};
    return e;
}

// An event without an amount or details, done by nobody; table 0 stands for no table.
JournalEvent Plain(const QString& kind, int table = 0) {
    JournalEvent e;
    e.Kind = kind;
    e.Operator = JournalKinds::kNobody;
    e.Table = table;
    return e;
}

// Lines 1..n: openings and checkouts in turn.
void WriteEvening(Books& books, int n, QDateTime* when) {
    for (int i = 0; i < n; ++i) {
        *when = when->addSecs(37);
        const JournalEvent e = i % 2 ? Checkout(i % 10 + 1, 1000 + i * 7)
                                     : Plain(JournalKinds::kTableOpened, i % 10 + 1);
        QVERIFY(books.Record(e, *when));
        // Record also succeeds when a line is merely kept elsewhere for later, so this asks
        // separately whether it reached the file.
        QVERIFY(books.LastInJournal());
    }
}

// The journal's lines (header first), each with its LF.
QList<QByteArray> Lines(const QString& path) {
    // The LF after the last line leaves an empty piece at the end of the split, which is dropped.
    // With the header at index 0, the index of a line equals its number as long as the journal is
    // untouched.
    QList<QByteArray> lines = ReadAll(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines) l += '\n';
    return lines;
}

}  // namespace

// The class has no fields: a test that needs a journal makes its own in a temporary folder, so
// tests can run singly or in another order. What belongs to the whole process, the time zone, the
// umask and the file size limit, must be put back by the test that changes it.
class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void lineReadsBackAsWritten_data();
    void lineReadsBackAsWritten();
    void localTimeAcrossOffsetChanges_data();
    void localTimeAcrossOffsetChanges();
    void foreignFormsAreRefused_data();
    void foreignFormsAreRefused();
    void businessDayIsStored_data();
    void businessDayIsStored();
    void tamperingIsNamed_data();
    void tamperingIsNamed();
    void faultIsRecordedOnceAndTold();
    void keptLineIsWrittenOnce_data();
    void keptLineIsWrittenOnce();
    void numberingNeverGoesBack();
    void startNamesARunCutOff_data();
    void startNamesARunCutOff();
    void tooLongALineIsRefused_data();
    void tooLongALineIsRefused();
    void foreignFileInPlace_data();
    void foreignFileInPlace();
    void fileSizeLimitLosesNothing();
    void fullDiskLosesNothing();
    void newJournalIsOwnerOnly();
    void sqliteAgreesWithTotals();
    void startUpReadDoesNotGrow();
    void windowsReadWhatTheyShow();
    void backReaderGivesWholeLinesNewestFirst();
};

// The texts hold the characters the line form itself lives on: the tab between fields, the LF at
// the end, semicolon and equals sign in the details, and the backslash of the escapes.
void TestJournal::lineReadsBackAsWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("张三");
    QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\nc\r\nd");
    QTest::newRow("backslashes") << QStringLiteral("\\t is not a tab\\");
    QTest::newRow("semicolon and equals") << QStringLiteral("a;b=c;;");
    QTest::newRow("emoji") << QStringLiteral("🎱 九号球 👍");
    // With no text the operator becomes kNobody, while the detail 原因 keeps an empty value that
    // must survive the trip as well.
    QTest::newRow("empty") << QString();
}

void TestJournal::lineReadsBackAsWritten() {
    QFETCH(QString, text);
    JournalLine l;
    // The number is above what 32 bits hold, and the amount below is negative, so that neither
    // width nor sign gets lost on the way.
    l.Seq = 123456789012LL;
    l.When = kStart;
    l.Kind = JournalKinds::kCashOut;
    l.Operator = text.isEmpty() ? JournalKinds::kNobody : text;
    l.Table = 10;
    l.Amount = QStringLiteral("-12.5");
    l.AmountFen = -1250;
    l.TakingsFen = 99;
    l.Details = {{QStringLiteral("原因"), text}, {QStringLiteral("甲"), QStringLiteral("1")}};
    // Seal takes the chain value of the line before; here that is 64 times the letter a, and the
    // same value must be given to ChainOf at the end.
    const QByteArray bytes = l.Seal(QByteArray(64, 'a'));
    // One LF and exactly kFields pieces between tabs: the breaks and tabs of the text have to be
    // escaped, or one event would fall into several lines or fields.
    QCOMPARE(bytes.count('\n'), 1);
    QCOMPARE(bytes.split('\t').size(), JournalLine::kFields);
    JournalLine back;
    QByteArray body;
    QString why;
    // Parse wants the line without its LF, hence chopped(1). It also hands out the body, the part
    // the chain value is worked out over.
    QVERIFY2(JournalLine::Parse(bytes.chopped(1), &back, &body, &why), qPrintable(why));
    QCOMPARE(back.Operator, l.Operator);
    QCOMPARE(back.Details, l.Details);
    // Writing the parsed line again must give the same bytes, otherwise its chain value would no
    // longer fit it.
    QCOMPARE(back.Bytes(), bytes);
    QCOMPARE(JournalLine::ChainOf(QByteArray(64, 'a'), body), back.Chain);
}

void TestJournal::localTimeAcrossOffsetChanges_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    // Rows of one day follow each other: the reader keeps an offset per day.
    QTest::newRow("plain day") << QByteArray("Europe/Berlin") << QDate(2031, 3, 29) << QTime(12, 0);
    // At 02:00 on this day the clocks jump to 03:00: 01:30 is one hour ahead of UTC and 03:30 in
    // the next row two hours. One offset for the whole day would be wrong for one of them.
    QTest::newRow("summer time begins, before")
        << QByteArray("Europe/Berlin") << QDate(2031, 3, 30) << QTime(1, 30);
    QTest::newRow("summer time begins, after")
        << QByteArray("Europe/Berlin") << QDate(2031, 3, 30) << QTime(3, 30);
    // 01:30 lies before the hour from 02:00 to 03:00 that runs twice on this day, so the local
    // time has a single meaning: two hours ahead of UTC here, one hour in the next row.
    QTest::newRow("summer time ends, before")
        << QByteArray("Europe/Berlin") << QDate(2031, 10, 26) << QTime(1, 30);
    QTest::newRow("summer time ends, after")
        << QByteArray("Europe/Berlin") << QDate(2031, 10, 26) << QTime(23, 30);
    // Lord Howe Island shifts by 30 minutes only, from 11 hours ahead of UTC to 10 and a half,
    // which code counting in whole hours would miss.
    QTest::newRow("half an hour, before")
        << QByteArray("Australia/Lord_Howe") << QDate(2031, 4, 6) << QTime(1, 0);
    QTest::newRow("half an hour, after")
        << QByteArray("Australia/Lord_Howe") << QDate(2031, 4, 6) << QTime(22, 0);
}

void TestJournal::localTimeAcrossOffsetChanges() {
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    // qgetenv gives empty bytes both for an unset variable and for an empty one, so whether it was
    // set is remembered on its own. Otherwise an unset TZ would come back as an empty one.
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    // tzset makes the C library take up the changed variable; the same pair of steps is needed
    // again when the old zone is put back.
    qputenv("TZ", zone);
    ::tzset();
    JournalLine l;
    l.Seq = 1;
    l.When = QDateTime(date, time);
    l.Kind = JournalKinds::kLogin;
    l.Operator = QStringLiteral("张三");
    JournalLine back;
    const bool parsed =
        JournalLine::Parse(l.Seal(QByteArray(64, 'a')).chopped(1), &back, nullptr, nullptr);
    // Asked before the zone goes back: a local time answers in the zone of the moment.
    const int offset = QDateTime(date, time).offsetFromUtc();
    const int readOffset = back.When.offsetFromUtc();
    const QDate readDate = back.When.date();
    const QTime readTime = back.When.time();
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();
    // Checked only now, with the old zone back in place: a failing check returns at once and would
    // leave the foreign zone to the tests that follow.
    QVERIFY(parsed);
    QCOMPARE(readDate, date);
    QCOMPARE(readTime, time);
    QCOMPARE(readOffset, offset);
}

// Each row replaces the first place where `from` stands in a good line. Several of the results
// mean the same value in another spelling; they are refused too, since a line must have one
// written form only for its bytes and chain value to agree.
void TestJournal::foreignFormsAreRefused_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // The number is the first field of the line, so the first 7 before a tab is Seq and not the
    // end of the date.
    QTest::newRow("leading zero in the number") << QByteArray("7\t") << QByteArray("07\t");
    // Two tabs in a row enclose an empty field; with one of them gone the line has one field less
    // than kFields.
    QTest::newRow("a field too few") << QByteArray("\t\t") << QByteArray("\t");
    QTest::newRow("unknown escape") << QByteArray("现金") << QByteArray("现\\x金");
    QTest::newRow("upper-case chain") << QByteArray("\tab") << QByteArray("\tAB");
    QTest::newRow("bad date") << QByteArray("2024-03-07") << QByteArray("2024-02-30");
    QTest::newRow("plus sign in the number") << QByteArray("7\t") << QByteArray("+7\t");
    QTest::newRow("minus zero in fen") << QByteArray("\t0\t0\t0\t") << QByteArray("\t-0\t0\t0\t");
    // This is 2 to the power of 63, one more than the largest signed 64-bit number: it must be
    // refused, not wrapped round or cut to the maximum.
    QTest::newRow("fen beyond 64 bits")
        << QByteArray("\t0\t0\t0\t") << QByteArray("\t9223372036854775808\t0\t0\t");
    // A UTF-8 decoder may drop a byte-order mark at the start of a text. The name would then look
    // right while its bytes differ from those written.
    QTest::newRow("byte-order mark before a name")
        << QByteArray("张三") << QByteArray("\xEF\xBB\xBF张三");
    QTest::newRow("byte-order mark before a detail")
        << QByteArray("现金") << QByteArray("\xEF\xBB\xBF现金");
    QTest::newRow("raw carriage return") << QByteArray("张三") << QByteArray("张\r三");
    // C0 AF spells the slash, 2F, in two bytes where one is enough; UTF-8 admits the shortest form
    // only.
    QTest::newRow("overlong UTF-8") << QByteArray("现金") << QByteArray("\xC0\xAF");
    // The semicolon separates details, so a trailing one opens a further detail with nothing in
    // it.
    QTest::newRow("empty detail") << QByteArray("现金") << QByteArray("现金;");
    QTest::newRow("detail without a name") << QByteArray("方式1=") << QByteArray("=");
    // Only the details need the semicolon escaped. In the operator's name the escape would be a
    // second spelling of a plain semicolon.
    QTest::newRow("escaped semicolon outside the details")
        << QByteArray("张三") << QByteArray("张\\;三");
    // The backslash is followed by the end of the field and so has nothing to escape.
    QTest::newRow("lone backslash at the end of a detail")
        << QByteArray("现金") << QByteArray("现金\\");
}

void TestJournal::foreignFormsAreRefused() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    JournalLine l;
    l.Seq = 7;
    l.When = kStart;
    l.Kind = JournalKinds::kCheckout;
    l.Operator = QStringLiteral("张三");
    l.Details = {{QStringLiteral("方式1"), QStringLiteral("现金")}};
    // Without the LF, as Parse wants it. The chain value is then the last 64 characters, and the
    // row for upper case has its first two replaced by "ab" so that there is something to turn
    // into capitals.
    QByteArray bytes = l.Seal(QByteArray(64, '0')).chopped(1);
    // The chain value starts with whatever the hash gave: make the row's text appear.
    if (from == "\tab") bytes = bytes.left(bytes.size() - 64) + "ab" + bytes.right(62);
    // Guards the row itself: if the text were not in the line, nothing would be replaced as
    // intended and the refusal would prove nothing.
    QVERIFY(bytes.contains(from));
    bytes.replace(bytes.indexOf(from), from.size(), to);
    JournalLine back;
    // Parse is given no chain value of the line before, so the refusal rests on the form of the
    // line and not on a hash that no longer fits.
    QVERIFY(!JournalLine::Parse(bytes, &back, nullptr, nullptr));
}

void TestJournal::businessDayIsStored_data() {
    QTest::addColumn<QDateTime>("when");
    // Minutes after midnight at which the business day begins: 360 is 06:00, 0 is midnight.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("day");
    QTest::newRow("evening") << QDateTime(QDate(2024, 3, 7), QTime(21, 5, 3)) << 360
                             << "2024-03-07";
    QTest::newRow("small hours count to the day before")
        << QDateTime(QDate(2024, 3, 8), QTime(1, 30, 0)) << 360 << "2024-03-07";
    QTest::newRow("the start itself is the new day")
        << QDateTime(QDate(2024, 3, 8), QTime(6, 0, 0)) << 360 << "2024-03-08";
    // One second before the start, so still the day before, which here lies in another month and
    // year.
    QTest::newRow("new year's small hours")
        << QDateTime(QDate(2025, 1, 1), QTime(5, 59, 59)) << 360 << "2024-12-31";
    QTest::newRow("a day from midnight")
        << QDateTime(QDate(2024, 3, 8), QTime(0, 0, 1)) << 0 << "2024-03-08";
}

void TestJournal::businessDayIsStored() {
    QFETCH(QDateTime, when);
    QFETCH(int, start);
    QFETCH(QString, day);
    QTemporaryDir dir;
    Books books(dir.path() + QStringLiteral("/流水.txt"));
    // Set before anything is recorded, because the day is stored in the line when it is written
    // and not worked out on reading.
    books.SetBusinessDayStart(start);
    books.Open({}, {}, when);
    QVERIFY(books.Record(Plain(JournalKinds::kLogin), when));
    QString stored;
    // The visitor runs for each line read and keeps the last day seen; the journal holds just the
    // one login.
    JournalCheck::Whole(books.Path(), {}, [&](const JournalLine& l) { stored = l.BusinessDay; });
    QCOMPARE(stored, day);
}

void TestJournal::tamperingIsNamed_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<qint64>("firstSeq");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("atStart");  // seen by the start-up check of the tail alone
    QTest::newRow("a digit edited")
        << "edit" << qint64(5) << QStringLiteral("第5条被改动") << false;
    QTest::newRow("a line deleted")
        << "delete" << qint64(5) << QStringLiteral("第5条被删除") << false;
    QTest::newRow("two lines swapped")
        << "swap" << qint64(5) << QStringLiteral("第5条与第6条的顺序被调换") << false;
    QTest::newRow("a line inserted")
        << "insert" << qint64(5) << QStringLiteral("第5条之前插入了一行") << false;
    QTest::newRow("the tail cut") << "cut" << qint64(11) << QStringLiteral("第11条起的记录缺失")
                                  << true;
    QTest::newRow("the last line cut inside")
        << "cut-inside" << qint64(12) << QStringLiteral("第12条") << true;
    QTest::newRow("a forged line appended")
        << "forge" << qint64(13) << QStringLiteral("第13条被改动") << true;
    // The copy was taken after 6 lines. It is whole in itself, and only the mark at 12 shows that
    // 7 and later are gone.
    QTest::newRow("an older copy")
        << "older" << qint64(7) << QStringLiteral("第7条起的记录缺失") << true;
    QTest::newRow("the journal deleted")
        << "remove" << qint64(1) << QStringLiteral("第1条起的记录缺失") << true;
}

void TestJournal::tamperingIsNamed() {
    QFETCH(QString, fault);
    QFETCH(qint64, firstSeq);
    QFETCH(QString, words);
    QFETCH(bool, atStart);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/账本/流水.txt");
    QDateTime when = kStart;
    JournalMark mark;
    QByteArray older;
    {
        // The block ends the first run: its Books object is gone before the file is changed behind
        // its back.
        Books books(path);
        QVERIFY(books.Open({}, {}, when).Ok);
        WriteEvening(books, 6, &when);
        older = ReadAll(path);
        WriteEvening(books, 6, &when);
        mark = books.Mark();  // as the state file keeps it
        QCOMPARE(mark.Seq, qint64(12));
    }
    // The untouched journal must pass first; only then do the faults found below come from the
    // change made to it.
    QVERIFY(JournalCheck::Whole(path, mark).Faults.isEmpty());
    QList<QByteArray> lines = Lines(path);  // lines[k] is line k, lines[0] the header
    if (fault == "edit") {
        // Line 5 is an opening: one digit of its table number.
        QByteArray& l = lines[5];
        // Finds the first byte after the kind and the operator, that is the table number: table 5
        // becomes 6. A 9 would become 8, so that the edit always leaves a digit and the line keeps
        // its form and length.
        const qsizetype at = l.indexOf("\t开桌\t") + QByteArray("\t开桌\t无\t").size();
        l[at] = l[at] == '9' ? '8' : char(l[at] + 1);
    } else if (fault == "delete") {
        lines.removeAt(5);
    } else if (fault == "swap") {
        // Both lines stay unchanged in themselves; only their order breaks the numbers and the
        // chain.
        lines.swapItemsAt(5, 6);
    } else if (fault == "insert") {
        lines.insert(5, lines[4]);  // a copy of a real line, number and all
    } else if (fault == "cut") {
        lines = lines.mid(0, 11);
    } else if (fault == "cut-inside") {
        lines[12].chop(20);
    } else if (fault == "forge") {
        JournalLine forged;
        QVERIFY(JournalLine::Parse(lines[12].chopped(1), &forged, nullptr, nullptr));
        forged.Seq = 13;
        forged.Chain = QByteArray(64, 'f');
        lines.append(forged.Bytes());  // the state file's mark stays at line 12
    }
    QByteArray bytes;
    for (const QByteArray& l : lines) bytes += l;
    if (fault == "older") bytes = older;
    if (fault == "remove") {
        QVERIFY(QFile::remove(path));
    } else {
        WriteAll(path, bytes);
    }

    // The whole check names the first line touched.
    const JournalCheckResult whole = JournalCheck::Whole(path, mark);
    QVERIFY(!whole.Faults.isEmpty());
    QCOMPARE(whole.Faults.first().Seq, firstSeq);
    QVERIFY2(whole.Faults.first().What.contains(words), qPrintable(whole.Faults.first().What));

    // The next start: the check of the tail alone sees what lies after the last line the
    // state file knows of; the rest is left to the whole check in the background.
    Books books(path);
    // Opened with the mark of the earlier run, as a real start would be. Without that mark a cut,
    // older or deleted journal could not be told from a shorter or new one.
    const Books::Started started = books.Open(mark, {}, when);
    if (atStart) {
        QVERIFY2(!started.Faults.isEmpty(), "the start-up check saw nothing");
        QCOMPARE(started.Faults.first().Seq, firstSeq);
        QVERIFY2(started.Faults.first().What.contains(words),
                 qPrintable(started.Faults.first().What));
    } else {
        QVERIFY(started.Faults.isEmpty());
    }
    // The numbering goes on after the highest number known, never back.
    QVERIFY(books.LastSeq() >= 12);
    // Once recorded, a fault is not found anew.
    QList<QPair<qint64, QString>> untold;
    // The check is static and works from path, mark and size instead of the object, and
    // TakeWholeCheck then hands its result back to the books. The order counts: the faults must be
    // recorded before the second check can find them known.
    const JournalCheckResult after = Books::CheckWhole(path, books.Mark(), books.Size(), &untold);
    books.TakeWholeCheck(after, untold, when);
    QVERIFY(Books::CheckWhole(path, books.Mark(), books.Size(), &untold).Faults.isEmpty());
    // Recorded is not the same as told: the fault no longer counts as new, yet it stays on the
    // list until TakeUntold is called.
    QVERIFY(!untold.isEmpty());
    QVERIFY2(untold.first().second.contains(words), qPrintable(untold.first().second));
}

void TestJournal::faultIsRecordedOnceAndTold() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    JournalMark mark;
    {
        Books books(path);
        books.Open({}, {}, when);
        WriteEvening(books, 8, &when);
        mark = books.Mark();
    }
    QList<QByteArray> lines = Lines(path);
    lines.removeAt(3);
    QByteArray bytes;
    for (const QByteArray& l : lines) bytes += l;
    WriteAll(path, bytes);

    // Two starts in a row on the same damaged file. The first finds the gap and records it; the
    // second meets the record.
    for (int start = 0; start < 2; ++start) {
        Books books(path);
        books.Open(mark, {}, when);
        QList<QPair<qint64, QString>> untold;
        const JournalCheckResult whole =
            Books::CheckWhole(path, books.Mark(), books.Size(), &untold);
        books.TakeWholeCheck(whole, untold, when);
        if (start == 0) {
            // Found, recorded, and held for the administrator.
            QCOMPARE(whole.Faults.size(), 1);
            QCOMPARE(whole.Faults.first().Seq, qint64(3));
            QVERIFY(books.HasUntold());
        } else {
            // The next start finds it recorded: no second 账本问题 line, still untold, and
            // still a fault of the journal.
            QCOMPARE(whole.Faults.size(), 0);
            QCOMPARE(whole.Known.size(), 1);
            QCOMPARE(whole.Known.first().Seq, qint64(3));
            QVERIFY(books.HasUntold());
            // Takes who was told and when; after this the fault must not come up as untold again.
            const QStringList told = books.TakeUntold(QStringLiteral("管理员"), when);
            QCOMPARE(told.size(), 1);
            QVERIFY(told.first().contains(QStringLiteral("第3条被删除")));
        }
        // The mark has to move along with the 账本问题 line just written, or the next start would be
        // given one that is out of date.
        mark = books.Mark();
    }
    int problems = 0;
    // `contains` counts as 0 or 1 for each line, so the sum is the number of 账本问题 lines after both
    // starts.
    for (const QByteArray& l : Lines(path)) problems += l.contains("\t账本问题\t");
    QCOMPARE(problems, 1);
    QList<QPair<qint64, QString>> untold;
    // Asked with path and mark alone, without a Books object: that the administrator was told has
    // to outlast the run that told him.
    Books::CheckWhole(path, mark, -1, &untold);
    QVERIFY(untold.isEmpty());  // told: not again
}

void TestJournal::keptLineIsWrittenOnce_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("killed before the append") << "before";
    QTest::newRow("killed after the append") << "after";
    QTest::newRow("killed inside the append") << "inside";
}

void TestJournal::keptLineIsWrittenOnce() {
    // A line is numbered and sealed first and appended later, and the program can end at any point
    // between. Whatever the case, the next Open gets the same mark and the same two kept lines and
    // has to find out from the file what is still to be written.
    QFETCH(QString, end);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    QList<KeptJournalLine> kept;
    JournalMark mark;
    {
        Books books(path);
        books.Open({}, {}, when);
        WriteEvening(books, 4, &when);
        mark = books.Mark();
        // Prepare gives out numbers 5 and 6 without writing; the mark taken just before still says
        // 4.
        kept << books.Prepare(Checkout(3, 3000), when) << books.Prepare(Checkout(4, 4100), when);
        // Both lines now stand in the file while mark and kept list do not know it, so writing
        // them again would double them.
        if (end == "after") QVERIFY(books.Flush());
        if (end == "inside") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(kept[0].Bytes.left(30));
        }
    }
    Books books(path);
    const Books::Started started = books.Open(mark, kept, when);
    QVERIFY(started.Ok);
    QVERIFY(started.Faults.isEmpty());
    QVERIFY(books.Unwritten().isEmpty());
    QCOMPARE(books.LastSeq(), qint64(6));
    const JournalCheckResult whole = JournalCheck::Whole(path, books.Mark());
    QVERIFY(whole.Faults.isEmpty());
    QCOMPARE(whole.LastSeq, qint64(6));
    // Counted by their exact bytes: each line stands there once, with the number and chain value
    // it was given at Prepare.
    QCOMPARE(ReadAll(path).count(kept[0].Bytes), 1);
    QCOMPARE(ReadAll(path).count(kept[1].Bytes), 1);
}

void TestJournal::numberingNeverGoesBack() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    JournalMark mark;
    {
        Books books(path);
        books.Open({}, {}, when);
        WriteEvening(books, 5, &when);
        mark = books.Mark();
    }
    // With the file gone only the mark still knows that numbers 1 to 5 were used.
    QVERIFY(QFile::remove(path));
    Books books(path);
    books.Open(mark, {}, when);
    // 6 is the 账本问题 line naming the loss of 1..5; the next event is 7.
    QVERIFY(books.Record(Plain(JournalKinds::kLogin), when));
    QCOMPARE(books.LastSeq(), qint64(7));
    const JournalCheckResult whole = JournalCheck::Whole(path, books.Mark());
    QCOMPARE(whole.Faults.size(), 0);  // the loss is recorded
}

void TestJournal::startNamesARunCutOff_data() {
    // How the last run's lines end: what its start up to now has read of them must tell
    // whether its last line is a 关机, and which line was its last when it is not.
    QTest::addColumn<QString>("lastRun");
    // The number of the last line of a run that ended without 关机, or 0 when there is no such run
    // to name.
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty journal") << "empty" << qint64(0);
    QTest::newRow("ended with 关机") << "closed" << qint64(0);
    QTest::newRow("ended by a signal: 关机 too") << "closed by signal" << qint64(0);
    QTest::newRow("killed after a checkout") << "killed" << qint64(4);
    QTest::newRow("killed, its last line still kept") << "kept" << qint64(5);
    QTest::newRow("closed, the next run's lines kept, the disk full")
        << "closed, kept full" << qint64(6);
    QTest::newRow("cut inside its 关机 line") << "cut" << qint64(4);
    QTest::newRow("killed, over 1 MB, no mark") << "large" << qint64(10000);
    QTest::newRow("ended with 关机, over 1 MB, no mark") << "large closed" << qint64(0);
    // The file ends before the line the mark knows of, so what the last run wrote at its end
    // cannot be told, and nothing is claimed.
    QTest::newRow("cut before the mark: unknown") << "short" << qint64(0);
}

void TestJournal::startNamesARunCutOff() {
    QFETCH(QString, lastRun);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    JournalMark mark;
    QList<KeptJournalLine> kept;
    {
        Books books(path);
        books.Open({}, {}, when);
        if (lastRun.startsWith("large")) {
            // Prepared in lots of 500 and flushed together, which spares an append for each of the
            // 10,000 lines. The last lot ends with the last line, so nothing is left over.
            for (int i = 0; i < 10000; ++i) {
                books.Prepare(i % 2 ? Checkout(1, 1000) : Plain(JournalKinds::kTableOpened, 1),
                              when);
                if (i % 500 == 499) QVERIFY(books.Flush());
            }
            // Makes sure the journal really is beyond 1 MB, as the rows for a large one claim.
            QVERIFY(QFileInfo(path).size() > 1024 * 1024);
        } else if (lastRun != "empty") {
            WriteEvening(books, 4, &when);
        }
        mark = books.Mark();
        // Matches four rows, the one with the kept line and the large one among them. The details
        // differ between a closed window and a signal, but either way the run counts as closed.
        if (lastRun.contains("closed")) {
            JournalEvent end = Plain(JournalKinds::kProgramEnd);
            end.Details = {{QStringLiteral("方式"), lastRun.endsWith("signal")
                                                        ? QStringLiteral("系统结束")
                                                        : QStringLiteral("关闭窗口")}};
            QVERIFY(books.Record(end, when));
            if (!lastRun.startsWith("large")) mark = books.Mark();
        }
        // Prepared after the mark was taken, so the line is known only from the kept list.
        if (lastRun.contains("kept")) kept << books.Prepare(Checkout(2, 2000), when);
        if (lastRun == "cut") {
            // Deliberately not added to `kept`: all that remains of this line is the piece in the
            // file.
            const KeptJournalLine end = books.Prepare(Plain(JournalKinds::kProgramEnd), when);
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(end.Bytes.left(40));
        }
        if (lastRun.startsWith("large")) mark = {};
    }
    // Ten bytes less cut into the last line, so the mark now points beyond the end of the file.
    if (lastRun == "short") QVERIFY(QFile::resize(path, QFileInfo(path).size() - 10));
    FileSizeLimit full;
    // With the limit at the present size not one more byte can be appended, and the kept line has
    // to stay unwritten.
    if (lastRun.endsWith("full")) full.Set(QFileInfo(path).size());
    Books books(path);
    const Books::Started started = books.Open(mark, kept, when);
    // Lifted straight after Open, so that it touches that call alone.
    full.Clear();
    // Shows that the limit took hold in that one row and that in the others Open wrote whatever
    // was kept.
    QCOMPARE(books.Unwritten().size(), lastRun.endsWith("full") ? 1 : 0);
    QCOMPARE(started.EndedWithoutClose, expected);
}

void TestJournal::tooLongALineIsRefused_data() {
    QTest::addColumn<int>("reasonChars");
    QTest::addColumn<bool>("recorded");
    // Three bytes a character: 21,000 fit in a line, 22,000 do not.
    QTest::newRow("fits") << 21000 << true;
    // The reason alone is 66,000 bytes here against 63,000 in the row before; the longest line
    // allowed lies between.
    QTest::newRow("too long") << 22000 << false;
}

// A line longer than the readers take would be skipped by them unseen: a reason pasted
// into a cash-out is refused with a message, nothing is numbered, the journal reads whole.
void TestJournal::tooLongALineIsRefused() {
    QFETCH(int, reasonChars);
    QFETCH(bool, recorded);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    Books books(path);
    books.Open({}, {}, when);
    WriteEvening(books, 3, &when);
    JournalEvent cashOut = Plain(JournalKinds::kCashOut);
    cashOut.Amount = QStringLiteral("5");
    cashOut.AmountFen = 500;
    // A character that needs three bytes in UTF-8 and no escape, so the length of the line follows
    // from the count.
    cashOut.Details = {{QStringLiteral("原因"), QString(reasonChars, QChar(0x4E70))}};
    QString error;
    QCOMPARE(books.Record(cashOut, when, &error), recorded);
    QCOMPARE(error.isEmpty(), recorded);
    // A refused line must not use up a number: after 3 lines the login below becomes 4, and a gap
    // would be a fault to the check.
    QCOMPARE(books.LastSeq(), qint64(recorded ? 4 : 3));
    QVERIFY(books.Record(Plain(JournalKinds::kLogin), when));
    QCOMPARE(books.LastSeq(), qint64(recorded ? 5 : 4));
    int lines = 0;
    // The visitor counts what the reader hands out. A line too long for it would be missing here,
    // even though Record had reported success.
    const JournalCheckResult whole = books.CheckWhole([&lines](const JournalLine&) { ++lines; });
    QCOMPARE(whole.Faults.size(), 0);
    QCOMPARE(lines, recorded ? 5 : 4);
}

void TestJournal::foreignFileInPlace_data() {
    QTest::addColumn<QString>("thing");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to a file") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("folder") << "folder";
}

void TestJournal::foreignFileInPlace() {
    QFETCH(QString, thing);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    const QString other = dir.path() + QStringLiteral("/other.txt");
    // The content is compared at the end, to show that nothing was written through the link.
    WriteAll(other, "someone else's\n");
    const QByteArray native = QFile::encodeName(path);
    if (thing == "fifo") QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    if (thing == "link") QVERIFY(QFile::link(other, path));
    // Opening the path to create a file would follow the link and make its target; the last check
    // of the test sees that it does not exist.
    if (thing == "dangling") QVERIFY(QFile::link(dir.path() + QStringLiteral("/nothing"), path));
    if (thing == "folder") QVERIFY(QDir().mkdir(path));
    Books books(path);
    // Opening a named pipe with nobody at the other end would normally wait without end.
    const Books::Started started = books.Open({}, {}, kStart);  // returns: no wait on a pipe
    QVERIFY(!started.Ok);
    QVERIFY2(started.Error.contains(QStringLiteral("账本")), qPrintable(started.Error));
    QString error;
    QVERIFY(!books.Record(Checkout(1, 100), kStart, &error));  // no keeper: in no file
    QVERIFY(!error.isEmpty());
    QCOMPARE(books.Unwritten().size(), 1);  // kept in memory for the next attempt
    QCOMPARE(ReadAll(other), QByteArray("someone else's\n"));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/nothing")));
}

void TestJournal::fileSizeLimitLosesNothing() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    Books books(path);
    books.Open({}, {}, when);
    WriteEvening(books, 3, &when);
    const QByteArray before = ReadAll(path);
    int keeps = 0;
    // The keeper is called to store the lines not yet in the journal. Because it answers true,
    // Record may report success while the journal itself cannot be written; without a keeper the
    // same case is a failure.
    books.SetKeeper([&keeps] {
        ++keeps;
        return true;
    });
    {
        // Ten bytes of room: less than a line, so an append can start but not finish, and the part
        // written has to be taken off again.
        FileSizeLimit limit(before.size() + 10);
        QString error;
        QVERIFY(books.Record(Checkout(2, 2000), when, &error));  // kept in the state file
        QVERIFY(!books.LastInJournal());
        QVERIFY2(error.contains(QStringLiteral("文件大小超出系统限制")), qPrintable(error));
        QCOMPARE(ReadAll(path), before);  // its own part cut back
    }
    QVERIFY(keeps >= 1);
    // Called after the block, when the limit object is gone. The kept line goes in with its old
    // number, 4, as checked below.
    QVERIFY(books.Flush());
    QVERIFY(JournalCheck::Whole(path, books.Mark()).Faults.isEmpty());
    QCOMPARE(books.LastSeq(), qint64(4));
}

void TestJournal::fullDiskLosesNothing() {
    QTemporaryDir dir;
    // Declared after `dir` and therefore destroyed before it, since QTemporaryDir removes its
    // folder when it goes.
    SmallDisk disk;
    if (!disk.MountTmpfs(dir.path(), 64)) QSKIP("a small disk needs the right to mount a tmpfs");
    const QString path = dir.path() + QStringLiteral("/账本/流水.txt");
    QDateTime when = kStart;
    Books books(path);
    // Opened before the disk is filled, because the folder and the header need room of their own.
    QVERIFY(books.Open({}, {}, when).Ok);
    // Fill the disk.
    {
        QFile filler(dir.path() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush matters: QFile buffers, so write alone could report success for bytes the disk
        // never took.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // The journal's own last page has room: write until the disk takes no more.
    QByteArray before;
    QString error;
    int written = 0;
    // `before` is read anew in each round and so holds the file as it was just ahead of the append
    // that fails. `written` counts the lines that went in; the failed one has the number written +
    // 1. The bound of 1000 keeps the loop finite if the disk never fills.
    for (; written < 1000; ++written) {
        before = ReadAll(path);
        if (!books.Record(Checkout(5, 5000 + written), when, &error)) break;
    }
    QVERIFY(written < 1000);
    QVERIFY2(error.contains(QStringLiteral("磁盘空间已满")), qPrintable(error));
    QCOMPARE(ReadAll(path), before);  // nothing half written
    QCOMPARE(books.Unwritten().size(), 1);
    QFile::remove(dir.path() + QStringLiteral("/filler"));
    // With the filler gone there is room again, and the line held in memory is written without
    // being recorded anew.
    QVERIFY(books.Flush());
    const JournalCheckResult whole = JournalCheck::Whole(path, books.Mark());
    QVERIFY(whole.Faults.isEmpty());
    QCOMPARE(whole.LastSeq, qint64(written + 1));
}

void TestJournal::newJournalIsOwnerOnly() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/账本/流水.txt");
    // With an umask of 0 the system takes no rights away, so the modes checked below must come
    // from the program. It is put back before the first check, since a failing one would return
    // with it still at 0.
    const mode_t old = ::umask(0);
    Books books(path);
    const bool ok = books.Open({}, {}, kStart).Ok;
    ::umask(old);
    QVERIFY(ok);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(dir.path() + QStringLiteral("/账本")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QVERIFY(ReadAll(path).startsWith("QinvarJournal\t1\t"));
    // Two journals never share a start value.
    QTemporaryDir dir2;
    Books other(dir2.path() + QStringLiteral("/流水.txt"));
    other.Open({}, {}, kStart);
    // The first 16 bytes, name and version with their tabs, are the same in both headers; the 64
    // that follow have to differ.
    QVERIFY(ReadAll(path).left(80) != ReadAll(dir2.path() + QStringLiteral("/流水.txt")).left(80));
}

void TestJournal::sqliteAgreesWithTotals() {
    // The macro holds the path of the program found at build time and is empty when there was
    // none.
    if (QByteArray(QINVAR_SQLITE3).isEmpty()) QSKIP("sqlite3 is not installed");
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/流水.txt");
    QDateTime when = kStart;
    Books books(path);
    books.Open({}, {}, when);
    WriteEvening(books, 40, &when);
    JournalEvent v;
    v.Kind = JournalKinds::kVoid;
    v.Operator = QStringLiteral("管理员");
    v.Amount = QStringLiteral("10.07");
    v.AmountFen = 1007;
    v.Details = {{Books::VoidedSeqDetail(), QStringLiteral("2")},
                 {QStringLiteral("原因"), QStringLiteral("重复\t结账;\n测试\\")}};
    QVERIFY(books.Record(v, when));
    QProcess sqlite;
    // The header is skipped on import. The INTEGER columns make SUM and MAX work on numbers:
    // compared as text, 9 would be larger than 41.
    const QString script = QStringLiteral(
                               "CREATE TABLE j(序号 INTEGER, 日期, 时间, 营业日, 事件, 操作员, "
                               "桌号, 金额, 金额分 INTEGER, "
                               "累计收款分 INTEGER, 累计作废分 INTEGER, 详情, 校验);\n"
                               ".mode tabs\n.import --skip 1 '%1' j\n"
                               "SELECT SUM(金额分) FROM j WHERE 事件='结账';\n"
                               "SELECT SUM(金额分) FROM j WHERE 事件='作废';\n"
                               "SELECT COUNT(*), MAX(累计收款分), MAX(序号) FROM j;\n")
                               .arg(path);
    sqlite.start(QStringLiteral(QINVAR_SQLITE3), {QStringLiteral(":memory:")});
    QVERIFY(sqlite.waitForStarted());
    sqlite.write(script.toUtf8());
    // The end of its input is what makes sqlite3 finish; without it the wait below would run to
    // its limit.
    sqlite.closeWriteChannel();
    QVERIFY(sqlite.waitForFinished(30000));
    const QByteArray err = sqlite.readAllStandardError();
    QVERIFY2(err.isEmpty(), err.constData());
    const QList<QByteArray> out = sqlite.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(out.size(), 3);
    // The 20 checkouts are 1000 + 7i fen for odd i from 1 to 39: 20,000 + 7 × 400 = 22,800. The
    // void does not lower this sum, it is counted on its own.
    QCOMPARE(out[0].toLongLong(), books.TakingsFen());
    QCOMPARE(out[1].toLongLong(), books.VoidsFen());
    // Count and highest number are both 41, the 40 lines and the void, so there is neither a gap
    // nor a line split in two.
    QCOMPARE(out[2], QByteArray::number(books.LastSeq()) + '\t' +
                         QByteArray::number(books.TakingsFen()) + '\t' +
                         QByteArray::number(books.LastSeq()));
}

void TestJournal::startUpReadDoesNotGrow() {
    // The bytes the start-up check reads for a journal of 2,000 and of 20,000 lines.
    qint64 tail[2] = {};
    qint64 tailLines[2] = {};
    qint64 whole[2] = {};
    const int sizes[2] = {2000, 20000};
    for (int k = 0; k < 2; ++k) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/流水.txt");
        QDateTime when = kStart;
        Books books(path);
        books.Open({}, {}, when);
        for (int i = 0; i < sizes[k]; ++i) {
            books.Prepare(i % 2 ? Checkout(1, 1000) : Plain(JournalKinds::kTableOpened, 1), when);
            if (i % 500 == 499) QVERIFY(books.Flush());
        }
        QVERIFY(books.Flush());
        // Taken when everything is written, so the mark is at the last line and the check of the
        // tail has nothing after it to read.
        const JournalMark mark = books.Mark();
        const JournalCheckResult start = JournalCheck::Tail(path, mark);
        QVERIFY(start.Faults.isEmpty());
        tail[k] = start.BytesRead;
        tailLines[k] = start.Lines;
        const JournalCheckResult all = JournalCheck::Whole(path, mark);
        QVERIFY(all.Faults.isEmpty());
        whole[k] = all.BytesRead;
        QCOMPARE(all.LastSeq, qint64(sizes[k]));
    }
    qInfo() << "start-up check read" << tail[0] << "and" << tail[1] << "bytes; whole check"
            << whole[0] << "and" << whole[1];
    QCOMPARE(tailLines[0], tailLines[1]);
    // The one line is the marked line itself, looked at to see that it is still there.
    QCOMPARE(tailLines[0], qint64(1));
    // Longer numbers and totals may cost a few bytes, but ten times the lines must not even double
    // the reading.
    QVERIFY(tail[1] < 2 * tail[0]);
    // The whole check does read all lines. Ten times the journal gives about ten times the bytes,
    // which also shows that the counter measures something.
    QVERIFY(whole[1] > 9 * whole[0] && whole[1] < 11 * whole[0]);
}

void TestJournal::windowsReadWhatTheyShow() {
    // The void list, a checkout looked up and the accounts and voids by cashier, with a
    // journal of 2,000 and of 20,000 lines: the bytes read follow what is shown.
    const int sizes[2] = {2000, 20000};
    qint64 recent[2] = {}, found[2] = {}, readOn[2] = {}, first[2] = {}, length[2] = {};
    for (int k = 0; k < 2; ++k) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/流水.txt");
        const QDateTime when = kStart;
        {
            // Written as the books write it, without a flush for each line.
            QByteArray chain(64, '0');
            QByteArray bytes = JournalHeader::Build(chain);
            qint64 takings = 0;
            for (int i = 0; i < sizes[k]; ++i) {
                const JournalEvent e =
                    i % 2 ? Checkout(1, 1000) : Plain(JournalKinds::kTableOpened, 1);
                // The running total includes the line's own amount, so it must be raised before
                // the line is built.
                takings += i % 2 ? 1000 : 0;
                JournalLine l;
                l.Seq = i + 1;
                l.When = when;
                l.Kind = e.Kind;
                l.Operator = e.Operator;
                l.Table = e.Table;
                l.Amount = e.Amount;
                l.AmountFen = e.AmountFen;
                l.TakingsFen = takings;
                l.Details = e.Details;
                // Seal leaves the new chain value in the line, and the next line is sealed with
                // it; the first one uses the value in the header.
                bytes += l.Seal(chain);
                chain = l.Chain;
            }
            WriteAll(path, bytes);
        }
        Books books(path);
        QVERIFY(books.Open({}, {}, when).Faults.isEmpty());

        const QList<Books::CheckoutEntry> list = books.RecentCheckouts(200);
        recent[k] = books.BytesRead();
        QCOMPARE(list.size(), 200);
        QCOMPARE(list.last().Line.Seq, qint64(sizes[k]));
        // Checkouts have the even numbers and the list runs from old to new: 200 of them up to
        // 2000 start at 2000 − 2 × 199 = 1602.
        QCOMPARE(list.first().Line.Seq, qint64(sizes[k] - 398));
        // The first call has to read the whole journal for its sums; later calls read on from
        // there.
        QCOMPARE(books.VoidTotals().Count(), 0);
        first[k] = books.BytesRead();

        // Copied before the void and the repayment are recorded, for the older journal put back
        // further down.
        const QByteArray older = ReadAll(path);
        // Entry 150 is line size − 398 + 300, so 1902 of 2000: still within the 200 latest
        // checkouts after the void.
        const JournalLine voidedLine = list[150].Line;
        QVERIFY(books.Record(VoidEvent(QStringLiteral("管理员"), voidedLine, QStringLiteral("输错"),
                                       false, PayMethod::Cash),
                             when));
        QVERIFY(books.Record(RepaymentEvent(QStringLiteral("张三"), QStringLiteral("王五"),
                                            *Money::FromText("10"), PayMethod::Cash),
                             when));
        QCOMPARE(books.VoidTotals().Count(), 1);
        readOn[k] = books.BytesRead();
        // Nothing was owed, so repaying 10 leaves 王五 at minus 10, in credit.
        QCOMPARE(books.Accounts().Owed(QStringLiteral("王五")), Money() - *Money::FromText("10"));
        // Nothing new: only the last line read, to see it is still there.
        QVERIFY(books.BytesRead() < 1024);

        Books::CheckoutEntry entry;
        QVERIFY(books.FindCheckout(voidedLine.Seq, &entry));
        found[k] = books.BytesRead();
        // A void leaves the checkout's own line as it was; that it is voided comes from a later
        // line.
        QCOMPARE(entry.Line.Bytes(), voidedLine.Bytes());
        QVERIFY(entry.Voided);
        QVERIFY(books.RecentCheckouts(200)[150].Voided);
        QVERIFY(!books.FindCheckout(voidedLine.Seq - 1, &entry));  // an opening
        length[k] = QFileInfo(path).size();

        // Comes last because it spoils the journal. The equal length is the point: size alone
        // would suggest that nothing changed, and the sums of the earlier file would be kept.
        if (k == 0) {
            // An older copy put back, without the void, and filled up to the same length:
            // read again from its start.
            WriteAll(path, older + QByteArray(length[k] - older.size() - 1, 'x') + '\n');
            QCOMPARE(books.VoidTotals().Count(), 0);
            // All bytes are read again, and with them the void and the repayment, absent from the
            // copy, drop out of the sums.
            QVERIFY(books.BytesRead() >= length[k]);
            QVERIFY(books.Accounts().Owing().isEmpty());
        }
    }
    qInfo() << "void list read" << recent[0] << "and" << recent[1] << "bytes; look-up" << found[0]
            << "and" << found[1] << "; accounts read on" << readOn[0] << "and" << readOn[1];
    QVERIFY(recent[1] < 2 * recent[0]);
    QVERIFY(found[1] < 2 * found[0]);
    QVERIFY(readOn[1] < 2 * readOn[0]);
    QVERIFY(readOn[1] < length[1] / 100);
    // The first reading does grow with the journal, so the small figures above come from reading
    // on and not from a counter that stands still.
    QVERIFY(first[1] > 9 * first[0]);
}

void TestJournal::backReaderGivesWholeLinesNewestFirst() {
    // Lines across the reader's 64 KB blocks, one longer than any line of the program, and
    // a last line still being written.
    const QByteArray longLine = "L" + QByteArray(300 * 1024, 'x');
    // The offsets are 0, 5, 7 and then 307,209, because the long line has 307,201 bytes and an LF.
    // The 40 KB line next to it and the empty one cover a line cut by a block's edge and two LFs
    // in a row.
    QList<QByteArray> lines = {"head", "a", longLine, QByteArray(40 * 1024, 'b'), "", "c"};
    QByteArray bytes;
    QList<qint64> offsets;
    for (const QByteArray& l : lines) {
        offsets << bytes.size();
        bytes += l + '\n';
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("流水.txt"));
    WriteAll(path, bytes + "unfinished");
    // Once without a limit and once with one that ends four bytes into "unfinished". Either way
    // the piece without an LF must not be given out as a line.
    for (qint64 limit : {qint64(-1), qint64(bytes.size() + 4)}) {
        JournalBackReader reader;
        QString error;
        QVERIFY2(reader.Open(path, limit, &error), qPrintable(error));
        JournalReader::Line line;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            QVERIFY(reader.Previous(&line));
            QCOMPARE(line.Offset, offsets[i]);
            QCOMPARE(line.TooLong, lines[i] == longLine);
            // A line that is too long comes with its first 256 bytes only; the leading L shows
            // that they are from its start, though the reader arrives from its end.
            QCOMPARE(line.Bytes, line.TooLong ? lines[i].left(256) : lines[i]);
        }
        // False with no error text means the start of the file was reached; a failed read would
        // leave a text.
        QVERIFY(!reader.Previous(&line));
        QVERIFY(reader.Error().isEmpty());
    }
    // Only the unfinished line: nothing.
    WriteAll(path, "unfinished");
    JournalBackReader reader;
    QString error;
    // Opening succeeds even though there is no whole line; Previous then has nothing to give.
    QVERIFY(reader.Open(path, -1, &error));
    JournalReader::Line line;
    QVERIFY(!reader.Previous(&line));
}

// Runs without a display, as no window is used. The include after it brings in the code moc makes
// for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
