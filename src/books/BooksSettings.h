#pragma once
// The books' own settings, apart from the hall's settings file (whose keys are fixed):
// when the business day starts and how large a count difference at a shift close may be
// before the administrator's password is needed. A UTF-8 file of 名=值 lines beside the
// journal, replaced whole and owner-only; a missing file or key gives the default.

#include <QString>

#include "Money.h"

class BooksSettings {
public:
    // The file in the books' folder.
    static QString PathIn(const QString& booksFolder);

    int DayStartMinutes() const { return dayStartMinutes_; }
    Money DifferenceLimit() const { return differenceLimit_; }
    void SetDayStartMinutes(int minutes);
    void SetDifferenceLimit(const Money& limit);

    // Reads the file; false with *error when it is there but cannot be read (the defaults
    // then stand). A value that does not read keeps its default.
    bool Load(const QString& path, QString* error = nullptr);
    // Writes the file whole; false with *error when it was not saved.
    bool Save(const QString& path, QString* error = nullptr) const;

    static QString StartKey() { return QStringLiteral("营业日开始"); }
    static QString LimitKey() { return QStringLiteral("差额上限"); }

private:
    int dayStartMinutes_ = 6 * 60;
    // Until the administrator sets a limit, every difference needs the password.
    Money differenceLimit_;
};
