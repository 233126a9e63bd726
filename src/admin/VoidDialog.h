#pragma once
// Form7, the administrator's void list: the journal's latest checkouts, newest first; one
// chosen, a reason given and whether money went back and how, 作 废 appends a void line
// naming the checkout's number. Nothing is deleted or rewritten, the day file is not
// touched, and a checkout already voided cannot be voided again. Only the administrator
// voids: the window closes at the administrator's logout and refuses anyone else.

#include <QDialog>

#include "Services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class VoidDialog : public QDialog {
    Q_OBJECT
public:
    // How many of the latest checkouts the list offers.
    static constexpr int kShown = 200;

    explicit VoidDialog(const Services& services, QWidget* parent = nullptr);

    // Reads the journal's latest checkouts and the voids so far again.
    void LoadCheckouts();
    // Command1: voids the chosen checkout after the checks and a confirmation.
    void VoidSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 selectedSeq() const;
    void refundChanged();

    Services services_;
    QTableWidget* list_ = nullptr;       // List1
    QLineEdit* reason_ = nullptr;        // Text1
    QCheckBox* refunded_ = nullptr;      // Check1
    QComboBox* refundMethod_ = nullptr;  // Combo1
    QLabel* voidsByCashier_ = nullptr;   // Label4
    QPushButton* void_ = nullptr;        // Command1
};
