#pragma once
// Form5, where the logged-in cashier changes his or her own password after proving the
// current one.

#include <QDialog>

struct Services;

class CashierPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit CashierPasswordDialog(const Services& services, QWidget* parent = nullptr);
};
