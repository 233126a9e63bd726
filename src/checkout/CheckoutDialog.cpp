// The dialog keeps its figures only as the texts of its labels: they are copies taken when
// it is filled, so later ticks and other tables never change what a finish records.

#include "CheckoutDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "AppIcon.h"
#include "Books.h"
#include "ChargeRule.h"
#include "Clock.h"
#include "DayLog.h"
#include "DialogKeys.h"
#include "Fonts.h"
#include "Goods.h"
#include "GoodsChanges.h"
#include "GoodsLinesList.h"
#include "GoodsPicker.h"
#include "HallState.h"
#include "LoginStatus.h"
#include "PaymentEvents.h"
#include "PaymentFrame.h"
#include "Prompter.h"
#include "Receipt.h"
#include "ReceiptWindow.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "WindowTable.h"

namespace {

const QString kTitle = QStringLiteral("结账");
const QString kNoPriceTitle = QStringLiteral("单价无效");
const QString kLogFailedTitle = QStringLiteral("日志写入失败");
const QString kJournalFailedTitle = QStringLiteral("账本写入失败");
const QString kReceiptTitle = QStringLiteral("结账小票");
const QString kGoodsMoved =
    QStringLiteral("本桌商品刚有变动，已按现在的商品重新计算总计。请核对后再结账。");

// The documented dialog is 3150 x 4245 twips: the goods grow it downward, below the
// documented controls, and the payment stands in a second column beside them.
constexpr double kPaymentX = 3135;
constexpr double kPaymentY = 120;
constexpr double kClientWidth = kPaymentX + PaymentFrame::kWidth + 120;
constexpr double kClientHeight = 7500;

// Labels size themselves to their text; the sizes are those of their design texts. The
// documented controls come first, so that the focus runs Text1, Command1, Command2 and
// then on into the payment and the goods.
// clang-format off
const std::array<ControlSpec, 33> kControls{{
    {"Frame1", ControlKind::Frame, QStringLiteral("相关信息"), 120, 120, 2895, 1455, nullptr},
    {"Label1", ControlKind::AutoLabel, QStringLiteral("桌    号："), 240, 240, 900, 180, "Frame1"},
    {"Label2", ControlKind::AutoLabel, QString(), 1320, 240, 180, 180, "Frame1"},
    {"Label3", ControlKind::AutoLabel, QStringLiteral("号桌"), 1560, 240, 360, 180, "Frame1"},
    {"Label4", ControlKind::AutoLabel, QStringLiteral("开桌时间："), 240, 600, 900, 180, "Frame1"},
    {"Label5", ControlKind::AutoLabel, QString(), 1320, 600, 720, 180, "Frame1"},
    {"Label6", ControlKind::AutoLabel, QStringLiteral("运行时间："), 240, 960, 900, 180, "Frame1"},
    {"Label7", ControlKind::AutoLabel, QString(), 1320, 960, 180, 180, "Frame1"},
    {"Label8", ControlKind::AutoLabel, QStringLiteral("时"), 1560, 960, 180, 180, "Frame1"},
    {"Label9", ControlKind::AutoLabel, QString(), 1800, 960, 180, 180, "Frame1"},
    {"Label10", ControlKind::AutoLabel, QStringLiteral("分"), 2040, 960, 180, 180, "Frame1"},
    {"Frame2", ControlKind::Frame, QStringLiteral("费用"), 120, 1680, 2895, 1695, nullptr},
    {"Label11", ControlKind::AutoLabel, QStringLiteral("应付费用："), 240, 360, 900, 180, "Frame2"},
    {"Label12", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 240, 180, 315, "Frame2"},
    {"Label13", ControlKind::AutoLabel, QStringLiteral("元"), 2160, 360, 180, 180, "Frame2"},
    {"Label14", ControlKind::AutoLabel, QStringLiteral("接收金额："), 240, 840, 900, 180, "Frame2"},
    {"Text1", ControlKind::LineEdit, QString(), 1200, 720, 855, 375, "Frame2"},
    {"Label15", ControlKind::AutoLabel, QStringLiteral("元"), 2160, 840, 180, 180, "Frame2"},
    {"Label16", ControlKind::AutoLabel, QStringLiteral("找    零："), 240, 1320, 900, 180, "Frame2"},
    {"Label17", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 1200, 180, 315, "Frame2"},
    {"Label18", ControlKind::AutoLabel, QStringLiteral("元"), 2160, 1320, 180, 180, "Frame2"},
    {"Command1", ControlKind::Button, QStringLiteral("完 成"), 240, 3600, 1095, 495, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("取 消"), 1800, 3600, 1095, 495, nullptr},
    {"Frame5", ControlKind::Frame, QStringLiteral("商品"), 120, 4200, 2895, 3180, nullptr},
    {"Command3", ControlKind::Button, QStringLiteral("加商品(&G)…"), 120, 240, 1290, 375, "Frame5"},
    {"List1", ControlKind::List, QString(), 120, 720, 2655, 1560, "Frame5"},
    {"Label31", ControlKind::AutoLabel, QStringLiteral("商品合计："), 240, 2460, 900, 180, "Frame5"},
    {"Label32", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 2460, 90, 180, "Frame5"},
    {"Label33", ControlKind::AutoLabel, QStringLiteral("元"), 2160, 2460, 180, 180, "Frame5"},
    {"Label34", ControlKind::AutoLabel, QStringLiteral("总    计："), 240, 2820, 900, 180, "Frame5"},
    {"Label35", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 2730, 180, 315, "Frame5"},
    {"Label36", ControlKind::AutoLabel, QStringLiteral("元"), 2160, 2820, 180, 180, "Frame5"},
    {"Check2", ControlKind::CheckBox, QStringLiteral("完成后打印小票(&P)"), kPaymentX + 120,
     kPaymentY + PaymentFrame::kHeight + 105, 2655, 315, nullptr},
}};
// clang-format on

void MakeRedBold(QLabel* label) {
    label->setFont(SongTi(15.75, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    // The font changed after the label was sized.
    SetLabelText(label, label->text());
}

// The table's price as a number, or nothing when it is empty or not a number.
std::optional<float> PriceOf(const TableState& table) {
    if (!IsNumberText(table.UnitPrice)) return std::nullopt;
    return ReadNumber(table.UnitPrice);
}

}  // namespace

CheckoutDialog::CheckoutDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kTitle);
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));

    const QHash<QString, QWidget*> controls = BuildControls(this, kControls);
    auto label = [&](const char* name) { return qobject_cast<QLabel*>(controls.value(name)); };
    tableNumber_ = label("Label2");
    openTime_ = label("Label5");
    hours_ = label("Label7");
    minutes_ = label("Label9");
    amountDue_ = label("Label12");
    change_ = label("Label17");
    received_ = qobject_cast<QLineEdit*>(controls.value(QStringLiteral("Text1")));
    finish_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1")));
    cancel_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2")));

    addGoods_ = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command3")));
    goodsList_ = qobject_cast<QTableWidget*>(controls.value(QStringLiteral("List1")));
    goodsTotal_ = label("Label32");
    grandTotal_ = label("Label35");
    printReceipt_ = qobject_cast<QCheckBox*>(controls.value(QStringLiteral("Check2")));
    // The payment follows the documented buttons in the focus order, as it always has;
    // the goods come after it.
    payment_ = new PaymentFrame(this, kPaymentX, kPaymentY, cancel_);
    QWidget::setTabOrder(payment_->Last(), addGoods_);
    QWidget::setTabOrder(addGoods_, goodsList_);
    QWidget::setTabOrder(goodsList_, printReceipt_);
    connect(payment_, &PaymentFrame::Changed, this, &CheckoutDialog::UpdateChange);
    // Enter in the first amount finishes; in the second amount too.
    connect(payment_, &PaymentFrame::FinishAsked, this, &CheckoutDialog::FinishCheckout);
    SetUpGoodsList(goodsList_);
    goodsList_->setAccessibleName(QStringLiteral("本桌商品"));
    connect(addGoods_, &QPushButton::clicked, this, &CheckoutDialog::AddGoodsClicked);
    addGoods_->setEnabled(services_.Goods != nullptr);
    // Goods put on or taken off in any window show here at once.
    connect(&GoodsChanges::Instance(), &GoodsChanges::Changed, this, [this](int table) {
        if (!finished_ && table == tableNumber_->text().toInt()) showGoods();
    });

    MakeRedBold(amountDue_);
    MakeRedBold(change_);
    MakeRedBold(grandTotal_);
    received_->setFont(SongTi(15.75));
    // Each figure and the unit after it, left to right: a long figure pushes its unit on.
    for (const auto& names :
         {QStringList{"Label2", "Label3"}, QStringList{"Label7", "Label8", "Label9", "Label10"},
          QStringList{"Label12", "Label13"}, QStringList{"Label17", "Label18"},
          QStringList{"Label32", "Label33"}, QStringList{"Label35", "Label36"}}) {
        std::vector<QWidget*> row;
        for (const QString& name : names) row.push_back(controls.value(name));
        figureRows_.push_back(row);
    }

    // Enter belongs to the amount received alone: no button may take it as default.
    for (QPushButton* button : {finish_, cancel_, addGoods_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(received_, &QLineEdit::textChanged, this, &CheckoutDialog::UpdateChange);
    connect(received_, &QLineEdit::returnPressed, this, &CheckoutDialog::FinishCheckout);
    connect(finish_, &QPushButton::clicked, this, &CheckoutDialog::FinishCheckout);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState, LoginState current) {
                    if (current == LoginState::NotLoggedIn) close();
                });
    }
}

QString CheckoutDialog::NotANumberChange() { return QStringLiteral("?"); }

void CheckoutDialog::OpenCheckout(int n) {
    TableBoard& board = *services_.Board;
    // Ticks owed by a late wake-up belong to the figures the operator is billed for.
    board.CatchUp();
    const TableState& table = board.Table(n);

    SetLabelText(tableNumber_, QString::number(n));
    SetLabelText(openTime_, table.OpenTime);
    SetLabelText(hours_, table.Hours);
    SetLabelText(minutes_, table.Minutes);
    unitPrice_ = table.UnitPrice;
    openedWallMs_ = board.Entry(n).WallMs;

    const std::optional<float> price = PriceOf(table);
    const float due = ComputeCharge(table.Hours.toUInt(), table.Minutes.toUInt(), price.value_or(0.0f));
    SetLabelText(amountDue_, FormatAmount(due));
    // The change shown stays until the amount received is changed, as it always has.
    showGoods(false);

    if (!price && services_.Prompts) {
        services_.Prompts->ShowMessage(
            QStringLiteral("“%1”号桌没有有效的单价（单价为空或不是数字），应付费用按单价 0 元计算。"
                           "请管理员在设置中填写该桌的单价，重新启动程序后生效。")
                .arg(n),
            kNoPriceTitle);
    }
    received_->setFocus(Qt::OtherFocusReason);
}

void CheckoutDialog::UpdateChange() {
    const PaymentInput input = paymentInput();
    // With goods the change is reckoned on the grand total, exactly.
    if (!IsPlainCash(input) || !shownGoods_.isEmpty()) {
        // A payment the old dialog never knew: the change is the books' own, and an amount
        // still owed shows with a leading "-" as it always did.
        const auto settled = SettleFigures(input);
        const Payment* payment = std::get_if<Payment>(&settled);
        if (!payment) {
            showChange(NotANumberChange());
        } else if (!payment->Short.IsZero()) {
            showChange((-payment->Short).Text());
        } else {
            showChange(payment->Change.Text());
        }
        return;
    }
    const QString text = received_->text();
    if (text.isEmpty()) {
        showChange(QStringLiteral("0"));
        return;
    }
    // Subtracted in single precision on purpose: 50 - 49.2 shows 0.7999992.
    const float change = ReadNumber(text) - ReadNumber(amountDue_->text());
    if (!IsNumberText(text) || !std::isfinite(change)) {
        showChange(NotANumberChange());
        return;
    }
    showChange(FormatAmount(change));
}

void CheckoutDialog::showChange(const QString& text) {
    SetLabelText(change_, text);
    keepUnitsClear();
}

void CheckoutDialog::keepUnitsClear() {
    for (const std::vector<QWidget*>& row : figureRows_) KeepRowClear(row);
}

void CheckoutDialog::FinishCheckout() {
    if (finished_) return;
    // What is billed is what the table holds: goods put on or taken off since they were
    // shown (from another window) are shown first, for the operator to see the new total.
    if (tableGoods() != shownGoods_) {
        showGoods();
        if (services_.Prompts) services_.Prompts->ShowMessage(kGoodsMoved, kTitle);
        return;
    }
    const std::optional<JournalEvent> event = CheckoutEventOrProblem();
    if (!event) return;
    finished_ = true;

    const QString number = tableNumber_->text();
    // The journal line is made first, so the state file's one write that takes the table
    // away and keeps the day record keeps the line too; the table is reset after that
    // write, and the appends come after the reset.
    Books* books = services_.Journal;
    StateFile::Change alongside;
    const QDateTime now = services_.Time->Now();
    JournalLine made = LineOf(*event, 0, now, services_.Login->OperatorName());
    if (books) {
        const KeptJournalLine prepared = books->Prepare(*event, now);
        alongside = books->Keeping(prepared);
        QByteArray body;
        QString why;
        JournalLine parsed;
        if (JournalLine::Parse(prepared.Bytes.chopped(1), &parsed, &body, &why)) made = parsed;
    }
    TableBoard* board = services_.Board;
    const AppendResult result = services_.Log->AppendCheckoutRecord(
        services_.Login->OperatorName(), number, openTime_->text(), received_->text(),
        amountDue_->text(), number.toInt(), [board, &number] { board->ResetTable(number.toInt()); },
        books ? &alongside : nullptr);
    QString error;
    const bool journaled = !books || books->Flush(&error);
    if (printReceipt_->isChecked() && services_.Prompts) {
        ShowReceipt(made, kReceiptTitle, *services_.Prompts, parentWidget());
    }
    close();
    if (!result.Written) ReportUnwrittenRecord(result);
    if (!journaled && services_.Prompts) {
        const bool kept = services_.State && services_.State->Current();
        services_.Prompts->ShowMessage(
            QStringLiteral("结账已完成，但这笔结账没有写入账本。\n原因：%1\n\n%2")
                .arg(error, kept ? QStringLiteral("这一行账本没有丢失：它已保存在球桌状态文件中，"
                                                  "将在下一次记账之前和下次启动时再次写入账本。")
                                 : QStringLiteral("球桌状态文件也无法写入：程序仍保留这一行，将在下一次"
                                                  "记账之前再次写入账本；程序若在此之前结束，它将丢失。")),
            kJournalFailedTitle);
    }
}

PaymentInput CheckoutDialog::paymentInput() const {
    return OnGrandTotal(payment_->Input(amountDue_->text(), received_->text()), shownGoods_);
}

QList<GoodsLine> CheckoutDialog::tableGoods() const {
    if (!services_.Goods) return {};
    return services_.Goods->OnTable(tableNumber_->text().toInt());
}

std::optional<JournalEvent> CheckoutDialog::CheckoutEventOrProblem() {
    const auto settled = Settle(paymentInput());
    if (const auto* problem = std::get_if<PaymentProblem>(&settled)) {
        if (services_.Prompts) services_.Prompts->ShowMessage(problem->Text, kTitle);
        return std::nullopt;
    }
    CheckoutFacts facts;
    facts.Operator = services_.Login ? services_.Login->OperatorName() : QString();
    facts.Table = tableNumber_->text().toInt();
    if (openedWallMs_ > 0) facts.Opened = QDateTime::fromMSecsSinceEpoch(openedWallMs_);
    facts.Minutes = hours_->text().toInt() * 60 + minutes_->text().toInt();
    facts.UnitPrice = unitPrice_;
    facts.DueText = amountDue_->text();
    return CheckoutEvent(facts, std::get<Payment>(settled), shownGoods_);
}

void CheckoutDialog::showGoods(bool reckonChange) {
    shownGoods_ = tableGoods();
    ShowGoodsLines(goodsList_, shownGoods_);
    const BillTotals totals = TotalsOf(amountDue_->text(), shownGoods_);
    SetLabelText(goodsTotal_, totals.Goods.Text());
    SetLabelText(grandTotal_, totals.Grand.Text());
    keepUnitsClear();
    if (reckonChange) UpdateChange();
}

void CheckoutDialog::AddGoodsClicked() {
    const int n = tableNumber_->text().toInt();
    if (!services_.Goods || n < 1 || !services_.Board->Table(n).IsInUse()) return;
    GoodsPicker::ShowFor(services_, n, parentWidget());
}

void CheckoutDialog::ReportUnwrittenRecord(const AppendResult& result) {
    if (!services_.Prompts) return;
    QString record = result.RecordText;
    record.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Says where the record really is: the state file only when its write succeeded.
    const QString where =
        result.Kept
            ? QStringLiteral(
                  "这条记录没有丢失：程序已把它保存在球桌状态文件中，将在下一次结账记录之前"
                  "和下次启动时再次写入日志文件。")
            : QStringLiteral(
                  "这条记录没有保存在任何文件中：球桌状态文件也无法写入。\n原因：%1\n"
                  "请立即抄录上面的记录内容。程序窗口顶部会一直显示它，并在每次操作和程序结束时"
                  "再次尝试写入。")
                  .arg(result.KeepError);
    QString text =
        QStringLiteral("结账已完成，但结账记录没有写入日志文件。\n原因：%1\n\n记录内容：\n%2\n%3")
            .arg(result.Error, record.trimmed() + QStringLiteral("\n"), where);
    if (const QString warning = services_.Log->PileUpWarning(); !warning.isEmpty())
        text += QStringLiteral("\n\n") + warning;
    services_.Prompts->ShowMessage(text, kLogFailedTitle);
}

void CheckoutDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing here; only 取 消 and the close box leave without effect.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
