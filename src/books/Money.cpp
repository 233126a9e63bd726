/*
 * Converts money between decimal text and a whole count of fen, and adds and subtracts it without
 * wrapping. Read takes loose text through ScanDecimal, rounds to two decimals and reports what
 * happened in a Reading. FromText accepts only a strict form and gives no value for anything else,
 * while Text and FixedText write forms that it reads back to the same count. The operators stop at
 * the 64-bit limits.
 */
#include "Money.h"

#include <limits>

#include "DecimalText.h"

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// The wrapped value no longer shows which limit was passed, so the caller names the direction. A
// sum overflows only towards the sign of its second operand, a difference only away from it.
qint64 Saturate(bool overflow, qint64 value, bool upward) {
    if (!overflow) return value;
    return upward ? kMax : kMin;
}

}  // namespace

Money::Reading Money::Read(const QString& text) {
    Reading out;
    out.Empty = text.isEmpty();
    const DecimalText number = ScanDecimal(text);
    out.Whole = number.Whole;
    if (number.DigitCount() == 0) return out;

    // The integer part without its leading zeros; more than ten digits is out of range.
    qsizetype first = 0;
    while (first < number.Integer.size() && number.Integer[first] == u'0') ++first;
    const QString integer = number.Integer.mid(first);
    // Ten digits and the two decimals stay below 10^12, so the sums below cannot overflow.
    if (integer.size() > 10) {
        out.InRange = false;
        return out;
    }
    qint64 fen = 0;
    for (QChar digit : integer) fen = fen * 10 + (digit.unicode() - u'0');
    for (int i = 0; i < 2; ++i) {
        const int digit = i < number.Fraction.size() ? number.Fraction[i].unicode() - u'0' : 0;
        fen = fen * 10 + digit;
    }
    const QString beyond = number.Fraction.mid(2);
    for (QChar digit : beyond) out.Rounded = out.Rounded || digit != u'0';
    // The first dropped digit decides, and the sign comes later, so halves round away from zero:
    // "-12.345" gives 1234, then 1235, then -1235.
    if (!beyond.isEmpty() && beyond[0] >= u'5') ++fen;
    // Tested after rounding, which can itself carry the amount past the limit.
    if (fen > kMaxReadFen) {
        out.InRange = false;
        return out;
    }
    out.Fen = number.Negative ? -fen : fen;
    return out;
}

std::optional<Money> Money::FromText(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = i < n && text[i] == u'-';
    if (negative) ++i;
    const qsizetype intStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0')) return std::nullopt;
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0 || fracDigits > 2) return std::nullopt;
    }
    if (i != n) return std::nullopt;

    // Accumulated negatively so that the smallest value reads too.
    qint64 fen = 0;
    bool overflow = false;
    auto push = [&](int digit) {
        // Once set, overflow short-circuits the later steps. "12.5" runs -1, -12, -125, -1250.
        overflow = overflow || __builtin_mul_overflow(fen, qint64(10), &fen) ||
                   __builtin_sub_overflow(fen, qint64(digit), &fen);
    };
    for (qsizetype k = intStart; k < intStart + intDigits; ++k) push(text[k].unicode() - u'0');
    // Past the end of the text when there is no fraction; fracDigits then keeps it from being
    // used.
    const qsizetype fracStart = intStart + intDigits + 1;
    for (int k = 0; k < 2; ++k) push(k < fracDigits ? text[fracStart + k].unicode() - u'0' : 0);
    if (!negative) {
        // The smallest value has no positive twin: it overflows rather than being negated.
        if (fen == kMin)
            overflow = true;
        else
            fen = -fen;
    }
    if (overflow) return std::nullopt;
    if (negative && fen == 0) return std::nullopt;  // "-0" is never written
    return Money(fen);
}

QString Money::FixedText() const {
    // Unsigned so that the smallest value has a magnitude too.
    const bool negative = fen_ < 0;
    const quint64 magnitude = negative ? 0 - quint64(fen_) : quint64(fen_);
    const quint64 cents = magnitude % 100;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 100);
    out += u'.';
    out += QChar(u'0' + int(cents / 10));
    out += QChar(u'0' + int(cents % 10));
    return out;
}

QString Money::Text() const {
    QString out = FixedText();
    // Tested before the single zero, or "12.00" would become "12.0"; "12.50" becomes "12.5" and
    // "12.05" stays.
    if (out.endsWith(QLatin1String(".00"))) return out.chopped(3);
    if (out.endsWith(u'0')) return out.chopped(1);
    return out;
}

Money Money::operator+(Money other) const {
    qint64 sum = 0;
    const bool overflow = __builtin_add_overflow(fen_, other.fen_, &sum);
    return Money(Saturate(overflow, sum, other.fen_ > 0));
}

Money Money::operator-(Money other) const {
    qint64 difference = 0;
    const bool overflow = __builtin_sub_overflow(fen_, other.fen_, &difference);
    return Money(Saturate(overflow, difference, other.fen_ < 0));
}

// Negating the smallest value saturates to the largest.
Money Money::operator-() const { return Money(0) - *this; }
