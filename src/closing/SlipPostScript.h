#pragma once
// A slip as a PostScript program of its own, for the queues that make a PDF out of
// PostScript (printer-driver-cups-pdf's queue). Qt hands CUPS a PDF; for such a queue CUPS
// turns it into PostScript with Ghostscript's ps2write, which writes the CJK font as Type 3
// glyphs named a1, a2, … with no trace of the characters, and the queue's PDF then reads
// as dingbats (✁✂✄) to pdftotext and to anyone searching or copying it. Here every glyph is
// drawn from the font's own outline and named after its character (uni4EA4), so the
// queue's PDF names each character again; the layout is SlipPrinter's, line for line.

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

#include "SlipPrinter.h"

class SlipPostScript {
public:
    // Pages of `pageMm` millimetres, lines placed from the top left of the printable area
    // `marginMm` in from the page's edges (`points` points a device pixel), in the two
    // fonts given.
    static QByteArray Write(const QList<PlacedText>& placed, double points, const QSizeF& pageMm,
                            double marginMm, const QFont& plain, const QFont& bold);

    // Whether the CUPS queue takes PostScript to make a PDF of it (its device is cups-pdf).
    static bool ForQueue(const QString& printer);
    // Sends the program to the queue as a CUPS job of the slip's page size. False (*error
    // says why) when the queue did not take it.
    static bool Send(const QString& printer, const QString& title, const QByteArray& program,
                     const QSizeF& pageMm, QString* error);
};
