#pragma once
// Form6, money in and out of the drawer besides checkouts, for the operator logged in:
// 备用金 put in (the float), 支出 taken out (with its reason) and 还款, a 挂账 repaid
// (who, how much, how). Each is one journal line, kept on disk before the window says it
// is recorded. The window closes at every logout.

#include <QDialog>

#include "PaymentEvents.h"
#include "Services.h"

class QComboBox;
class QLabel;
class QLineEdit;

class CashDialog : public QDialog {
    Q_OBJECT
public:
    enum class Entry { CashIn, CashOut, Repayment };  // the order of Combo1

    explicit CashDialog(const Services& services, QWidget* parent = nullptr);

    // Command1: checks what was typed and records it.
    void RecordEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void entryChanged();
    void showOwed();
    // Reads the accounts owing from the journal again (one pass).
    void readAccounts();

    Services services_;
    QComboBox* entry_ = nullptr;    // Combo1
    QLineEdit* amount_ = nullptr;   // Text1
    QLineEdit* reason_ = nullptr;   // Text2
    QComboBox* account_ = nullptr;  // Combo2, editable: the names owing, or one typed
    QLabel* owed_ = nullptr;        // Label7
    QComboBox* method_ = nullptr;   // Combo3
    // As read when the window opened and after each entry; read again before a repayment.
    OpenAccounts accounts_;
};
