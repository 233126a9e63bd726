#pragma once
// The books' own settings, the administrator's: when the business day starts and how large
// a count difference at a shift close may be before the administrator's password is asked.
// Kept in the books' settings file, not in the hall's settings file; a new start counts
// for the lines written from then on, never for lines already in the journal.

#include <QDialog>

#include "Services.h"

class QLineEdit;

class BooksSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit BooksSettingsDialog(const Services& services, QWidget* parent = nullptr);

    // Checks and saves what is typed; false (with the reason shown) when nothing was saved.
    bool Save();

private:
    Services services_;
    QLineEdit* start_ = nullptr;
    QLineEdit* limit_ = nullptr;
};
