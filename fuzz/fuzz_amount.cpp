// The amount texts: ReadNumber and IsNumberText on arbitrary text, FormatAmount on
// arbitrary single-precision values, ComputeCharge on arbitrary figures.
//
// Properties: nothing crashes; a number text reads as the nearest float of its decimal
// value; FormatAmount writes plain notation and reading it back gives the same float as
// the value rounded to 7 significant digits; the charge follows the hall's rule.

#include <QRegularExpression>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ChargeRule.h"
#include "FuzzSupport.h"

namespace {

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// The number ReadNumber must find at the start of an ASCII text made of blanks, digits,
// signs and points only.
bool ReferenceNumber(const QString& text, float* out) {
    static const QRegularExpression onlyNumberChars(QStringLiteral("^[0-9 .+-]*$"));
    if (!onlyNumberChars.match(text).hasMatch()) return false;
    static const QRegularExpression prefix(QStringLiteral("^ *([+-]?[0-9]*(\\.[0-9]*)?)"));
    QByteArray num = prefix.match(text).captured(1).toLatin1();
    const bool hasDigit = num.contains('0') || num.contains('1') || num.contains('2') || num.contains('3') ||
                          num.contains('4') || num.contains('5') || num.contains('6') || num.contains('7') ||
                          num.contains('8') || num.contains('9');
    *out = hasDigit ? std::strtof(num.constData(), nullptr) : 0.0f;
    return true;
}

bool ReferenceIsNumber(const QString& text, bool* out) {
    static const QRegularExpression onlyNumberChars(QStringLiteral("^[0-9 .+-]*$"));
    if (!onlyNumberChars.match(text).hasMatch()) return false;
    static const QRegularExpression whole(QStringLiteral("^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+) *$"));
    *out = whole.match(text).hasMatch();
    return true;
}

void CheckText(const QString& text) {
    const float got = ReadNumber(text);
    const bool isNumber = IsNumberText(text);
    float want;
    if (ReferenceNumber(text, &want)) {
        // strtof rounds once; a reader through double may round twice, one step apart at most.
        const bool same = got == want || (std::isinf(got) && std::isinf(want)) ||
                          std::nextafter(got, want) == want;
        FUZZ_CHECK(same, "ReadNumber reads the leading number");
    }
    bool wantNumber;
    if (ReferenceIsNumber(text, &wantNumber)) FUZZ_CHECK(isNumber == wantNumber, "IsNumberText");
}

void CheckFormat(float f) {
    const QString s = FormatAmount(f);
    if (!std::isfinite(f)) return;
    const float a = std::fabs(f);
    if (a != 0.0f && (a < 1e-7f || a >= 1e7f)) return;  // notation there is the formatter's choice
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    FUZZ_CHECK(plain.match(s).hasMatch(), "plain notation");
    FUZZ_CHECK(s != QStringLiteral("-0"), "zero is written 0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    const float rounded = std::strtof(buf, nullptr);
    const float back = ReadNumber(s);
    FUZZ_CHECK(back == rounded, "format then read gives the value to 7 digits");
    FUZZ_CHECK(FormatAmount(back) == s, "formatting is stable");
}

void CheckCharge(uint16_t hours, uint8_t minutes, float price) {
    const float got = ComputeCharge(hours, minutes, price);
    if (!std::isfinite(price)) return;
    const float a = std::fabs(price);
    if (a != 0.0f && (a < 1e-3f || a >= 1e6f)) return;
    const float base = static_cast<float>(hours) * price;
    float want = base;
    if (minutes > 35) want = base + price;
    else if (minutes >= 6) want = base + static_cast<float>(price / 2.0f);
    FUZZ_CHECK(got == want, "charge rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckText(QString::fromLatin1(bytes));
    CheckText(QString::fromUtf8(bytes));
    if (size >= 4) CheckFormat(ReadFloat(data));
    if (size >= 8) CheckFormat(ReadFloat(data + 4));
    if (size >= 7) CheckCharge(static_cast<uint16_t>(data[0] | data[1] << 8), data[2], ReadFloat(data + 3));
    // The amounts the hall sees: price texts and received amounts through the same reader.
    if (size >= 2) {
        const float price = ReadNumber(QString::fromLatin1(bytes.left(3)));
        const float due = ComputeCharge(data[0], data[1] % 60, price);
        CheckFormat(due);
        CheckFormat(ReadNumber(QString::fromLatin1(bytes.mid(3))) - ReadNumber(FormatAmount(due)));
    }
    return 0;
}
