#pragma once
// Lays a slip out for one paper and prints it. Every text wraps inside the paper's printable
// width, figures included, so nothing is cut at the edge of a 58 mm roll; a table too wide
// for the paper is printed row by row as label/value pairs instead of in columns. A receipt
// roll gets one page exactly as long as the slip; A4 breaks into pages.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include "Slip.h"
#include "SlipPaper.h"

class QPagedPaintDevice;
class QPrinter;

struct PlacedText {
    int page = 0;
    // Left end of the text's baseline, in device pixels of the page's printable area.
    double x = 0;
    double baseline = 0;
    QString text;
    bool bold = false;
    bool rule = false;  // a horizontal line across `width` instead of text
    double width = 0;
};

class SlipPrinter {
public:
    explicit SlipPrinter(SlipPaper paper);

    // Sets the printer's page for the paper, lays the slip out and prints it. False when
    // the printer cannot be started or a page cannot be added; the printer's own error
    // state says why.
    bool Print(const Slip& slip, QPrinter& printer) const;

    // The slip laid out for a device already set to the paper's page: what Print draws.
    QList<PlacedText> Layout(const Slip& slip, QPagedPaintDevice& device, double* height) const;
    // Sets the device's page for the paper (a roll as long as the slip) and lays the slip
    // out on it.
    QList<PlacedText> Paginate(const Slip& slip, QPagedPaintDevice& device) const;
    // The slip as the PostScript program a PostScript-to-PDF queue is sent instead of
    // Qt's PDF (SlipPostScript); *pageMm gets its page size.
    QByteArray PostScript(const Slip& slip, QSizeF* pageMm) const;

    QFont Font(bool bold) const;

private:
    void SetPage(QPagedPaintDevice& device, double heightMm) const;

    SlipPaper paper_;
};
