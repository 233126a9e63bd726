#pragma once
// The papers a slip is printed on: the two receipt rolls front-desk printers take, and A4
// for an office printer or a PDF kept with the books.

#include <QList>
#include <QString>

enum class SlipPaper { Receipt58, Receipt80, A4 };

struct SlipPaperSize {
    double widthMm;
    // A receipt roll has no page height: the page is as long as the slip.
    double heightMm;
    double marginMm;
    double pointSize;
};

SlipPaperSize SizeOf(SlipPaper paper);
bool IsRoll(SlipPaper paper);
// The paper's name as the print dialog's choice shows it.
QString PaperName(SlipPaper paper);
QList<SlipPaper> AllPapers();
