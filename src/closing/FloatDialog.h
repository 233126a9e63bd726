#pragma once
// 接班: the first login after a shift close confirms the float left in the drawer, proposed
// as the cash counted at the close minus what was handed over. The amount confirmed is the
// new shift's float (a 备用金 line marked as the float); cancelled, it is asked again at the
// next login.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

class FloatDialog : public QDialog {
    Q_OBJECT
public:
    FloatDialog(qint64 proposedFen, QWidget* parent = nullptr);
    // The amount confirmed, in fen, once 确定 was pressed on a valid amount.
    std::optional<qint64> Confirmed() const { return confirmed_; }

private:
    void okClicked();
    QLineEdit* amount_ = nullptr;
    QLabel* problem_ = nullptr;
    std::optional<qint64> confirmed_;
};
