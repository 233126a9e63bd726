#pragma once
// The hall's charge rule, single precision throughout, and the one text-to-number
// conversion used for every price, amount due and amount received.

#include <QString>

// Whole hours at the full price; the last unfinished hour: 0-5 minutes free, 6-35 half
// price, 36 and more full price. Hours are not limited to 255.
float ComputeCharge(unsigned hours, unsigned minutes, float unitPrice);

// 7 significant digits, plain notation, no trailing zeros: 18, 2.5, 0, -4.5, 0.7999992.
QString FormatAmount(float amount);

// Leading blanks skipped, optional sign, digits, optional point and fraction; reading
// stops at the first other character; no digits read as 0. Single precision.
float ReadNumber(const QString& text);
// True when the whole text (blanks around it allowed) is such a number with at least one
// digit, as opposed to empty text, letters, a lone "-" or ".".
bool IsNumberText(const QString& text);
