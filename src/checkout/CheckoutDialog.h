#pragma once
// Form2, the checkout dialog: shows a copy of one table's figures and the amount due,
// takes the amount received, shows the change, and on 完 成 resets the table and appends
// the day-log record. Modeless, at most one (the main window keeps it single).

#include <QDialog>

struct Services;

class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CheckoutDialog(const Services& services, QWidget* parent = nullptr);

    // Fill for table n (in use), keeping the amount received and the change shown.
    void OpenCheckout(int n);
    void UpdateChange();
    void FinishCheckout();
};
