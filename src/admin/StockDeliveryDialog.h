#pragma once
// Form21, 入库: a delivery of one item booked into its stock: the quantity (whole, from 1),
// the cost price per unit if known (the item's 进价 is proposed) and a note. Each delivery
// is one journal line; the window stays open for the next one and shows the stock after it.

#include <QDialog>

#include "Services.h"

class QLabel;
class QLineEdit;

class StockDeliveryDialog : public QDialog {
    Q_OBJECT
public:
    StockDeliveryDialog(const Services& services, qint64 itemId, QWidget* parent = nullptr);

    // Command1: true when the delivery was kept.
    bool Deliver();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStock();

    Services services_;
    qint64 itemId_;
    QLabel* stock_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* cost_ = nullptr;
    QLineEdit* note_ = nullptr;
};
