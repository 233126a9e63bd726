#pragma once
// 交班: the blind count first (the cash counted, optionally note by note, and what is handed
// over), and only then, method by method, expected against counted with the difference.
// The close is one journal line; it is saved once, and above the administrator's limit only
// with the administrator's password. Tables in use never block it: they are carried over.

#include <QDialog>
#include <QList>
#include <optional>

#include "BooksSettings.h"
#include "Services.h"
#include "ShiftClose.h"
#include "Slip.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ShiftCloseDialog : public QDialog {
    Q_OBJECT
public:
    ShiftCloseDialog(const Services& services, QWidget* parent = nullptr);
    // With the books already read up to now by the caller (read on here to the last line).
    ShiftCloseDialog(const Services& services, const ShiftState& state, QWidget* parent = nullptr);

    // The figures could be read; otherwise the reason was shown and the dialog is useless.
    bool Ready() const { return ready_; }
    bool Saved() const { return saved_; }

    // The notes and coins of the counting grid, in yuan.
    static QStringList Denominations();

signals:
    void Closed();  // the close is in the books

private:
    void gridChanged();
    void nextClicked();
public slots:
    void saveClicked();

private:
    void slipClicked();
    std::optional<qint64> readAmount(QLineEdit* edit, const QString& what);
    bool administratorAgrees();
    QString operatorName() const;

    Services services_;
    BooksSettings settings_;
    ShiftState state_;
    ShiftCount count_;
    QList<CountLine> lines_;
    Slip closeSlip_;  // the slip of the saved close, as the journal holds it
    bool ready_ = false;
    bool counted_ = false;
    bool saved_ = false;
    QLineEdit* cash_ = nullptr;
    QLineEdit* handedOver_ = nullptr;
    QList<QLineEdit*> grid_;
    QLabel* gridSum_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* compare_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* slip_ = nullptr;
};
