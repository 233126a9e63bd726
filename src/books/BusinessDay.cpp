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

QDate OfLine(const JournalLine& line, int startMinutes) {
    const QDate stored = QDate::fromString(line.BusinessDay, QStringLiteral("yyyy-MM-dd"));
    return stored.isValid() ? stored : Of(line.When, startMinutes);
}

}  // namespace BusinessDay
