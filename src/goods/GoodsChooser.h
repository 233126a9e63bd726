#pragma once
// Choosing goods from the catalogue, for every window that sells them (the table's goods
// and the counter sale): a search by name or pinyin initials whose list follows the
// typing, a code field for a barcode scanner (it types the code and Enter), a quantity
// and 加入. Built from one table into the window at the place it gives. It only chooses:
// what a choice does (a line on a table, a line of a sale) is the window's.
//
// Enter never does more than add the item chosen: in the code field it adds the item of
// the code, in the search, the list and the quantity it adds the item selected. An unknown
// code says so on the window's status line and adds nothing.

#include <QObject>
#include <QString>

#include "HallState.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class Goods;
struct GoodsItem;

class GoodsChooser : public QObject {
    Q_OBJECT
public:
    static constexpr double kWidth = 4455;
    static constexpr double kHeight = 3975;
    // The most one line may hold.
    static constexpr int kMaxQuantity = TableGoodsEntry::kMaxQuantity;

    // Builds the frame into window at x, y twips; the status line shows what each step did.
    GoodsChooser(QWidget* window, double x, double y, Goods& goods, QLabel* status);

    // The search again from the catalogue as it is now (after the window comes forward).
    void Refresh();
    // Where the keyboard starts: the search, or the code field for a scanner.
    QLineEdit* SearchField() const { return search_; }
    QLineEdit* CodeField() const { return code_; }
    QWidget* Last() const;

    // What the operator typed as a quantity: a whole number 1..9999, or 0 after saying
    // what is wrong on the status line.
    int Quantity();
    // Says text on the status line; red for a refusal.
    void Tell(const QString& text, bool refused);

    // The items the list shows, in order, by their number.
    QList<qint64> Shown() const;

signals:
    // The operator chose quantity of item number; the window adds it and says so.
    void Chosen(qint64 itemId, int quantity);

private:
    void search();
    void addSelected();
    void addByCode();
    void moveSelection(int step);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Goods& goods_;
    QLabel* status_;
    QLineEdit* search_ = nullptr;    // Text11
    QLineEdit* code_ = nullptr;      // Text12
    QTableWidget* list_ = nullptr;   // List11
    QLineEdit* quantity_ = nullptr;  // Text13
    QPushButton* add_ = nullptr;     // Command11
    QLabel* unit_ = nullptr;         // Label53
};
