// The picker holds no goods of its own: its list is read from the Goods service after
// every change, so what it shows is what the state file holds.

#include "GoodsPicker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "Clock.h"
#include "DialogKeys.h"
#include "FixedWindow.h"
#include "Goods.h"
#include "GoodsChanges.h"
#include "GoodsChooser.h"
#include "GoodsLinesList.h"
#include "GoodsTexts.h"
#include "LoginStatus.h"
#include "Prompter.h"
#include "SingleInstance.h"
#include "TableBoard.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("%1号桌 加商品");
const QString kRemoveTitle = QStringLiteral("撤销商品");
const QString kChooseLine = QStringLiteral("请先在本桌商品中选中要撤销的一行。");
const QString kAskReason = QStringLiteral("撤销“%1”。\n请选择或填写原因：");
const QStringList kReasons{QStringLiteral("点错"), QStringLiteral("顾客退回"),
                           QStringLiteral("商品有问题")};
const QString kNoReason = QStringLiteral("没有填写原因，没有撤销。");
const QString kAdded = QStringLiteral("已加入：%1");
const QString kRemoved = QStringLiteral("已撤销：%1（%2）");
const QString kNotAdded = QStringLiteral("没有加入，本桌商品未改变。\n原因：%1");
const QString kNotRemoved = QStringLiteral("没有撤销，本桌商品未改变。\n原因：%1");
const QString kTableIdle = QStringLiteral("%1号桌已经不在使用，不能再加商品。");

constexpr double kClientW = 9270, kClientH = 4680;
// In twips, the chooser runs from 120 to 120 + 4455 = 4575; Frame12 starts 120 further on, at
// 4695, and ends at 9150, again 120 short of the client width 9270. A change to
// GoodsChooser::kWidth has to be carried into these numbers.
constexpr double kChooserX = 120, kChooserY = 120;

// clang-format off
const std::array<ControlSpec, 8> kForm20{{
    {"Frame12", ControlKind::Frame, QStringLiteral("本桌商品"), 4695, 120, 4455, 3975, nullptr},
    {"List12", ControlKind::List, QString(), 120, 240, 4215, 3135, "Frame12"},
    {"Label44", ControlKind::AutoLabel, QStringLiteral("商品合计："), 240, 3525, 900, 180, "Frame12"},
    {"Label45", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 3525, 90, 180, "Frame12"},
    {"Label46", ControlKind::AutoLabel, GoodsTexts::kYuan, 2160, 3525, 180, 180, "Frame12"},
    {"Command12", ControlKind::Button, QStringLiteral("撤销(&D)…"), 2880, 3450, 1335, 375, "Frame12"},
    {"Label47", ControlKind::AutoLabel, QString(), 120, 4290, 180, 180, nullptr},
    {"Command13", ControlKind::Button, QStringLiteral("关 闭"), 7935, 4170, 1215, 420, nullptr},
}};
// clang-format on

}  // namespace

// A QPointer turns null by itself when the dialog is deleted, so Open() never returns a dead
// picker.
QPointer<GoodsPicker> GoodsPicker::open_;

GoodsPicker::GoodsPicker(const Services& services, int table, QWidget* parent)
    : QDialog(parent), services_(services), table_(table) {
    const QHash<QString, QWidget*> own = BuildFixedWindow(
        this, QStringLiteral("Form24"), kCaption.arg(table), kClientW, kClientH, kForm20);
    status_ = qobject_cast<QLabel*>(own.value(QStringLiteral("Label47")));
    // The status label must be looked up before this, since the chooser keeps the pointer it is
    // given here.
    chooser_ = new GoodsChooser(this, kChooserX, kChooserY, *services_.Goods, status_);
    lines_ = qobject_cast<QTableWidget*>(own.value(QStringLiteral("List12")));
    total_ = qobject_cast<QLabel*>(own.value(QStringLiteral("Label45")));
    remove_ = qobject_cast<QPushButton*>(own.value(QStringLiteral("Command12")));
    auto* closeButton = qobject_cast<QPushButton*>(own.value(QStringLiteral("Command13")));
    // The chooser is created after this window's own controls, so tabbing in order of creation
    // would reach it last. These calls lead from its 加入 button to the table's lines, 撤销 and 关闭.
    QWidget::setTabOrder(chooser_->Last(), lines_);
    QWidget::setTabOrder(lines_, remove_);
    QWidget::setTabOrder(remove_, closeButton);
    // No button takes Enter unless it has the focus: Enter in a field does only what the
    // field does with it (adds), never a button's click besides.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    SetUpGoodsList(lines_);
    lines_->setAccessibleName(QStringLiteral("本桌商品"));

    connect(chooser_, &GoodsChooser::Chosen, this, &GoodsPicker::Add);
    connect(remove_, &QPushButton::clicked, this, &GoodsPicker::RemoveChosen);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The signal comes for any table and doesn't say what changed, so the table's state is read to
    // tell whether it has gone idle.
    connect(services_.Board, &TableBoard::TableChanged, this, [this](int n) {
        if (n == table_ && !services_.Board->Table(n).IsInUse()) close();
    });
    // Login may be null; the picker then doesn't react to a logout.
    if (services_.Login) {
        connect(services_.Login, &LoginStatus::Changed, this,
                [this](LoginState, LoginState current) {
                    if (current == LoginState::NotLoggedIn) close();
                });
    }
    showLines();
    if (services_.Goods->Catalogue().Items().isEmpty()) chooser_->Tell(GoodsTexts::kNoGoods, true);
    chooser_->SearchField()->setFocus(Qt::OtherFocusReason);
}

GoodsPicker* GoodsPicker::Open() { return open_; }

GoodsPicker* GoodsPicker::ShowFor(const Services& services, int n, QWidget* parent) {
    // Deleting the other table's picker outright makes open_ null before ShowSingle looks at it,
    // whatever close() did with the dialog. If close() already deleted it, data() is null and the
    // delete does nothing.
    if (open_ && open_->Table() != n) {
        open_->close();
        delete open_.data();
    }
    ShowSingle(open_, [&] { return new GoodsPicker(services, n, parent); });
    // A picker that was already open may show stock figures from before changes made elsewhere, so
    // the catalogue is searched again.
    open_->chooser_->Refresh();
    return open_;
}

// Checks the table, writes through the Goods service, and only then updates the lists. The
// short-stock text is asked for before the line is put on, so it measures the quantity against the
// stock as it was before this choice.
bool GoodsPicker::Add(qint64 itemId, int quantity) {
    if (!services_.Board->Table(table_).IsInUse()) {
        chooser_->Tell(kTableIdle.arg(table_), true);
        return false;
    }
    // Selling below the stock counted is allowed, and named.
    const QString shortStock = services_.Goods->ShortStockText(itemId, quantity);
    QString error;
    GoodsLine line;
    if (!services_.Goods->PutOnTable(table_, itemId, quantity, services_.Time->Now(), &error,
                                     &line)) {
        // Nothing was put on, so the lists stay as they are and no other window is told.
        services_.Prompts->ShowMessage(kNotAdded.arg(error), kCaption.arg(table_));
        return false;
    }
    QString said = kAdded.arg(GoodsTexts::kTimes.arg(line.Name).arg(line.Quantity));
    if (!shortStock.isEmpty()) said += QStringLiteral("　") + shortStock;
    // A short stock uses the red text and beep of a refusal although the line has been added; here
    // the flag only draws attention.
    chooser_->Tell(said, !shortStock.isEmpty());
    showLines();
    chooser_->Refresh();
    // Sent last, when the goods are stored and this window is already up to date, so that
    // listeners read the new state.
    emit GoodsChanges::Instance().Changed(table_);
    return true;
}

// The row chosen is matched against a fresh reading of the table's goods, which works because
// showLines() fills the rows in that same order. The range check covers no selection as well as a
// list that has become shorter since it was shown.
void GoodsPicker::RemoveChosen() {
    const int row = lines_->currentRow();
    const QList<GoodsLine> lines = services_.Goods->OnTable(table_);
    if (row < 0 || row >= lines.size()) {
        chooser_->Tell(kChooseLine, true);
        return;
    }
    // A copy, because the question below may stay open while the table's goods change. The removal
    // then goes by the line's AddedSeq, not its row, so it still means the line that was named in
    // the question.
    const GoodsLine line = lines[row];
    const QString what = GoodsTexts::kTimes.arg(line.Name).arg(line.Quantity);
    const QString reason =
        services_.Prompts->AskText(kAskReason.arg(what), kRemoveTitle, kReasons).trimmed();
    // The reason is trimmed first, so one made of spaces counts as none and nothing is taken off.
    if (reason.isEmpty()) {
        chooser_->Tell(kNoReason, true);
        return;
    }
    QString error;
    if (!services_.Goods->TakeOffTable(table_, line.AddedSeq, reason, services_.Time->Now(),
                                       &error)) {
        services_.Prompts->ShowMessage(kNotRemoved.arg(error), kRemoveTitle);
        return;
    }
    chooser_->Tell(kRemoved.arg(what, reason), false);
    showLines();
    chooser_->Refresh();
    emit GoodsChanges::Instance().Changed(table_);
}

// Rows, total and the state of 撤销 all come from one reading of the goods, so they can't disagree.
void GoodsPicker::showLines() {
    const QList<GoodsLine> lines = services_.Goods->OnTable(table_);
    ShowGoodsLines(lines_, lines);
    SetLabelText(total_, GoodsTotal(lines).Text());
    remove_->setEnabled(!lines.isEmpty());
}

void GoodsPicker::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape closes here; the keypad flag is ignored, but with Shift or Ctrl held the
    // key goes on to the handling below.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        close();
        return;
    }
    // Tried before QDialog's own handling, so a key that presses the focused button is not
    // processed a second time.
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
