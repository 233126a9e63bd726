#pragma once
// Form23, 库存: the stock list as it stands now, with each item's value at 进价 and the
// total; the items at or below their level are marked. The same table as the report's.

#include <QDialog>

#include "Services.h"

class QLabel;
class QTableWidget;

class StockListDialog : public QDialog {
    Q_OBJECT
public:
    explicit StockListDialog(const Services& services, QWidget* parent = nullptr);

    void Reload();

private:
    Services services_;
    QTableWidget* list_ = nullptr;
    QLabel* total_ = nullptr;
};
