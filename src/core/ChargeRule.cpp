// Every sum is kept in single precision, as the hall's amounts always were, so that an
// amount due and a change come out to the same digit the operator has seen for years
// (50 - 49.2 is 0.7999992, not 0.8).

#include "ChargeRule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "DecimalText.h"

float ComputeCharge(unsigned hours, unsigned minutes, float unitPrice) {
    const float base = float(hours) * unitPrice;
    if (minutes > 35) return base + unitPrice;
    if (minutes >= 6) return base + unitPrice / 2.0f;
    return base;
}

QString FormatAmount(float amount) {
    if (std::isnan(amount)) return QStringLiteral("非数字");
    if (std::isinf(amount)) return amount < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    if (amount == 0.0f) return QStringLiteral("0");  // also -0

    // Scientific with 6 decimals rounds to exactly 7 significant digits: d.dddddde±x.
    // to_chars, unlike printf, ignores the locale's decimal point.
    char buf[32];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, double(amount), std::chars_format::scientific, 6).ptr;
    const std::string text(buf, end);
    const bool negative = text[0] == '-';
    const size_t start = negative ? 1 : 0;
    std::string digits;
    digits += text[start];
    digits += text.substr(start + 2, 6);
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string integer;
    std::string fraction;
    if (exponent >= 0) {
        const size_t intDigits = size_t(exponent) + 1;
        if (digits.size() <= intDigits) {
            integer = digits + std::string(intDigits - digits.size(), '0');
        } else {
            integer = digits.substr(0, intDigits);
            fraction = digits.substr(intDigits);
        }
    } else {
        integer = "0";
        fraction = std::string(size_t(-exponent - 1), '0') + digits;
    }
    std::string out = negative ? "-" : "";
    out += integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return QString::fromLatin1(out.c_str());
}

float ReadNumber(const QString& text) {
    const DecimalText number = ScanDecimal(text);
    if (number.DigitCount() == 0) return 0.0f;
    std::string clean = number.Negative ? "-" : "";
    clean += number.Integer.toStdString();
    if (!number.Fraction.isEmpty()) {
        clean += '.';
        clean += number.Fraction.toStdString();
    }

    const bool negative = !clean.empty() && clean[0] == '-';
    const char* first = clean.data() + (negative ? 1 : 0);
    const char* last = clean.data() + clean.size();
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for single precision: beyond its largest value, or below its
        // smallest. A huge integer part is the only way up; anything else is a tiny fraction.
        const std::string integer(first, std::find(first, last, '.'));
        const bool huge = integer.find_first_not_of('0') != std::string::npos;
        value = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    return negative ? -value : value;
}

bool IsNumberText(const QString& text) { return ScanDecimal(text).Whole; }
