/*
 * Splits typed text into sign, integer digits and fraction digits in one pass, without converting
 * them, so no precision or range is lost here.
 */
#include "DecimalText.h"

namespace {

bool IsDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

DecimalText ScanDecimal(const QString& text) {
    DecimalText out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace()) ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        out.Negative = text[i] == u'-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    out.Integer = text.mid(intStart, i - intStart);
    if (i < n && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && IsDigit(text[i])) ++i;
        out.Fraction = text.mid(fracStart, i - fracStart);
    }
    out.End = i;
    qsizetype rest = i;
    while (rest < n && text[rest].isSpace()) ++rest;
    // " -3.50 " gives End 6 and is whole; "12a" gives End 2 and is not.
    out.Whole = out.DigitCount() > 0 && rest == n;
    return out;
}
