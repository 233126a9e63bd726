// The sale's sums are the books' own: the basket's total in fen, the payment settled on it
// by the same rules as a checkout's grand total, so a counter sale's change is exact.

#include "CounterSaleDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "Books.h"
#include "Clock.h"
#include "DialogKeys.h"
#include "FixedWindow.h"
#include "Fonts.h"
#include "Goods.h"
#include "GoodsChooser.h"
#include "GoodsLinesList.h"
#include "GoodsTexts.h"
#include "LoginStatus.h"
#include "Payment.h"
#include "PaymentEvents.h"
#include "PaymentFrame.h"
#include "Prompter.h"
#include "Receipt.h"
#include "ReceiptWindow.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("零售");
const QString kEmpty = QStringLiteral("请先加入要卖的商品。");
const QString kAdded = QStringLiteral("已加入：%1");
const QString kChooseLine = QStringLiteral("请先在本次零售中选中要删除的一行。");
const QString kAbandon =
    QStringLiteral("本次零售还没有完成，关闭后这些商品不会记账。\n\n确定关闭吗？");
const QString kNotRecorded = QStringLiteral("这笔零售没有记账，商品和库存都未改变。\n原因：%1");
const QString kReceiptTitle = QStringLiteral("零售小票");
const QString kTooMany = QStringLiteral("同一商品一行最多 %1 件。");

// The payment column starts 120 past the right edge of the frames beside it: Frame12 ends at 4695
// + 4455 = 9150, Frame13 at 120 + 9030 = 9150, so 9150 + 120 = 9270. Widening either frame means
// moving this too.
constexpr double kPaymentX = 9270;
constexpr double kPaymentY = 120;
constexpr double kClientW = kPaymentX + PaymentFrame::kWidth + 120;
// Leaves 120 below the lowest controls, the two buttons: 5160 + 495 + 120 = 5775.
constexpr double kClientH = 5775;

// clang-format off
const std::array<ControlSpec, 17> kForm25{{
    {"Frame12", ControlKind::Frame, QStringLiteral("本次零售"), 4695, 120, 4455, 3975, nullptr},
    {"List12", ControlKind::List, QString(), 120, 240, 4215, 3135, "Frame12"},
    {"Label44", ControlKind::AutoLabel, QStringLiteral("合    计："), 240, 3525, 900, 180, "Frame12"},
    {"Label45", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 3450, 180, 315, "Frame12"},
    {"Label46", ControlKind::AutoLabel, GoodsTexts::kYuan, 2160, 3525, 180, 180, "Frame12"},
    {"Command12", ControlKind::Button, QStringLiteral("删除(&D)"), 2880, 3450, 1335, 375, "Frame12"},
    {"Frame13", ControlKind::Frame, QStringLiteral("收款"), 120, 4200, 9030, 855, nullptr},
    {"Label48", ControlKind::AutoLabel, QStringLiteral("接收金额："), 240, 360, 900, 180, "Frame13"},
    {"Text14", ControlKind::LineEdit, QString(), 1200, 240, 1335, 375, "Frame13"},
    {"Label49", ControlKind::AutoLabel, GoodsTexts::kYuan, 2640, 360, 180, 180, "Frame13"},
    {"Label50", ControlKind::AutoLabel, QStringLiteral("找    零："), 3360, 360, 900, 180, "Frame13"},
    {"Label51", ControlKind::AutoLabel, QStringLiteral("0"), 4320, 270, 180, 315, "Frame13"},
    {"Label52", ControlKind::AutoLabel, GoodsTexts::kYuan, 5400, 360, 180, 180, "Frame13"},
    {"Check2", ControlKind::CheckBox, QStringLiteral("完成后打印小票(&P)"), kPaymentX + 120,
     kPaymentY + PaymentFrame::kHeight + 105, 2655, 315, nullptr},
    {"Command14", ControlKind::Button, QStringLiteral("完 成"), kPaymentX + 120, 5160, 1095, 495, nullptr},
    {"Command15", ControlKind::Button, QStringLiteral("取 消"), kPaymentX + 1680, 5160, 1095, 495, nullptr},
    {"Label47", ControlKind::AutoLabel, QString(), 120, 5280, 180, 180, nullptr},
}};
// clang-format on

void MakeRedBold(QLabel* label) {
    label->setFont(SongTi(15.75, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    // Setting the same text again resizes the label for the larger font, so this has to follow
    // setFont.
    SetLabelText(label, label->text());
}

}  // namespace

// Needs Goods in the services, which is dereferenced here unchecked, while Login may be null. The
// controls of kForm25 come first because the chooser and the payment are handed some of them.
CounterSaleDialog::CounterSaleDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> own =
        BuildFixedWindow(this, QStringLiteral("Form25"), kCaption, kClientW, kClientH, kForm25);
    // Gives null when the name is not in kForm25 or belongs to another kind of control, so a
    // renamed entry there must be renamed here as well.
    auto label = [&](const char* name) {
        return qobject_cast<QLabel*>(own.value(QLatin1String(name)));
    };
    status_ = label("Label47");
    lines_ = qobject_cast<QTableWidget*>(own.value(QStringLiteral("List12")));
    total_ = label("Label45");
    change_ = label("Label51");
    remove_ = qobject_cast<QPushButton*>(own.value(QStringLiteral("Command12")));
    received_ = qobject_cast<QLineEdit*>(own.value(QStringLiteral("Text14")));
    printReceipt_ = qobject_cast<QCheckBox*>(own.value(QStringLiteral("Check2")));
    auto* finish = qobject_cast<QPushButton*>(own.value(QStringLiteral("Command14")));
    auto* cancel = qobject_cast<QPushButton*>(own.value(QStringLiteral("Command15")));
    // The chooser writes its messages into status_, which must therefore be looked up before this
    // line.
    chooser_ = new GoodsChooser(this, 120, 120, *services_.Goods, status_);
    payment_ = new PaymentFrame(this, kPaymentX, kPaymentY, received_);
    // Choosing, the basket, the amount received, the payment, then the buttons.
    QWidget* previous = chooser_->Last();
    // Each call ties one pair, so the chain is built by carrying the last widget along. It stops
    // at received_ because the payment was given that field to follow; the chain resumes from
    // payment_->Last().
    for (QWidget* next : std::initializer_list<QWidget*>{lines_, remove_, received_}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    QWidget::setTabOrder(payment_->Last(), printReceipt_);
    QWidget::setTabOrder(printReceipt_, finish);
    QWidget::setTabOrder(finish, cancel);
    // Enter belongs to the fields: the amount received finishes, the chooser's fields add.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // Push buttons in a QDialog are auto-default, and Enter in a field would press one. The
        // loop runs after the chooser and the payment are built so that it reaches their buttons
        // too.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    SetUpGoodsList(lines_);
    lines_->setAccessibleName(QStringLiteral("本次零售"));
    MakeRedBold(total_);
    MakeRedBold(change_);
    received_->setFont(SongTi(15.75));
    received_->setMaxLength(20);

    connect(chooser_, &GoodsChooser::Chosen, this, &CounterSaleDialog::Add);
    connect(remove_, &QPushButton::clicked, this, &CounterSaleDialog::RemoveChosen);
    connect(received_, &QLineEdit::textChanged, this, &CounterSaleDialog::UpdateChange);
    connect(received_, &QLineEdit::returnPressed, this, &CounterSaleDialog::FinishSale);
    connect(payment_, &PaymentFrame::Changed, this, &CounterSaleDialog::UpdateChange);
    connect(payment_, &PaymentFrame::FinishAsked, this, &CounterSaleDialog::FinishSale);
    connect(finish, &QPushButton::clicked, this, &CounterSaleDialog::FinishSale);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState, LoginState current) {
                    // A logout discards the basket unasked, as it does a checkout typed.
                    if (current == LoginState::NotLoggedIn) Discard();
                });
    }
    // Shows the empty basket: total, disabled remove button and change. It ends in UpdateChange,
    // which reads payment_ and received_, so both must exist by now.
    showBasket();
    if (services_.Goods->Catalogue().Items().isEmpty()) chooser_->Tell(GoodsTexts::kNoGoods, true);
    // A sale at the desk is most often scanned.
    chooser_->CodeField()->setFocus(Qt::OtherFocusReason);
}

// Returns false with the basket untouched when the goods refuse the line or the merged quantity is
// too large; otherwise the quantity joins a matching line or a new line is appended.
bool CounterSaleDialog::Add(qint64 itemId, int quantity) {
    QString error;
    const std::optional<GoodsLine> chosen = services_.Goods->LineFor(itemId, quantity, &error);
    if (!chosen) {
        chooser_->Tell(error, true);
        return false;
    }
    // The basket's own quantity of it counts against the stock too.
    int inBasket = quantity;
    for (const GoodsLine& line : basket_)
        if (line.ItemId == itemId) inBasket += line.Quantity;
    // The sum runs over the item's lines at whatever price: with 2 and 1 already in the basket,
    // adding 3 asks about 6. A shortage only lengthens the message and flags it; the goods are
    // still added.
    const QString shortStock = services_.Goods->ShortStockText(itemId, inBasket);
    const QString said = kAdded.arg(GoodsTexts::kTimes.arg(chosen->Name).arg(quantity)) +
                         (shortStock.isEmpty() ? QString() : QStringLiteral("　") + shortStock);
    for (GoodsLine& line : basket_) {
        // Lines merge only when item and price both match. If the price has changed since the
        // first was added, the earlier line keeps its price and the new one stands apart.
        if (line.ItemId != itemId || line.Price != chosen->Price) continue;
        // Tested before the line is changed, so a refusal leaves its quantity as it was: 3 on the
        // line and 2 more are tested as 5.
        if (line.Quantity + quantity > GoodsChooser::kMaxQuantity) {
            chooser_->Tell(kTooMany.arg(GoodsChooser::kMaxQuantity), true);
            return false;
        }
        line.Quantity += quantity;
        chooser_->Tell(said, !shortStock.isEmpty());
        showBasket();
        return true;
    }
    basket_ << *chosen;
    chooser_->Tell(said, !shortStock.isEmpty());
    showBasket();
    // The new line is the last, so its row is size - 1, or 0 for the first. It is selected after
    // showBasket has filled the list, ready for RemoveChosen.
    lines_->setCurrentCell(int(basket_.size()) - 1, 0);
    return true;
}

void CounterSaleDialog::RemoveChosen() {
    const int row = lines_->currentRow();
    // currentRow is -1 when nothing is selected, and removeAt needs a valid index. The row number
    // serves directly as the basket index, so the list must keep the basket's order.
    if (row < 0 || row >= basket_.size()) {
        chooser_->Tell(kChooseLine, true);
        return;
    }
    basket_.removeAt(row);
    showBasket();
}

// Call this after every change to basket_: the list, the total, the remove button and the change
// are all derived from it here.
void CounterSaleDialog::showBasket() {
    ShowGoodsLines(lines_, basket_);
    SetLabelText(total_, GoodsTotal(basket_).Text());
    remove_->setEnabled(!basket_.isEmpty());
    UpdateChange();
}

// Both the change shown and the final settlement take their input here, so they work on the same
// figures. The total is summed from the basket, not read back from its label.
PaymentInput CounterSaleDialog::paymentInput() const {
    return payment_->Input(GoodsTotal(basket_).Text(), received_->text());
}

void CounterSaleDialog::UpdateChange() {
    // Runs at each keystroke, so a payment that cannot be settled yet shows "?" instead of a
    // message. One that is 10 short shows the 10 with a leading minus.
    const auto settled = SettleFigures(paymentInput());
    const Payment* payment = std::get_if<Payment>(&settled);
    QString text;
    if (!payment)
        text = QStringLiteral("?");
    else if (!payment->Short.IsZero())
        text = (-payment->Short).Text();
    else
        text = payment->Change.Text();
    SetLabelText(change_, text);
}

// Settles, records, and only then marks the sale finished. A refusal at any earlier step leaves
// the dialog open with its basket, and the operator can correct it and try again.
void CounterSaleDialog::FinishSale() {
    if (finished_) return;
    if (basket_.isEmpty()) {
        chooser_->Tell(kEmpty, true);
        return;
    }
    const auto settled = Settle(paymentInput());
    if (const auto* problem = std::get_if<PaymentProblem>(&settled)) {
        services_.Prompts->ShowMessage(problem->Text, kCaption);
        return;
    }
    const Payment& payment = std::get<Payment>(settled);
    // Read once, so the recorded sale and the receipt carry the same time.
    const QDateTime now = services_.Time->Now();
    QString error;
    qint64 seq = 0;
    if (!services_.Goods->CounterSale(basket_, payment, now, &error, &seq)) {
        services_.Prompts->ShowMessage(kNotRecorded.arg(error), kCaption);
        return;
    }
    // Set before close(), or closeEvent would ask about a basket that is already sold. It also
    // makes a second finish return at once.
    finished_ = true;
    if (printReceipt_->isChecked()) {
        // The receipt is the line as the books hold it.
        const QString who = services_.Journal ? services_.Journal->Operator() : QString();
        // The line is rebuilt from the same basket, payment and time, with the number CounterSale
        // handed back in seq.
        const JournalLine line = LineOf(CounterSaleEvent(who, basket_, payment), seq, now, who);
        // The receipt gets this dialog's parent, since the dialog itself closes next.
        ShowReceipt(line, kReceiptTitle, *services_.Prompts, parentWidget());
    }
    close();
}

void CounterSaleDialog::Discard() {
    // Must precede close(): closeEvent then lets the window go without its question.
    finished_ = true;
    close();
}

void CounterSaleDialog::keyPressEvent(QKeyEvent* event) {
    // Escape counts with no modifier or the keypad one alone. It goes through close(), so an
    // unpaid basket is still asked about.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        close();
        return;
    }
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}

void CounterSaleDialog::closeEvent(QCloseEvent* event) {
    // A basket chosen and not paid is asked about: closing sells nothing.
    if (!finished_ && !basket_.isEmpty() && services_.Prompts &&
        !services_.Prompts->AskYesNo(kAbandon, kCaption)) {
        // Ignoring the event keeps the window open with the basket intact. The question is skipped
        // for a finished or discarded sale, an empty basket, or when there are no Prompts to ask
        // with.
        event->ignore();
        return;
    }
    event->accept();
}
