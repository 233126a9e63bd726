// What a repayment may be is asked of the journal at the moment it is recorded: the
// account must owe at least the amount, whatever the window showed when it opened.

#include "CashDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "Books.h"
#include "Clock.h"
#include "FixedWindow.h"
#include "LoginStatus.h"
#include "PaymentEvents.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("收支登记");
constexpr double kClientW = 4800, kClientH = 3660;

// Rows lie 420 apart: Row(5) is 2340, and its field of height 315 ends at 2655, above the buttons
// at 2880.
constexpr double Row(int k) { return 240 + k * 420; }
// The 60 sets a label of height 180 near the middle of its field of height 315.
constexpr double RowLabel(int k) { return Row(k) + 60; }

// clang-format off
const std::array<ControlSpec, 15> kForm6{{
    {"Label1", ControlKind::AutoLabel, QStringLiteral("类    型："), 240, RowLabel(0), 900, 180, nullptr},
    {"Combo1", ControlKind::ComboBox, QString(), 1200, Row(0), 2415, 315, nullptr},
    {"Label2", ControlKind::AutoLabel, QStringLiteral("金    额："), 240, RowLabel(1), 900, 180, nullptr},
    {"Text1", ControlKind::LineEdit, QString(), 1200, Row(1), 1335, 315, nullptr},
    {"Label3", ControlKind::AutoLabel, QStringLiteral("元"), 2640, RowLabel(1), 180, 180, nullptr},
    {"Label4", ControlKind::AutoLabel, QStringLiteral("原    因："), 240, RowLabel(2), 900, 180, nullptr},
    {"Text2", ControlKind::LineEdit, QString(), 1200, Row(2), 3360, 315, nullptr},
    {"Label5", ControlKind::AutoLabel, QStringLiteral("挂 账 人："), 240, RowLabel(3), 900, 180, nullptr},
    {"Combo2", ControlKind::ComboBox, QString(), 1200, Row(3), 2415, 315, nullptr},
    {"Label6", ControlKind::AutoLabel, QStringLiteral("尚    欠："), 240, RowLabel(4), 900, 180, nullptr},
    {"Label7", ControlKind::AutoLabel, QString(), 1200, RowLabel(4), 1335, 180, nullptr},
    {"Label8", ControlKind::AutoLabel, QStringLiteral("还款方式："), 240, RowLabel(5), 900, 180, nullptr},
    {"Combo3", ControlKind::ComboBox, QString(), 1200, Row(5), 2415, 315, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("登 记"), 1440, 2880, 1455, 495, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("关 闭"), 3105, 2880, 1455, 495, nullptr},
}};
// clang-format on

const QStringList kEntries{QStringLiteral("备用金（放入）"), QStringLiteral("支出（取出）"),
                           QStringLiteral("还款（挂账）")};
const QString kNotLoggedIn = QStringLiteral("请先登录。");
const QString kNoJournal = QStringLiteral("账本不可用，无法登记。");
const QString kBadAmount = QStringLiteral("金额必须是大于 0 的数字，最多两位小数。");
const QString kReasonRequired = QStringLiteral("支出必须填写原因。");
const QString kNameRequired = QStringLiteral("还款必须填写挂账人。");
const QString kNothingOwed = QStringLiteral("“%1”没有未还清的挂账。");
const QString kMoreThanOwed = QStringLiteral("还款金额超过“%1”尚欠的 %2 元。");
const QString kNotRecorded = QStringLiteral("没有登记，账本未改变。\n原因：%1");
const QString kRecorded = QStringLiteral("已登记：%1 %2 元。");
const QString kKept = QStringLiteral(
    "已登记：%1 %2 元。账本暂时无法写入，这一行已保存在球桌状态文件中，将在下一次写入账本时补写。"
    "\n原因：%3");
const QString kYuan = QStringLiteral("%1 元");

}  // namespace

CashDialog::CashDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    // The controls are looked up by the names in kForm6. A name that does not match, or a control
    // of another type, gives a null pointer that the lines below would use, so both places must
    // change together.
    const QHash<QString, QWidget*> controls =
        BuildFixedWindow(this, QStringLiteral("Form6"), kCaption, kClientW, kClientH, kForm6);
    entry_ = qobject_cast<QComboBox*>(controls.value(QStringLiteral("Combo1")));
    amount_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text1")));
    reason_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text2")));
    account_ = qobject_cast<QComboBox*>(controls.value(QStringLiteral("Combo2")));
    owed_ = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label7")));
    method_ = qobject_cast<QComboBox*>(controls.value(QStringLiteral("Combo3")));
    // The order of the texts must follow the values of Entry, because the current index is cast
    // straight to it.
    entry_->addItems(kEntries);
    account_->setEditable(true);
    // A typed name stays in the edit field and is not added to the list of accounts.
    account_->setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only once the box is editable, so this must come after setEditable.
    account_->lineEdit()->setMaxLength(40);
    reason_->setMaxLength(60);
    // On account is left out, since a debt cannot be paid off by a new debt. The method's value is
    // stored with each item, so RecordEntry does not depend on the position in the list.
    for (PayMethod method : AllMethods())
        if (method != PayMethod::OnAccount) method_->addItem(MethodText(method), int(method));
    // Each field is named by its label, for the buddy key and for assistive technology.
    const std::array<std::pair<const char*, QWidget*>, 5> named{{{"Label1", entry_},
                                                                 {"Label2", amount_},
                                                                 {"Label4", reason_},
                                                                 {"Label5", account_},
                                                                 {"Label8", method_}}};
    for (const auto& [labelName, field] : named) {
        auto* label = qobject_cast<QLabel*>(controls.value(QLatin1String(labelName)));
        label->setBuddy(field);
        QString name = label->text();
        // The spaces that stretch the caption and the colon are removed, so "挂 账 人：" is announced
        // as "挂账人".
        name.remove(u' ');
        name.remove(u'：');
        field->setAccessibleName(name);
    }
    readAccounts();
    for (const OpenAccounts::Account& a : accounts_.Owing()) account_->addItem(a.Name);
    // A combo box selects the first item added to it; -1 undoes that, so no account is chosen
    // until the operator picks one.
    account_->setCurrentIndex(-1);

    // Connected after the boxes are filled, so filling them does not run the slots; the call to
    // entryChanged below sets the first state.
    connect(entry_, &QComboBox::currentIndexChanged, this, &CashDialog::entryChanged);
    connect(account_, &QComboBox::currentTextChanged, this, &CashDialog::showOwed);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1"))),
            &QPushButton::clicked, this, &CashDialog::RecordEntry);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2"))),
            &QPushButton::clicked, this, &QWidget::close);
    // Any change of login closes the window, so an entry begun by one operator is not recorded
    // under the name of the next.
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState, LoginState) { close(); });
    }
    entryChanged();
    entry_->setFocus();
}

// A reason belongs to cash put in or taken out, an account and method to a repayment. The fields
// that do not apply are disabled but keep their contents.
void CashDialog::entryChanged() {
    const bool repayment = Entry(entry_->currentIndex()) == Entry::Repayment;
    reason_->setEnabled(!repayment);
    account_->setEnabled(repayment);
    method_->setEnabled(repayment);
    showOwed();
}

void CashDialog::readAccounts() {
    // Emptied first, so that without a journal no balances of an earlier read remain.
    accounts_ = OpenAccounts();
    if (!services_.Journal) return;
    accounts_ = services_.Journal->Accounts();
}

// Runs at each change of the typed name and therefore uses the balances last read instead of going
// to the journal. RecordEntry reads them again before it decides.
void CashDialog::showOwed() {
    const QString name = account_->currentText().trimmed();
    if (Entry(entry_->currentIndex()) != Entry::Repayment || name.isEmpty()) {
        SetLabelText(owed_, QString());
        return;
    }
    SetLabelText(owed_, kYuan.arg(accounts_.Owed(name).Text()));
}

// Each check that fails shows its message and returns with the fields as typed; nothing is written
// before Record. Login and Journal may be null and are tested, but Prompts and Time are used
// directly and must be set.
void CashDialog::RecordEntry() {
    Prompter& prompts = *services_.Prompts;
    if (!services_.Login || services_.Login->State() == LoginState::NotLoggedIn) {
        prompts.ShowMessage(kNotLoggedIn, kCaption);
        return;
    }
    if (!services_.Journal) {
        prompts.ShowMessage(kNoJournal, kCaption);
        return;
    }
    const Money::Reading reading = Money::Read(amount_->text());
    // Rounded turns away an amount with too many decimals, such as 12.345, so the journal does not
    // get a figure the operator never typed. Zero and negative amounts fail the last test.
    if (!reading.Whole || !reading.InRange || reading.Rounded || reading.Fen <= 0) {
        prompts.ShowMessage(kBadAmount, kCaption);
        amount_->setFocus();
        return;
    }
    const Money amount = Money::FromFen(reading.Fen);
    const QString operatorName = services_.Login->OperatorName();
    const Entry entry = Entry(entry_->currentIndex());
    JournalEvent event;
    if (entry == Entry::Repayment) {
        // Trimmed as in showOwed, so the account checked here is the one whose debt was shown.
        const QString name = account_->currentText().trimmed();
        if (name.isEmpty()) {
            prompts.ShowMessage(kNameRequired, kCaption);
            return;
        }
        readAccounts();
        const Money owed = accounts_.Owed(name);
        if (owed <= Money()) {
            prompts.ShowMessage(kNothingOwed.arg(name), kCaption);
            return;
        }
        // The full debt may be repaid: with 50.00 owed, 50.00 passes and 50.01 is refused.
        if (amount > owed) {
            prompts.ShowMessage(kMoreThanOwed.arg(name, owed.Text()), kCaption);
            return;
        }
        event =
            RepaymentEvent(operatorName, name, amount, PayMethod(method_->currentData().toInt()));
    } else {
        const QString reason = reason_->text().trimmed();
        // Only cash taken out needs a reason; cash put in may go without one.
        if (entry == Entry::CashOut && reason.isEmpty()) {
            prompts.ShowMessage(kReasonRequired, kCaption);
            reason_->setFocus();
            return;
        }
        event =
            CashMoveEvent(entry == Entry::CashIn ? JournalKinds::kCashIn : JournalKinds::kCashOut,
                          operatorName, amount, reason);
    }
    QString error;
    // On failure the fields keep their contents, so the operator can try again without typing the
    // entry anew.
    if (!services_.Journal->Record(event, services_.Time->Now(), &error)) {
        prompts.ShowMessage(kNotRecorded.arg(error), kCaption);
        return;
    }
    // Record can succeed while the line is not yet in the journal but kept for the next write;
    // error then holds the cause, which this message shows. The operator must not enter it again.
    prompts.ShowMessage(services_.Journal->LastInJournal()
                            ? kRecorded.arg(event.Kind, amount.Text())
                            : kKept.arg(event.Kind, amount.Text(), error),
                        kCaption);
    // Cleared only after success, so a second click does not record the same amount again. The
    // entry type, account and method stay chosen.
    amount_->clear();
    reason_->clear();
    // Read again so that the label shows what is left to pay. The drop-down keeps the names it had
    // when the window opened, even for an account now settled.
    readAccounts();
    showOwed();
}

void CashDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing: only 关 闭 and the close box leave.
    if (event->key() == Qt::Key_Escape) return;
    // QDialog's own handler would close the window on Escape, so that key must be dropped before
    // this call; the other keys keep their usual effect.
    QDialog::keyPressEvent(event);
}
