#pragma once
// What every printed slip must show, checked on the PDF it became: the page as wide as the
// paper, every figure as one whole word, every text there (maybe wrapped), no word past
// the printable edge.

#include <QtTest>

#include "PdfWords.h"
#include "SampleSlips.h"
#include "SlipPaper.h"

inline void CheckSlipPdf(const QString& pdf, SlipPaper paper, const SampleSlip& sample) {
    const PdfPages pages = ReadPdf(pdf);
    QVERIFY2(!pages.widths.isEmpty(), qPrintable(pdf + " has no page pdftotext can read"));
    const SlipPaperSize size = SizeOf(paper);
    const double mm = 72.0 / 25.4;
    QCOMPARE(qRound(pages.widths.first() / mm), qRound(size.widthMm));
    for (const QString& figure : sample.figures) {
        QVERIFY2(pages.HasWord(figure), qPrintable(figure + " is not printed whole"));
    }
    for (const QString& text : sample.texts) {
        QVERIFY2(pages.Reads(text), qPrintable(text + " is missing"));
    }
    // Half a millimetre of slack for the glyphs' side bearings.
    const double left = (size.marginMm - 0.5) * mm;
    const double right = (size.widthMm - size.marginMm + 0.5) * mm;
    for (const PdfWord& w : pages.words) {
        QVERIFY2(w.xMin >= left && w.xMax <= right,
                 qPrintable(QStringLiteral("%1 runs from %2 to %3 pt, the paper prints %4-%5")
                                .arg(w.text)
                                .arg(w.xMin)
                                .arg(w.xMax)
                                .arg(left)
                                .arg(right)));
    }
}
