#pragma once
// The closing buttons on the main window's row, right of the documented ones and of the
// same size: 交班 and 本班 for any operator logged in, 日结 and 报表 for the administrator,
// each with its key (Alt+J, Alt+V, Alt+R, Alt+B). At every login the float is confirmed
// when a close left it open, and business days without a day close are named.

#include <QDialog>
#include <QObject>
#include <QPointer>

#include "ClosingPaper.h"
#include "LoginStatus.h"
#include "Services.h"
#include "ShiftClose.h"

class QDialog;
class QPushButton;
class QWidget;
class ShiftCloseDialog;

class ClosingButtons : public QObject {
    Q_OBJECT
public:
    // Builds the buttons into the main window (objectName "Form1").
    ClosingButtons(const Services& services, QWidget* window);

    void ShiftCloseClicked();  // Command7
    void ShiftViewClicked();   // Command8
    void DayCloseClicked();    // Command9
    void ReportClicked();      // Command10

    // The window open at the moment, if any.
    QDialog* OpenWindow() const { return open_ && open_->isVisible() ? open_.data() : nullptr; }
    // The last day close's slip while it is open.
    QDialog* DaySlipWindow() const { return daySlip_; }

private:
    void loginChanged(LoginState current);
    void showFor(LoginState state);
    ShiftCloseDialog* openShiftClose();
    void closeDay();
    void show(QDialog* dialog);
    QDateTime now() const;
    // The books read on to their last line; false (the reason shown) when they cannot be.
    bool readBooks(const QString& title);
    // The slip and report windows; null (the reason shown) when they cannot be loaded.
    const ClosingPaper::Windows* paper(const QString& title);

    Services services_;
    QWidget* window_;
    QPushButton* buttons_[4] = {};
    // Read once and on from there: a login or a close reads the new lines only.
    ShiftState state_;
    int dayStart_ = 360;
    QPointer<QDialog> open_;
    QPointer<QDialog> daySlip_;
};
