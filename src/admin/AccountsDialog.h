#pragma once
// Form8, the accounts still owing: every name a checkout was put on account (挂账) for,
// what was charged, what has been repaid (还款) and what is still owed, read from the
// journal in one pass. Read-only; repayments are recorded in the cash window (Form6).

#include <QDialog>

#include "Services.h"

class QLabel;
class QTableWidget;

class AccountsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountsDialog(const Services& services, QWidget* parent = nullptr);
    void LoadAccounts();

private:
    Services services_;
    QTableWidget* list_ = nullptr;  // List1
    QLabel* total_ = nullptr;       // Label2
};
