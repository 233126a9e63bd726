#pragma once
// How a bill is paid, for every window that takes money for the hall: the checkout and the
// counter sale. Two frames, 支付方式 (method, platform, voucher code, 挂账 name, a split
// into two methods) and 减免 (抹零, 优惠 with its reason), built from one table into the
// window at the place it gives. The window keeps the amount to pay and the amount
// received; the frame hands out what was chosen as a PaymentInput.

#include <QObject>
#include <QString>

#include "Payment.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

class PaymentFrame : public QObject {
    Q_OBJECT
public:
    // The two frames one above the other, in twips.
    static constexpr double kWidth = 2895;
    static constexpr double kHeight = 4455;

    // Builds the frames into window (which carries its objectName) with their top-left
    // corner at x, y twips. Their fields follow `before` in the focus order.
    PaymentFrame(QWidget* window, double x, double y, QWidget* before);

    // What the operator chose, for an amount to pay and an amount received as typed.
    PaymentInput Input(const QString& dueText, const QString& receivedText) const;
    // The last field in the focus order (what the window's next control follows).
    QWidget* First() const;
    QWidget* Last() const;

signals:
    // Any field changed: the change shown must be reckoned again.
    void Changed();
    // Enter in the second amount: finish, as Enter in the first amount does.
    void FinishAsked();

private:
    void methodsChanged();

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
};
