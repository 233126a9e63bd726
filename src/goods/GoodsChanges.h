#pragma once
// Tells every window that shows a table's goods (the checkout, the picker) that they
// changed, whichever window changed them.

#include <QObject>

class GoodsChanges : public QObject {
    Q_OBJECT
public:
    static GoodsChanges& Instance();

signals:
    void Changed(int table);
};
