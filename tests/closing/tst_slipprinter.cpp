// A slip printed to PDF at each paper and read back by pdftotext: every figure whole, every
// text there, no word past the printable edge, the receipt page as wide as its roll.

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "SlipChecks.h"
#include "SlipPrinter.h"

// Lays out slips for each paper and checks the result as a reader would find it. Two tests print
// through QPrinter to PDF, one goes through PostScript and Ghostscript, and one asks for the
// layout alone and compares baselines without making a file. The PDF tests need outside programs
// and skip when these are missing, so a pass on a bare machine covers only the layout test.
// ShiftSlipSample() supplies both the slip and the texts to look for, which CheckSlipPdf then
// compares with the PDF.
class TestSlipPrinter : public QObject {
    Q_OBJECT
private slots:
    void EveryFigureWholeInsideThePaper_data();
    void EveryFigureWholeInsideThePaper();
    void TableTooWideBecomesPairs();
    void A4BreaksIntoPages();
    // QtTest finds a test's rows by the _data suffix on its name, so this forwards to the shared
    // rows and both tests run on the same three papers.
    void PostScriptNamesEveryCharacter_data() { EveryFigureWholeInsideThePaper_data(); }
    void PostScriptNamesEveryCharacter();
};

// The paper travels through the column as an int and is cast back in the tests. The row name also
// becomes part of the name of a kept PDF.
void TestSlipPrinter::EveryFigureWholeInsideThePaper_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("58 mm") << static_cast<int>(SlipPaper::Receipt58);
    QTest::newRow("80 mm") << static_cast<int>(SlipPaper::Receipt80);
    QTest::newRow("A4") << static_cast<int>(SlipPaper::A4);
}

// Prints the sample slip on one paper and reads it back. No page size is set on the printer here;
// the paper is given to SlipPrinter alone.
void TestSlipPrinter::EveryFigureWholeInsideThePaper() {
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(int, paper);
    const SlipPaper p = static_cast<SlipPaper>(paper);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const SampleSlip sample = ShiftSlipSample();
    QVERIFY(SlipPrinter(p).Print(sample.slip, printer));

    // The temporary folder goes when the test ends, so the copy is made before the checks and a
    // failing PDF survives too. The variable's value is a plain prefix: "out/" gives "out/58
    // mm.pdf". QFile::copy does not overwrite, so an older file of that name stays.
    if (qEnvironmentVariableIsSet("QINVAR_KEEP_PDF")) {
        QFile::copy(pdf,
                    qEnvironmentVariable("QINVAR_KEEP_PDF") + QTest::currentDataTag() + ".pdf");
    }
    CheckSlipPdf(pdf, p, sample);
}

void TestSlipPrinter::TableTooWideBecomesPairs() {
    // On A4 the payment table is in columns: a method and its figures on one line; on the
    // 58 mm roll each method heads lines of header/value pairs.
    const SampleSlip sample = ShiftSlipSample();
    // Gives the baseline of the item whose whole text equals the one asked for, or -1 when there
    // is none. For a text placed more than once, the last one counts.
    auto lineOf = [&](SlipPaper paper, const QString& text) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Layout is called directly here, so the page must be set up first: a roll gets its own
        // width and a 1000 mm length, A4 its standard size.
        printer.setPageLayout(QPageLayout(
            IsRoll(paper) ? QPageSize(QSizeF(SizeOf(paper).widthMm, 1000), QPageSize::Millimeter)
                          : QPageSize(QPageSize::A4),
            QPageLayout::Portrait,
            QMarginsF(SizeOf(paper).marginMm, SizeOf(paper).marginMm, SizeOf(paper).marginMm,
                      SizeOf(paper).marginMm),
            QPageLayout::Millimeter));
        QHash<QString, double> baselines;
        for (const PlacedText& t : SlipPrinter(paper).Layout(sample.slip, printer, nullptr)) {
            baselines.insert(t.text, t.baseline);
        }
        return baselines.value(text, -1);
    };
    // Needed before the comparison below: two missing texts would both give -1 and pass as being
    // on one line.
    QVERIFY(lineOf(SlipPaper::A4, QStringLiteral("微信")) >= 0);
    QCOMPARE(lineOf(SlipPaper::A4, QStringLiteral("微信")), lineOf(SlipPaper::A4, "3088.20"));
    // On the roll, header and value are one text, so looking for the method name alone would not
    // find this line.
    QVERIFY(lineOf(SlipPaper::Receipt58, QStringLiteral("支付方式 微信")) >= 0);
    QVERIFY(lineOf(SlipPaper::Receipt58, QStringLiteral("应有")) >= 0);
}

// Feeds 200 pairs to A4 and looks for each figure, so a row lost at a page break shows up.
void TestSlipPrinter::A4BreaksIntoPages() {
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
    Slip slip;
    slip.AddTitle(QStringLiteral("日结单"));
    QStringList figures;
    for (int i = 0; i < 200; ++i) {
        // Runs from 1000.00 to 1199.99. The whole part differs in each row, so no figure can stand
        // in for a lost one.
        figures << QStringLiteral("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
        slip.AddPair(QStringLiteral("第%1笔").arg(i + 1), figures.last());
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("day.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(SlipPrinter(SlipPaper::A4).Print(slip, printer));
    const PdfPages pages = ReadPdf(pdf);
    QVERIFY(pages.widths.size() > 1);
    for (const QString& f : figures) QVERIFY2(pages.HasWord(f), qPrintable(f));
}

void TestSlipPrinter::PostScriptNamesEveryCharacter() {
    // The program a PostScript-to-PDF queue gets, made into a PDF by Ghostscript as that
    // queue does: every figure and text found again, on the paper's width, pages and all;
    // a name beyond the basic plane (an emoji) too.
    if (!HavePdfToText()) QSKIP("pdftotext (poppler-utils) is not installed");
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) QSKIP("Ghostscript is not installed");
    QFETCH(int, paper);
    const SlipPaper p = static_cast<SlipPaper>(paper);
    SampleSlip sample = ShiftSlipSample();
    // The emoji takes two UTF-16 units in a QString, so code that handles one unit at a time would
    // break it.
    sample.slip.AddPair(QStringLiteral("交班人"), QStringLiteral("小王😀"));
    sample.texts << QStringLiteral("小王😀");
    // Enough lines to push A4 past one page. Only the last is added to the expected texts: finding
    // it shows the end was not cut off.
    for (int i = 0; i < 400; ++i) sample.slip.AddText(QStringLiteral("第%1行 账本问题").arg(i + 1));
    sample.texts << QStringLiteral("第400行");
    QSizeF pageMm;
    const QByteArray program = SlipPrinter(p).PostScript(sample.slip, &pageMm);
    // Compared in whole millimetres, so a small rounding difference in the page size doesn't fail
    // the test.
    QCOMPARE(qRound(pageMm.width()), qRound(SizeOf(p).widthMm));
    QTemporaryDir dir;
    QFile ps(dir.filePath("slip.ps"));
    QVERIFY(ps.open(QIODevice::WriteOnly));
    ps.write(program);
    // Closed before Ghostscript starts, so that the buffered end of the program is on disk.
    ps.close();
    const QString pdf = dir.filePath("slip.pdf");
    QProcess run;
    // Without -dNOPAUSE and -dBATCH Ghostscript would wait for input after a page or at the end,
    // and the run would end in the timeout.
    run.start(gs, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                   "-sOutputFile=" + pdf, ps.fileName()});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    CheckSlipPdf(pdf, p, sample);
    if (p == SlipPaper::A4) QVERIFY(ReadPdf(pdf).widths.size() > 1);
}

QTEST_MAIN(TestSlipPrinter)
#include "tst_slipprinter.moc"
