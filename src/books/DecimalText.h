#pragma once
// How the hall reads a typed amount: leading blanks skipped, an optional sign, digits, an
// optional point and fraction; reading stops at the first other character. The charge
// rule reads it into single precision, the books read it exactly; both start from here so
// that they can never disagree on which characters make the number.

#include <QString>

struct DecimalText {
    bool Negative = false;
    QString Integer;    // ASCII digits before the point, as typed (leading zeros kept)
    QString Fraction;   // ASCII digits after the point, as typed
    qsizetype End = 0;  // position just after the number
    // The whole text (blanks around it allowed) is such a number with at least one digit,
    // as opposed to empty text, letters, a lone "-" or ".".
    bool Whole = false;

    int DigitCount() const { return int(Integer.size() + Fraction.size()); }
};

DecimalText ScanDecimal(const QString& text);
