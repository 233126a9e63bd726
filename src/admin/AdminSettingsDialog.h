#pragma once
// Form4, the administrator settings: the administrator password, the five cashier
// accounts and the ten table prices, read from and saved to the settings file. It changes
// nothing in the running program; it closes at the administrator's logout.

#include <QDialog>
#include <QPointer>
#include <memory>

#include "Services.h"

class AccountsDialog;
class GoodsCatalogueDialog;
class PriceEditor;
class RosterEditor;
class VoidDialog;

class AdminSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Runs the opening sequence (roster, prices, save buttons disabled).
    explicit AdminSettingsDialog(const Services& services, QWidget* parent = nullptr);
    ~AdminSettingsDialog() override;

    void VerifyAdminPassword();  // Command1
    void ChangeAdminPassword();  // Command2
    void ShowVoids();            // Command10: the void list (Form7)
    void ShowAccounts();         // Command11: the accounts owing (Form8)
    void ShowGoods();            // Command13: the catalogue of goods (Form20)

protected:
    // Escape must not close the window: only its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Services services_;
    std::unique_ptr<RosterEditor> roster_;
    std::unique_ptr<PriceEditor> prices_;
    QPointer<VoidDialog> voids_;
    QPointer<AccountsDialog> accounts_;
    QPointer<GoodsCatalogueDialog> goods_;
};
