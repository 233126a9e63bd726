#pragma once
// Form25, a sale at the counter without a table (a drink bought at the desk): goods chosen
// as for a table, paid at once with the same methods as a checkout. What is sold is one
// 零售 line of the journal, written before the window says it is done; no day-file record
// (the day files keep the tables' checkouts). Nothing is kept before 完 成: the basket is
// the window's, and closing it sells nothing. The window closes at every logout.

#include <QDialog>
#include <QList>

#include "GoodsLine.h"
#include "Services.h"

class GoodsChooser;
class PaymentFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CounterSaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CounterSaleDialog(const Services& services, QWidget* parent = nullptr);

    // Puts quantity of item number in the basket (what the chooser's 加入 does).
    bool Add(qint64 itemId, int quantity);
    // Command12: the basket's line chosen out again.
    void RemoveChosen();
    void UpdateChange();
    // Command14 and Enter in the amount received: records the sale and closes.
    void FinishSale();
    const QList<GoodsLine>& Basket() const { return basket_; }
    // Closes without asking, selling nothing (a logout, the program's end).
    void Discard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showBasket();
    PaymentInput paymentInput() const;

    Services services_;
    QList<GoodsLine> basket_;
    GoodsChooser* chooser_ = nullptr;
    PaymentFrame* payment_ = nullptr;
    QTableWidget* lines_ = nullptr;      // List12
    QLabel* total_ = nullptr;            // Label45
    QLabel* status_ = nullptr;           // Label47
    QPushButton* remove_ = nullptr;      // Command12
    QLineEdit* received_ = nullptr;      // Text14
    QLabel* change_ = nullptr;           // Label51
    QCheckBox* printReceipt_ = nullptr;  // Check2
    bool finished_ = false;
};
