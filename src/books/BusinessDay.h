#pragma once
// A hall that plays past midnight has one business day, not two halves: a line belongs to
// the business day of its time minus the day's start (06:00 unless the administrator set
// another). The date is worked out once, when the line is written, and stored in it; closes
// and reports read the stored date, so neither a clock jump nor a later change of the
// start moves a line into another day.

#include <QDate>
#include <QDateTime>
#include <QString>

struct JournalLine;

namespace BusinessDay {

constexpr int kDefaultStartMinutes = 6 * 60;

// The business date of a moment under a start given in minutes after midnight.
QDate Of(const QDateTime& when, int startMinutes);
// The form stored in the journal's 营业日 field.
QString Text(const QDate& date);
// "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" as the journal writes them, read by hand: a
// year of lines is read at every close, and Qt's format parser costs more than the rest
// of a line. Invalid (and false) for anything else.
QDate ParseDate(QStringView text);
bool ParseDateTime(QStringView text, QDate* date, QTime* time);
// The stored date of a line. A line written before the journal stored it (the field is
// empty) gets the date its time gives under `startMinutes`.
QDate OfLine(const JournalLine& line, int startMinutes);

}  // namespace BusinessDay
