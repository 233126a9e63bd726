// Each slip printed through a CUPS queue at 58 mm, 80 mm and A4, as the close prints it:
// the queue's PDF must show every figure whole and nothing past the paper's edge. Run by
// with-cupsd.sh, which starts a scheduler of its own and names the queues and the folders
// their jobs land in: a queue that keeps the PDF Qt makes, and printer-driver-cups-pdf's
// own queue, which makes its PDF of PostScript.

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include "SlipChecks.h"
#include "SlipPrinter.h"

class CupsPrint : public QObject {
    Q_OBJECT
private slots:
    void EachPaperThroughTheQueue_data();
    void EachPaperThroughTheQueue();
    void EachPaperThroughCupsPdf_data() { EachPaperThroughTheQueue_data(); }
    void EachPaperThroughCupsPdf();
};

void CupsPrint::EachPaperThroughTheQueue_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("58 mm") << static_cast<int>(SlipPaper::Receipt58);
    QTest::newRow("80 mm") << static_cast<int>(SlipPaper::Receipt80);
    QTest::newRow("A4") << static_cast<int>(SlipPaper::A4);
}

void CupsPrint::EachPaperThroughTheQueue() {
    QFETCH(int, paper);
    const SlipPaper p = static_cast<SlipPaper>(paper);
    const QString queue = qEnvironmentVariable("QINVAR_CUPS_QUEUE");
    const QDir out(qEnvironmentVariable("QINVAR_CUPS_OUT"));
    QVERIFY(!queue.isEmpty() && out.exists());
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queue),
             qPrintable(QPrinterInfo::availablePrinterNames().join(' ')));
    const QStringList before = out.entryList(QDir::Files);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QVERIFY(printer.isValid());
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setDocName(QStringLiteral("交班单 %1").arg(PaperName(p)));
    const SampleSlip sample = ShiftSlipSample();
    QVERIFY(SlipPrinter(p).Print(sample.slip, printer));

    QString job;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& f : out.entryList(QDir::Files)) {
                if (!before.contains(f) && !f.endsWith(".part")) job = out.filePath(f);
            }
            return !job.isEmpty();
        },
        60000));
    CheckSlipPdf(job, p, sample);
}

void CupsPrint::EachPaperThroughCupsPdf() {
    QFETCH(int, paper);
    const SlipPaper p = static_cast<SlipPaper>(paper);
    const QString queue = qEnvironmentVariable("QINVAR_CUPS_PDF_QUEUE");
    if (queue.isEmpty()) QSKIP("printer-driver-cups-pdf is not installed");
    QDir out(qEnvironmentVariable("QINVAR_CUPS_PDF_OUT"));
    const QStringList before = out.exists() ? out.entryList(QDir::Files) : QStringList();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QVERIFY(printer.isValid());
    // The file cups-pdf makes is named after the job's title.
    const QString title =
        QStringLiteral("qinvar-%1-%2").arg(paper).arg(QCoreApplication::applicationPid());
    printer.setDocName(title);
    const SampleSlip sample = ShiftSlipSample();
    QVERIFY(SlipPrinter(p).Print(sample.slip, printer));

    QString job;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (!out.exists()) return false;
            for (const QString& f : out.entryList(QDir::Files)) {
                if (!before.contains(f) && f.startsWith(title)) job = out.filePath(f);
            }
            return !job.isEmpty() && QFileInfo(job).size() > 0;
        },
        60000));
    QTest::qWait(500);  // cups-pdf writes the file in place
    CheckSlipPdf(job, p, sample);
    QFile::remove(job);
}

QTEST_MAIN(CupsPrint)
#include "cups_print.moc"
