#pragma once
// Form2, the checkout dialog: shows a copy of one table's figures and the amount due,
// takes the amount received, shows the change, and on 完 成 resets the table and appends
// the day-log record. Modeless, at most one (the main window keeps it single).

#include <QDialog>
#include <optional>
#include <vector>

#include "Books.h"
#include "DayLog.h"
#include "GoodsLine.h"
#include "Services.h"

class QCheckBox;
class QComboBox;
class QLabel;
struct JournalEvent;
struct PaymentInput;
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
    // The journal's line for this checkout, or nothing after telling the operator what
    // must be corrected first (a 挂账 without a name, 优惠 without a reason...).
    std::optional<JournalEvent> CheckoutEventOrProblem();
    // The payment as entered, reckoned on the grand total when the table has goods.
    PaymentInput paymentInput() const;
    // The goods on the table being settled (none without the goods service).
    QList<GoodsLine> tableGoods() const;
    void paymentChanged();
    void ReportUnwrittenRecord(const AppendResult& result);
    void showChange(const QString& text);
    void keepUnitsClear();

    Services services_;
    QLabel* tableNumber_ = nullptr;        // Label2
    QLabel* openTime_ = nullptr;           // Label5
    QLabel* hours_ = nullptr;              // Label7
    QLabel* minutes_ = nullptr;            // Label9
    QLabel* amountDue_ = nullptr;          // Label12
    QLabel* change_ = nullptr;             // Label17
    QLineEdit* received_ = nullptr;        // Text1
    QPushButton* finish_ = nullptr;        // Command1
    QPushButton* cancel_ = nullptr;        // Command2
    QComboBox* methods_ = nullptr;         // Combo1
    QComboBox* platforms_ = nullptr;       // Combo2
    QLineEdit* voucherCode_ = nullptr;     // Text2
    QLineEdit* accountName_ = nullptr;     // Text3
    QCheckBox* split_ = nullptr;           // Check1
    QComboBox* secondMethods_ = nullptr;   // Combo3
    QLineEdit* secondAmount_ = nullptr;    // Text4
    QLineEdit* roundOff_ = nullptr;        // Text5
    QLineEdit* discount_ = nullptr;        // Text6
    QLineEdit* discountReason_ = nullptr;  // Text7
    // Copies taken when the dialog is filled, like the figures the labels show.
    QString unitPrice_;
    qint64 openedWallMs_ = 0;
    bool finished_ = false;
    std::vector<std::vector<QWidget*>> figureRows_;  // figures and the units after them
};
