#pragma once
// Form2, the checkout dialog: shows a copy of one table's figures and the amount due,
// takes the amount received, shows the change, and on 完 成 resets the table and appends
// the day-log record. Modeless, at most one (the main window keeps it single).

#include <QDialog>
#include <optional>
#include <vector>

#include "Books.h"
#include "DayLog.h"
#include "Services.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CheckoutDialog(const Services& services, QWidget* parent = nullptr);

    // Fill for table n (in use), keeping the amount received and the change shown.
    void OpenCheckout(int n);
    void UpdateChange();
    void FinishCheckout();

    // Shown as the change while the amount received is not a number.
    static QString NotANumberChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The checkout's journal event, or nothing when the payment cannot be settled as
    // entered (the problem is shown and the dialog stays open).
    std::optional<JournalEvent> CheckoutEventOrProblem();
    void ReportUnwrittenRecord(const AppendResult& result);
    void showChange(const QString& text);
    void keepUnitsClear();

    Services services_;
    QLabel* tableNumber_ = nullptr;  // Label2
    QLabel* openTime_ = nullptr;     // Label5
    QLabel* hours_ = nullptr;        // Label7
    QLabel* minutes_ = nullptr;      // Label9
    QLabel* amountDue_ = nullptr;    // Label12
    QLabel* change_ = nullptr;       // Label17
    QLineEdit* received_ = nullptr;  // Text1
    QPushButton* finish_ = nullptr;  // Command1
    QPushButton* cancel_ = nullptr;  // Command2
    bool finished_ = false;
    std::vector<std::vector<QWidget*>> figureRows_;  // figures and the units after them
};
