#pragma once
// Form20, 商品管理: the administrator's catalogue of goods. The list shows every item with
// its stock; the frame below edits one item (a new one after 新 增). 保 存 checks the
// item, saves the whole catalogue file and says so only once the file was written; a
// refusal says what to correct and keeps what was typed. An item marked 停售 keeps its
// number, stock and name but is no longer offered for sale. From here the administrator books
// deliveries (入库), stock-takes (盘点) and opens the stock list (库存). It closes at the
// administrator's logout, unsaved edits lost.

#include <QDialog>

#include "GoodsCatalogue.h"
#include "Services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class GoodsCatalogueDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoodsCatalogueDialog(const Services& services, QWidget* parent = nullptr);

    // The item shown in the frame: 0 for a new one.
    qint64 EditedId() const { return editedId_; }
    // Whether the frame holds edits not saved (the save button's state).
    bool Edited() const;

    void NewItem();        // Command1
    bool SaveItem();       // Command2; true when the catalogue file was written
    void RemoveItem();     // Command3
    void ShowDelivery();   // Command4: 入库 of the item shown
    void ShowStockTake();  // Command5
    void ShowStock();      // Command6
    // Selects the item's row and shows it in the frame.
    void SelectItem(qint64 id);
    // The list again from the service's catalogue and stock.
    void Reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowChosen();
    void showItem(const GoodsItem* item);
    void setEdited(bool edited);
    // False when the administrator keeps the edits not saved.
    bool mayLeaveEdits();
    GoodsInput typed() const;
    void fillCategories(const QString& current);

    Services services_;
    GoodsCatalogue catalogue_;
    qint64 editedId_ = 0;
    bool loading_ = false;
    QTableWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* category_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* cost_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QCheckBox* counts_ = nullptr;
    QCheckBox* stopped_ = nullptr;
    QLineEdit* level_ = nullptr;
    QLabel* shown_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* delivery_ = nullptr;
};
