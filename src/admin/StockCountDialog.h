#pragma once
// Form22, 盘点: the counted stock of the items whose stock is counted, typed against the
// booked stock. Only the rows typed are saved, each as one 盘点 line with the booked, the
// counted and the difference; every typed row is checked before any is saved.

#include <QDialog>
#include <QSet>

#include "Services.h"

class QLabel;
class QTableWidget;

class StockCountDialog : public QDialog {
    Q_OBJECT
public:
    explicit StockCountDialog(const Services& services, QWidget* parent = nullptr);

    // Types a counted quantity into the item's row (as the administrator would).
    bool SetCounted(qint64 itemId, const QString& text);
    // Command1: true when every row typed was saved.
    bool SaveCount();
    // The booked stock again, the typed counts cleared.
    void Reload();

    static constexpr int kCountedColumn = 4;
    static constexpr int kDifferenceColumn = 5;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cellChanged(int row, int column);
    void showTotals();
    // The booked stock again; the counts of the rows saved cleared, the others kept.
    void refresh(const QSet<qint64>& saved);

    Services services_;
    QTableWidget* list_ = nullptr;
    QLabel* totals_ = nullptr;
    bool loading_ = false;
};
