#include "BusinessDay.h"

#include "JournalLine.h"

namespace BusinessDay {

QDate Of(const QDateTime& when, int startMinutes) {
    // By the clock's fields, not by subtracting seconds: a change to or from summer time
    // would otherwise shift the boundary by an hour.
    const QTime t = when.time();
    const int minutes = t.hour() * 60 + t.minute();
    return minutes < startMinutes ? when.date().addDays(-1) : when.date();
}

QString Text(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

namespace {

// The number of `digits` digits at `at`, or -1.
int Digits(QStringView text, int at, int digits) {
    int n = 0;
    for (int i = at; i < at + digits; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

}  // namespace

QDate ParseDate(QStringView text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return {};
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return QDate(y, m, d);
}

bool ParseDateTime(QStringView text, QDate* date, QTime* time) {
    if (text.size() != 19 || text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') ||
        text[16] != QLatin1Char(':')) {
        return false;
    }
    *date = ParseDate(text.first(10));
    const int h = Digits(text, 11, 2), m = Digits(text, 14, 2), s = Digits(text, 17, 2);
    *time = h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s);
    return date->isValid() && time->isValid();
}

QDate OfLine(const JournalLine& line, int startMinutes) {
    const QDate stored = ParseDate(line.BusinessDay);
    return stored.isValid() ? stored : Of(line.When, startMinutes);
}

}  // namespace BusinessDay
