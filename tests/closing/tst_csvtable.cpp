// The CSV export read back by two real readers, Python's csv module and sqlite3's .import:
// every name as written, no name left for a spreadsheet to run as a formula, the totals
// equal to the report's.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "CsvTable.h"

namespace {

// One line of the table as it goes in, with what a reader should find. The amount is yuan as text,
// with none, one or two decimals, and stays text so that no rounding enters before Fen.
struct Row {
    QString name;
    QString amount;
    bool guarded;  // written with a leading apostrophe
};

// The order counts: the Python test compares names by index. Only names opening with =, +, - or @
// are marked guarded; a comma, quote, line break or emoji must come back unchanged. The amount
// -3.00 opens with a minus too, but sits in the figure column.
const QList<Row> kRows = {
    {QStringLiteral("张三"), QStringLiteral("60.00"), false},
    {QStringLiteral("李四,王五"), QStringLiteral("12.50"), false},
    {QStringLiteral("他说\"好\""), QStringLiteral("0.10"), false},
    {QStringLiteral("第一行\n第二行"), QStringLiteral("-3.00"), false},
    {QStringLiteral("=1+2"), QStringLiteral("100"), true},
    {QStringLiteral("=HYPERLINK(\"http://x\",\"点我\")"), QStringLiteral("0.01"), true},
    {QStringLiteral("+8613800000000"), QStringLiteral("7.77"), true},
    {QStringLiteral("-老客"), QStringLiteral("19.9"), true},
    {QStringLiteral("@SUM(A1)"), QStringLiteral("1234567.89"), true},
    {QStringLiteral("🎱 台球"), QStringLiteral("5"), false},
};

// Works on the text, never through a double. The sign is taken off first and put back at the end,
// since a value such as -0.50 would lose it in the whole part, which reads as 0.
qint64 Fen(const QString& amount) {
    const bool negative = amount.startsWith(QLatin1Char('-'));
    const QStringList parts = amount.mid(negative ? 1 : 0).split(QLatin1Char('.'));
    // Padding with two zeros and cutting to two digits evens out the decimals: 19.9 gives "9",
    // then "900", then 90, so 1990 fen; 100 has no second part and gives 00, so 10000.
    const qint64 fen =
        parts[0].toLongLong() * 100 + (parts.value(1) + QStringLiteral("00")).left(2).toLongLong();
    return negative ? -fen : fen;
}

// A failure comes back as text beginning "failed: ", so the caller's comparison fails and shows
// the program's error output.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class TestCsvTable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so every one starts from a
    // freshly written file.
    void init();
    void StartsWithByteOrderMark();
    void PythonReadsEveryNameAndTheTotal();
    void SqliteImportsTheTotal();
    void FigureColumnKeepsNegativesAsNumbers_data();
    void FigureColumnKeepsNegativesAsNumbers();

private:
    QTemporaryDir dir_;
    QString path_;
    // The sum over kRows alone; the extra 赵六 row, whose amount is a formula, is not in it.
    qint64 totalFen_ = 0;
};

void TestCsvTable::init() {
    CsvTable table({QStringLiteral("收银员"), QStringLiteral("金额")},
                   {CsvColumn::Text, CsvColumn::Figure});
    // The same test object serves all the tests, so without this reset the total would grow with
    // each one.
    totalFen_ = 0;
    for (const Row& r : kRows) {
        table.AddRow({r.name, r.amount});
        totalFen_ += Fen(r.amount);
    }
    // A formula in a figure column is not a figure: it is guarded as text too.
    table.AddRow({QStringLiteral("赵六"), QStringLiteral("=9*9")});
    path_ = dir_.filePath(QStringLiteral("报表.csv"));
    QVERIFY(table.Save(path_));
}

void TestCsvTable::StartsWithByteOrderMark() {
    QFile f(path_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\xE6\x94\xB6"));  // BOM, then 收 in UTF-8
    // The line break inside a name is a bare \n, so a \r\n can only come from the row ends.
    QVERIFY(bytes.contains("\r\n"));
    // Neither group nor others may read the saved file.
    QCOMPARE(QFile::permissions(path_) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

void TestCsvTable::PythonReadsEveryNameAndTheTotal() {
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) QSKIP("no python3");
    // utf-8-sig drops the byte order mark, which would otherwise stick to the first header, and
    // newline='' leaves breaks inside quotes to the csv module. Decimal keeps the sum exact: as a
    // float, 19.9*100 falls just under 1990 and int would make it 1989. The guarded '=9*9 is no
    // number, so it is skipped.
    const QString script = QStringLiteral(
        "import csv,sys,json,decimal\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
        "names=[r[0] for r in rows[1:]]\n"
        "fen=0\n"
        "for r in rows[1:]:\n"
        "  try: fen+=int(decimal.Decimal(r[1])*100)\n"
        "  except decimal.InvalidOperation: pass\n"
        "print(json.dumps({'header':rows[0],'names':names,'fen':fen,'last':rows[-1][1]},ensure_"
        "ascii=False))\n");
    const QString out = Run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path_});
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    QVERIFY2(!o.isEmpty(), qPrintable(out));
    QCOMPARE(o.value("header").toArray().at(0).toString(), QStringLiteral("收银员"));
    const QJsonArray names = o.value("names").toArray();
    // One more than kRows, for the formula row added last in init.
    QCOMPARE(names.size(), kRows.size() + 1);
    for (int i = 0; i < kRows.size(); ++i) {
        const QString expected =
            (kRows[i].guarded ? QStringLiteral("'") : QString()) + kRows[i].name;
        QCOMPARE(names.at(i).toString(), expected);
    }
    QCOMPARE(o.value("fen").toInteger(), totalFen_);
    QCOMPARE(o.value("last").toString(), QStringLiteral("'=9*9"));
}

void TestCsvTable::SqliteImportsTheTotal() {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) QSKIP("no sqlite3");
    // The import given with -cmd runs before the SELECT. The WHERE drops the row whose amount
    // opens with an apostrophe, leaving the ten of kRows; ROUND comes before the cast so that no
    // fen is lost to truncation. The last sum counts names still opening with "=", which must be
    // 0.
    const QString out =
        Run(QStringLiteral("sqlite3"),
            {QStringLiteral(":memory:"), QStringLiteral("-cmd"),
             QStringLiteral(".import --csv '%1' t").arg(path_),
             QStringLiteral("SELECT COUNT(*), SUM(CAST(ROUND(金额*100) AS INTEGER)), "
                            "SUM(收银员 LIKE '=%') FROM t WHERE substr(金额, 1, 1) <> ''''")});
    QCOMPARE(out, QStringLiteral("%1|%2|0").arg(kRows.size()).arg(totalFen_));
}

// The same -5.00 passes untouched as a figure but gets an apostrophe as text, so the column's kind
// decides. The kind travels as an int and is cast back in the test.
void TestCsvTable::FigureColumnKeepsNegativesAsNumbers_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("written");
    QTest::newRow("negative figure") << "-5.00" << int(CsvColumn::Figure) << "-5.00";
    QTest::newRow("negative as text") << "-5.00" << int(CsvColumn::Text) << "'-5.00";
    QTest::newRow("formula figure") << "=1" << int(CsvColumn::Figure) << "'=1";
    QTest::newRow("tab first") << "\tx" << int(CsvColumn::Text) << "'\tx";
    QTest::newRow("comma") << "a,b" << int(CsvColumn::Text) << "\"a,b\"";
    QTest::newRow("quote") << "a\"b" << int(CsvColumn::Text) << "\"a\"\"b\"";
    QTest::newRow("newline") << "a\nb" << int(CsvColumn::Text) << "\"a\nb\"";
    // The guard comes first and the quoting goes round it, so the apostrophe lands inside the
    // quotes.
    QTest::newRow("guarded and quoted") << "=a,b" << int(CsvColumn::Text) << "\"'=a,b\"";
    QTest::newRow("plain") << "现金" << int(CsvColumn::Text) << "现金";
}

void TestCsvTable::FigureColumnKeepsNegativesAsNumbers() {
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, written);
    QCOMPARE(CsvTable::Cell(value, static_cast<CsvColumn>(kind)), written);
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "tst_csvtable.moc"
