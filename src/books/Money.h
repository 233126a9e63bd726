#pragma once
// An exact amount of money for the books: a whole number of fen (0.01 yuan). Every sum of
// the books is a sum of these integers, so the journal's totals, a spreadsheet's and
// sqlite3's agree to the fen. Amounts the checkout shows are single-precision texts (the
// change label's 0.7999992); the books never take a float: they read the text itself.

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

class Money {
public:
    // The largest amount one reading may give: below ten billion yuan. Far beyond any
    // checkout, and small enough that millions of them add up without overflow.
    static constexpr qint64 kMaxReadFen = 1'000'000'000'000LL - 1;

    // How the books read a text the operator typed (the amount received) or the checkout
    // showed (the amount due): exactly as the checkout reads it (leading blanks, sign,
    // digits, point, fraction, stopping at the first other character; no digits reads as
    // 0), but in exact decimal, then rounded to the fen half away from zero (0.005 is
    // 0.01, -0.005 is -0.01, 1.665 is 1.67).
    struct Reading {
        qint64 Fen = 0;
        bool InRange = true;   // false: ten billion yuan or more; Fen is then 0
        bool Rounded = false;  // digits beyond the fen were not all zero
        bool Whole = false;    // the whole text is a number, blanks around it allowed
        bool Empty = false;    // no text at all (blanks read as 0, as the checkout reads them)
    };
    static Reading Read(const QString& text);

    // The strict form the books write: an optional "-", digits without leading zeros and
    // at most two decimals ("0.8", "30", "-4.5", "12.05"); anything else gives nothing.
    // Reads what Text() writes, whatever its size.
    static std::optional<Money> FromText(const QString& text);

    static constexpr Money FromFen(qint64 fen) { return Money(fen); }
    constexpr Money() = default;

    constexpr qint64 Fen() const { return fen_; }
    // Plain decimal, no trailing zeros, no thousands separators: 0.8, 30, -4.5, 12.05, 0.
    QString Text() const;
    // Always two decimals: 0.80, 30.00, -4.50.
    QString FixedText() const;

    constexpr bool IsZero() const { return fen_ == 0; }
    constexpr bool IsNegative() const { return fen_ < 0; }

    // Exact. Sums of the books stay far inside 64 bits (ninety thousand billion yuan);
    // beyond that they stop at the largest or smallest value instead of wrapping.
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(qint64 fen) : fen_(fen) {}
    qint64 fen_ = 0;
};

inline Money Min(Money a, Money b) { return a < b ? a : b; }
inline Money Max(Money a, Money b) { return a < b ? b : a; }
