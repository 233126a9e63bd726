#include "PasswordCodec.h"

#include <cmath>

#include "Gbk.h"

namespace {

// Positions and the count of numbers are 8-bit counters that must step one past the
// last character, so 254 is the longest text the form can carry.
constexpr int kMaxFormChars = 254;

// The character one number of a stored form stands for. Halls' files can hold anything,
// so a number that is not plain decimal, is empty, or gives a code outside 16 bits still
// gives one character (the replacement character): the roster editor then shows as many
// characters as the form has numbers and never fails.
QString CharForNumber(const QString& number, int position) {
    const qsizetype digitsFrom = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (number.size() == digitsFrom) return QString(QChar::ReplacementCharacter);
    for (qsizetype i = digitsFrom; i < number.size(); ++i) {
        if (number.at(i) < QLatin1Char('0') || number.at(i) > QLatin1Char('9')) {
            return QString(QChar::ReplacementCharacter);
        }
    }
    // Double precision and round-half-even, as the form has always been read.
    const double code = std::nearbyint(number.toDouble() - position);
    if (!(code >= -32768.0 && code <= 32767.0)) return QString(QChar::ReplacementCharacter);
    return Gbk::CharFromCode(static_cast<int>(code));
}

}  // namespace

QString EncodePassword(const QString& text) {
    const qsizetype n = text.size();
    if (n > kMaxFormChars) return QString();
    QString stored;
    stored.reserve(n * 4);
    for (qsizetype k = 1; k <= n; ++k) {
        // A 16-bit sum; with code page 936 codes (-32448..255) and k <= 254 it cannot wrap.
        const auto number = static_cast<qint16>(Gbk::CharCode(text.at(k - 1)) + k);
        stored += QString::number(number);
        if (k < n) stored += QLatin1Char('#');
    }
    return stored;
}

QString DecodePassword(const QString& stored) {
    QString text;
    QString number;
    int count = 0;
    const qsizetype n = stored.size();
    for (qsizetype p = 1; p <= n; ++p) {
        const QChar c = stored.at(p - 1);
        // The last character always belongs to the last number, whatever it is.
        if (p == n) {
            number += c;
        } else if (c != QLatin1Char('#')) {
            number += c;
            continue;
        }
        ++count;
        text += CharForNumber(number, count);
        number.clear();
    }
    return text;
}

bool StoredFormFits(const QString& password) {
    if (password.size() > kMaxFormChars) return false;
    return EncodePassword(password).size() <= kMaxStoredPasswordBytes;
}
