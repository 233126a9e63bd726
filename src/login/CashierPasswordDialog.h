#pragma once
// Form5, where the logged-in cashier changes his or her own password after proving the
// current one, in the password frame it shares with the administrator's dialog.

#include <QDialog>

#include "PasswordFrame.h"
#include "Services.h"

class CashierPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit CashierPasswordDialog(const Services& services, QWidget* parent = nullptr);

protected:
    // Escape must not close the window: only its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool matchesCashier(const QString& stored) const;
    PasswordFrame::PasswordWrite storeForCashier(const QString& stored, QString* problem);

    Services services_;
};
