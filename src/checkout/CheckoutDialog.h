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

class PaymentFrame;
class QCheckBox;
class QLabel;
class QTableWidget;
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
    PaymentInput paymentInput() const;
    // The goods on the table as the dialog shows them, with their total and the grand
    // total (the table's charge and the goods): read again whenever they change.
    void showGoods(bool reckonChange = true);
    QList<GoodsLine> tableGoods() const;
    void AddGoodsClicked();
    void ReportUnwrittenRecord(const AppendResult& result);
    void showChange(const QString& text);
    void keepUnitsClear();

    Services services_;
    QLabel* tableNumber_ = nullptr;      // Label2
    QLabel* openTime_ = nullptr;         // Label5
    QLabel* hours_ = nullptr;            // Label7
    QLabel* minutes_ = nullptr;          // Label9
    QLabel* amountDue_ = nullptr;        // Label12
    QLabel* change_ = nullptr;           // Label17
    QLineEdit* received_ = nullptr;      // Text1
    QPushButton* finish_ = nullptr;      // Command1
    QPushButton* cancel_ = nullptr;      // Command2
    QPushButton* addGoods_ = nullptr;    // Command3
    QTableWidget* goodsList_ = nullptr;  // List1
    QLabel* goodsTotal_ = nullptr;       // Label32
    QLabel* grandTotal_ = nullptr;       // Label35
    QCheckBox* printReceipt_ = nullptr;  // Check2
    PaymentFrame* payment_ = nullptr;    // Frame3 and Frame4
    // Copies taken when the dialog is filled, like the figures the labels show.
    QString unitPrice_;
    qint64 openedWallMs_ = 0;
    bool finished_ = false;
    QList<GoodsLine> shownGoods_;                    // the table's goods as last shown and billed
    std::vector<std::vector<QWidget*>> figureRows_;  // figures and the units after them
};
