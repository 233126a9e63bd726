/*
 * Builds a window from a table of named controls and fills it, during construction, with the
 * accounts the journal reports as owing. The constructor finds its widgets by the names in that
 * table, so renaming a control there means changing the lookup too. LoadAccounts uses both member
 * pointers and the prepared columns, so it has to run after they are set. When the login leaves
 * the administrator state, the window closes itself.
 */
#include "AccountsDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "Books.h"
#include "FixedWindow.h"
#include "LoginStatus.h"
#include "PaymentEvents.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("挂账查询");
// The right margin is 120, like the left: the list ends at 120 + 5760 = 5880 and the button at
// 4305 + 1575 = 5880.
constexpr double kClientW = 6000, kClientH = 4680;

// clang-format off
const std::array<ControlSpec, 4> kForm8{{
    {"Label1", ControlKind::AutoLabel, QStringLiteral("尚未还清的挂账："), 120, 120, 1440, 180, nullptr},
    {"List1", ControlKind::List, QString(), 120, 360, 5760, 3000, nullptr},
    {"Label2", ControlKind::Label, QString(), 120, 3480, 5760, 360, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("关 闭"), 4305, 4020, 1575, 495, nullptr},
}};
// clang-format on

const QStringList kColumns{QStringLiteral("挂账人"), QStringLiteral("挂账合计"),
                           QStringLiteral("已还款"), QStringLiteral("尚欠")};
const QString kNoJournal = QStringLiteral("账本不可用，无法查询挂账。");
const QString kTotal = QStringLiteral("共 %1 人尚欠 %2 元。");

}  // namespace

AccountsDialog::AccountsDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> controls =
        BuildFixedWindow(this, QStringLiteral("Form8"), kCaption, kClientW, kClientH, kForm8);
    list_ = qobject_cast<QTableWidget*>(controls.value(QStringLiteral("List1")));
    total_ = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label2")));
    list_->setColumnCount(int(kColumns.size()));
    list_->setHorizontalHeaderLabels(kColumns);
    list_->setAccessibleName(QStringLiteral("尚未还清的挂账"));
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1"))),
            &QPushButton::clicked, this, &QWidget::close);
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState previous, LoginState current) {
                    if (previous == LoginState::Administrator && current != previous) close();
                });
    }
    LoadAccounts();
    list_->setFocus();
}

void AccountsDialog::LoadAccounts() {
    // Emptying the list first means a repeated call leaves no old rows behind, even when it stops
    // at the missing journal.
    list_->setRowCount(0);
    if (!services_.Journal) {
        total_->setText(kNoJournal);
        return;
    }
    const QList<OpenAccounts::Account> owing = services_.Journal->Accounts().Owing();
    list_->setRowCount(int(owing.size()));
    Money total;
    for (int i = 0; i < owing.size(); ++i) {
        const OpenAccounts::Account& a = owing[i];
        const QStringList cells{a.Name, a.Charged.Text(), a.Repaid.Text(), a.Owed().Text()};
        // The order of the cells must match kColumns. The table takes ownership of each item.
        for (int c = 0; c < cells.size(); ++c) list_->setItem(i, c, new QTableWidgetItem(cells[c]));
        total += a.Owed();
    }
    list_->resizeColumnsToContents();
    if (list_->rowCount() > 0) list_->selectRow(0);
    // Chained arg() calls fill the lowest marker first, so the count lands in %1 and the sum in
    // %2.
    total_->setText(kTotal.arg(owing.size()).arg(total.Text()));
}
