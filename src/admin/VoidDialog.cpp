// The list is read from the journal each time it is shown or a void is made, never kept
// apart from it: whether a checkout is voided is what the journal says, so a second void
// is refused even when the list on screen is stale.

#include "VoidDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "Books.h"
#include "Clock.h"
#include "FixedWindow.h"
#include "LoginStatus.h"
#include "PaymentEvents.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("作废结账");
// Width and height of the client area, in the same unit as the positions in kForm7.
constexpr double kClientW = 9000, kClientH = 5880;

// clang-format off
const std::array<ControlSpec, 11> kForm7{{
    {"Label1", ControlKind::AutoLabel, QStringLiteral("账本中最近的结账（新的在上）："), 120, 120, 2700, 180, nullptr},
    {"List1", ControlKind::List, QString(), 120, 360, 8760, 3000, nullptr},
    {"Label2", ControlKind::AutoLabel, QStringLiteral("作废原因："), 120, 3540, 900, 180, nullptr},
    {"Text1", ControlKind::LineEdit, QString(), 1200, 3480, 7680, 315, nullptr},
    {"Check1", ControlKind::CheckBox, QStringLiteral("已退款"), 120, 3960, 1080, 315, nullptr},
    {"Label3", ControlKind::AutoLabel, QStringLiteral("退款方式："), 1440, 4020, 900, 180, nullptr},
    {"Combo1", ControlKind::ComboBox, QString(), 2400, 3960, 1575, 315, nullptr},
    {"Label4", ControlKind::Label, QString(), 120, 4440, 8760, 600, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("作 废"), 5520, 5220, 1575, 495, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("关 闭"), 7305, 5220, 1575, 495, nullptr},
    {"Label5", ControlKind::AutoLabel, QStringLiteral("作废只在账本中新增一行，不删除、不改写任何记录，也不写日志文件。"), 120, 5340, 5280, 180, nullptr},
}};
// clang-format on

const QStringList kColumns{QStringLiteral("序号"), QStringLiteral("结账时间"),
                           QStringLiteral("桌号"), QStringLiteral("收银员"),
                           QStringLiteral("实收"), QStringLiteral("支付"),
                           QStringLiteral("状态")};
const QString kVoided = QStringLiteral("已作废");

const QString kOnlyAdministrator = QStringLiteral("只有管理员可以作废结账。");
const QString kNoJournal = QStringLiteral("账本不可用，无法作废结账。");
const QString kChooseFirst = QStringLiteral("请先在列表中选择要作废的结账。");
const QString kReasonRequired = QStringLiteral("请填写作废原因。");
const QString kNotFound = QStringLiteral("账本中找不到第%1号结账。");
const QString kAlreadyVoided = QStringLiteral("第%1号结账已经作废，不能再次作废。");
// %3 to %6 are filled by a single arg call in VoidSelected, so a percent sign in the cashier's
// name is not taken for a placeholder.
const QString kConfirm =
    QStringLiteral("确定作废第%1号结账吗？\n%2号桌，收银员 %3，实收 %4 元（%5）。\n%6");
const QString kRefundNote = QStringLiteral("已用%1退款 %2 元。");
const QString kNoRefundNote = QStringLiteral("没有退款。");
const QString kNotRecorded = QStringLiteral("作废没有记录，账本未改变。\n原因：%1");
const QString kRecorded = QStringLiteral("第%1号结账已作废，已写入账本。");
// For a void that was accepted but is not in the journal yet; %2 is the reason Record gave.
// kNotRecorded is the other case, where nothing was kept at all.
const QString kKept = QStringLiteral(
    "第%1号结账已作废。账本暂时无法写入，作废记录已保存在球桌状态文件中，"
    "将在下一次写入账本时补写。\n原因：%2");
const QString kVoidsNone = QStringLiteral("作废合计：无");
const QString kVoidsTotal = QStringLiteral("作废合计（按收银员）：%1");

}  // namespace

VoidDialog::VoidDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> controls =
        BuildFixedWindow(this, QStringLiteral("Form7"), kCaption, kClientW, kClientH, kForm7);
    list_ = qobject_cast<QTableWidget*>(controls.value(QStringLiteral("List1")));
    reason_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text1")));
    refunded_ = qobject_cast<QCheckBox*>(controls.value(QStringLiteral("Check1")));
    refundMethod_ = qobject_cast<QComboBox*>(controls.value(QStringLiteral("Combo1")));
    voidsByCashier_ = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label4")));
    void_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1")));
    voidsByCashier_->setWordWrap(true);
    voidsByCashier_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    list_->setColumnCount(int(kColumns.size()));
    list_->setHorizontalHeaderLabels(kColumns);
    list_->setAccessibleName(QStringLiteral("最近的结账"));
    reason_->setAccessibleName(QStringLiteral("作废原因"));
    reason_->setMaxLength(60);
    refundMethod_->setAccessibleName(QStringLiteral("退款方式"));
    qobject_cast<QLabel*>(controls.value(QStringLiteral("Label2")))->setBuddy(reason_);
    qobject_cast<QLabel*>(controls.value(QStringLiteral("Label3")))->setBuddy(refundMethod_);
    // OnAccount is not offered as a way to refund. The method's number is stored with each entry,
    // and VoidSelected turns it back into a PayMethod, so the order and wording of the entries do
    // not matter.
    for (PayMethod method : AllMethods())
        if (method != PayMethod::OnAccount) refundMethod_->addItem(MethodText(method), int(method));

    connect(void_, &QPushButton::clicked, this, &VoidDialog::VoidSelected);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2"))),
            &QPushButton::clicked, this, &QWidget::close);
    connect(refunded_, &QCheckBox::toggled, this, &VoidDialog::refundChanged);
    // The window closes as soon as the administrator's login ends or changes to another state. A
    // change that starts from any other state is ignored. Without a login service nothing is
    // connected, and VoidSelected refuses the void.
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState previous, LoginState current) {
                    if (previous == LoginState::Administrator && current != previous) close();
                });
    }
    // Called once by hand because toggled is not raised for the initial state; an unticked box
    // must start with the method disabled.
    refundChanged();
    LoadCheckouts();
    list_->setFocus();
}

void VoidDialog::refundChanged() { refundMethod_->setEnabled(refunded_->isChecked()); }

// Fills the table and the totals per cashier from the journal in one go, so both reflect the same
// moment. The rows are dropped first, so without a journal the list is left empty and the label
// tells why. Also run after each void, which makes the new state visible.
void VoidDialog::LoadCheckouts() {
    list_->setRowCount(0);
    if (!services_.Journal) {
        voidsByCashier_->setText(kNoJournal);
        return;
    }
    const QList<Books::CheckoutEntry> recent = services_.Journal->RecentCheckouts(kShown);
    list_->setRowCount(int(recent.size()));
    // Newest first: the one just settled at the top.
    for (int i = 0; i < recent.size(); ++i) {
        // RecentCheckouts is read from its end: with 3 entries, rows 0, 1 and 2 show entries 2, 1
        // and 0.
        const Books::CheckoutEntry& entry = recent[recent.size() - 1 - i];
        const JournalLine& line = entry.Line;
        const QStringList cells{QString::number(line.Seq),
                                line.When.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                QString::number(line.Table),
                                line.Operator,
                                Money::FromFen(line.AmountFen).Text(),
                                PaymentSummary(line),
                                entry.Voided ? kVoided : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The sequence number goes on every cell, so selectedSeq can read it from whichever
            // selected cell comes first.
            item->setData(Qt::UserRole, line.Seq);
            list_->setItem(i, c, item);
        }
    }
    list_->resizeColumnsToContents();
    if (list_->rowCount() > 0) list_->selectRow(0);

    QStringList parts;
    const QMap<QString, Money> totals = services_.Journal->VoidTotals().Totals();
    // QMap runs through its keys in order, so the cashiers appear sorted by name and not by time
    // of void.
    for (auto it = totals.begin(); it != totals.end(); ++it)
        parts.append(QStringLiteral("%1 %2 元").arg(it.key(), it.value().Text()));
    voidsByCashier_->setText(parts.isEmpty() ? kVoidsNone
                                             : kVoidsTotal.arg(parts.join(QStringLiteral("；"))));
}

// Gives 0 when nothing is selected, which VoidSelected takes as “no choice made”.
qint64 VoidDialog::selectedSeq() const {
    const QList<QTableWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return 0;
    return chosen.first()->data(Qt::UserRole).toLongLong();
}

// Checks the login, the journal, the selection, the reason and then the checkout itself, stopping
// with a message at the first that fails. Only after the question is answered with yes is anything
// recorded. The login is tested here as well as in the Changed handler, since the window can be
// opened without an administrator.
void VoidDialog::VoidSelected() {
    Prompter& prompts = *services_.Prompts;
    if (!services_.Login || services_.Login->State() != LoginState::Administrator) {
        prompts.ShowMessage(kOnlyAdministrator, kCaption);
        return;
    }
    if (!services_.Journal) {
        prompts.ShowMessage(kNoJournal, kCaption);
        return;
    }
    const qint64 seq = selectedSeq();
    if (seq <= 0) {
        prompts.ShowMessage(kChooseFirst, kCaption);
        return;
    }
    // Trimmed first, so a reason made only of spaces counts as missing.
    const QString reason = reason_->text().trimmed();
    if (reason.isEmpty()) {
        prompts.ShowMessage(kReasonRequired, kCaption);
        reason_->setFocus();
        return;
    }
    // Asked of the journal itself, not of the list on screen.
    Books::CheckoutEntry entry;
    if (!services_.Journal->FindCheckout(seq, &entry)) {
        prompts.ShowMessage(kNotFound.arg(seq), kCaption);
        return;
    }
    // The list may be older than the journal, so it is reloaded to show the checkout as voided.
    if (entry.Voided) {
        prompts.ShowMessage(kAlreadyVoided.arg(seq), kCaption);
        LoadCheckouts();
        return;
    }
    // Taken once, before the question, so that what is recorded is what the user confirmed. The
    // method is read even when no refund was made; the refunded flag is passed along with it. The
    // refund named in the question is the full amount of the checkout, as there is no field for a
    // part of it.
    const bool refunded = refunded_->isChecked();
    const PayMethod method = PayMethod(refundMethod_->currentData().toInt());
    const QString amount = Money::FromFen(entry.Line.AmountFen).Text();
    const QString refund = refunded ? kRefundNote.arg(MethodText(method), amount) : kNoRefundNote;
    if (!prompts.AskYesNo(kConfirm.arg(seq)
                              .arg(entry.Line.Table)
                              .arg(entry.Line.Operator, amount, PaymentSummary(entry.Line), refund),
                          kCaption))
        return;

    QString error;
    // Built from the line that FindCheckout returned, not from the texts in the table, and under
    // the name of the operator logged in now.
    const JournalEvent event =
        VoidEvent(services_.Login->OperatorName(), entry.Line, reason, refunded, method);
    // On failure the reason and the refund choice stay in the form, ready for another try.
    if (!services_.Journal->Record(event, services_.Time->Now(), &error)) {
        prompts.ShowMessage(kNotRecorded.arg(error), kCaption);
        return;
    }
    // Success has two outcomes: the void is in the journal, or it was kept elsewhere to be written
    // later. LastInJournal tells them apart and refers to the Record call just made, so no other
    // Record may come between them.
    prompts.ShowMessage(
        services_.Journal->LastInJournal() ? kRecorded.arg(seq) : kKept.arg(seq).arg(error),
        kCaption);
    // Cleared only after a void was accepted, so that its reason and refund do not carry over to
    // the next checkout. Unticking the box also disables the method again through refundChanged.
    reason_->clear();
    refunded_->setChecked(false);
    LoadCheckouts();
}

// Escape has to be caught before the base class, because QDialog would reject and close the window
// on it.
void VoidDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing: only 关 闭 and the close box leave.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
