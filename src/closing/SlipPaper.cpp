#include "SlipPaper.h"

namespace {
// Receipt printers print about 48 mm of a 58 mm roll and 72 mm of an 80 mm one.
constexpr SlipPaperSize kSizes[] = {
    {58.0, 0.0, 5.0, 8.0},
    {80.0, 0.0, 4.0, 9.0},
    {210.0, 297.0, 18.0, 10.5},
};
}  // namespace

SlipPaperSize SizeOf(SlipPaper paper) { return kSizes[static_cast<int>(paper)]; }

bool IsRoll(SlipPaper paper) { return paper != SlipPaper::A4; }

QString PaperName(SlipPaper paper) {
    switch (paper) {
        case SlipPaper::Receipt58:
            return QStringLiteral("58 毫米小票");
        case SlipPaper::Receipt80:
            return QStringLiteral("80 毫米小票");
        case SlipPaper::A4:
            break;
    }
    return QStringLiteral("A4");
}

QList<SlipPaper> AllPapers() { return {SlipPaper::Receipt58, SlipPaper::Receipt80, SlipPaper::A4}; }
