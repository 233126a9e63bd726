#pragma once
// Form24, the goods of one table in use: the chooser (search, code field, quantity) on the
// left, the table's goods on the right with their total and 撤销 for a line put on by
// mistake (asks the reason). Every line put on or taken off is on disk, with its journal
// line, before the list shows it. One picker at a time, for one table; it closes when its
// table is settled or the operator logs out. Escape closes it; Enter never settles.

#include <QDialog>
#include <QPointer>

#include "Services.h"

class GoodsChooser;
class QLabel;
class QPushButton;
class QTableWidget;

class GoodsPicker : public QDialog {
    Q_OBJECT
public:
    GoodsPicker(const Services& services, int table, QWidget* parent = nullptr);

    // Shows the picker of table n, closing one open for another table; an open one for
    // the same table comes forward unchanged.
    static GoodsPicker* ShowFor(const Services& services, int n, QWidget* parent);
    // The picker open at the moment, if any.
    static GoodsPicker* Open();

    int Table() const { return table_; }
    // Puts quantity of item number on the table (what the chooser's 加入 does).
    bool Add(qint64 itemId, int quantity);
    // Command12: takes the line chosen off the table, asking the reason first.
    void RemoveChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLines();

    Services services_;
    int table_;
    GoodsChooser* chooser_ = nullptr;
    QTableWidget* lines_ = nullptr;  // List12
    QLabel* total_ = nullptr;        // Label45
    QLabel* status_ = nullptr;       // Label47
    QPushButton* remove_ = nullptr;  // Command12
    static QPointer<GoodsPicker> open_;
};
