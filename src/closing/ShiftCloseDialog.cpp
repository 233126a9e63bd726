/*
 * Takes the cash count at the end of a shift, compares it with the journal's figures and records
 * the close as one journal event with its slip. The constructor reads the settings and the journal
 * into state_, nextClicked freezes the typed amounts in count_ and lines_, saveClicked builds the
 * event and the slip from these, and slipClicked shows the slip kept in closeSlip_. The flags
 * ready_, counted_ and saved_ go from false to true and never back, and the last two guard the
 * later steps.
 */
#include "ShiftCloseDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "Books.h"
#include "Clock.h"
#include "ClosingPaper.h"
#include "ClosingSlips.h"
#include "FixedWindow.h"
#include "LoginHandlers.h"
#include "LoginStatus.h"
#include "Money.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

const QString kTitle = QStringLiteral("交班");
const QString kNext = QStringLiteral("下一步(&N)");
const QString kSave = QStringLiteral("确认交班(&O)");
const QString kSlip = QStringLiteral("交班单(&P)…");
const QString kCancel = QStringLiteral("取 消");
const QString kNoJournal = QStringLiteral("账本读不出，不能交班：%1");
const QString kBadAmount = QStringLiteral("%1不是金额：%2");
const QString kHandedOverTooLarge = QStringLiteral("上交不能多于实点现金。");
const QString kAboveLimit =
    QStringLiteral("差额超过上限 %1 元，需要管理员密码才能保存交班。请输入管理员密码：");
const QString kWrongPassword = QStringLiteral("管理员密码不对，交班没有保存，可以再试。");
const QString kNotSaved = QStringLiteral("交班没有保存：%1");
const QString kSaved = QStringLiteral("交班已保存（流水号 %1）。");
const QString kAlreadyClosed =
    QStringLiteral("上一次交班（流水号 %1，%2 %3）之后还没有新的营业记录，不用再交班。");
const QString kBlind = QStringLiteral("先点清抽屉里的现金，再看应有金额。");

const ControlSpec kControls[] = {
    {"Label1", ControlKind::Label, kBlind, 120, 120, 6600, 300, nullptr},
    {"Label2", ControlKind::Label, QStringLiteral("实点现金："), 120, 540, 1200, 300, nullptr},
    {"Text1", ControlKind::LineEdit, QString(), 1320, 480, 1800, 360, nullptr},
    {"Label3", ControlKind::Label, QStringLiteral("上交："), 3360, 540, 700, 300, nullptr},
    {"Text2", ControlKind::LineEdit, QString(), 4080, 480, 1800, 360, nullptr},
    {"Frame1", ControlKind::Frame, QStringLiteral("点钞（可不填）"), 120, 960, 6720, 1800, nullptr},
    {"Label4", ControlKind::Label, QString(), 240, 2340, 6000, 300, "Frame1"},
    {"Command1", ControlKind::Button, kNext, 120, 2880, 1500, 420, nullptr},
    {"Command2", ControlKind::Button, kSave, 1740, 2880, 1500, 420, nullptr},
    {"Command3", ControlKind::Button, kSlip, 3360, 2880, 1500, 420, nullptr},
    {"Command4", ControlKind::Button, kCancel, 5340, 2880, 1500, 420, nullptr},
    {"Label5", ControlKind::Label, QString(), 120, 3360, 6720, 300, nullptr},
};
constexpr double kCompareAt[] = {120, 3720, 6720, 2400};
constexpr double kWidth = 6960;
constexpr double kHeight = 6240;

}  // namespace

// Each text is both a label and an amount that gridChanged parses without a check, so it must be
// readable as money. Eight entries fill the frame's two rows of four; a ninth would start at 360 +
// 2 * 900 = 2160, below the frame's height of 1800.
QStringList ShiftCloseDialog::Denominations() {
    return {"100", "50", "20", "10", "5", "1", "0.5", "0.1"};
}

ShiftCloseDialog::ShiftCloseDialog(const Services& services, QWidget* parent)
    : ShiftCloseDialog(services, ShiftState(), parent) {}

ShiftCloseDialog::ShiftCloseDialog(const Services& services, const ShiftState& state,
                                   QWidget* parent)
    : QDialog(parent), services_(services), state_(state) {
    const auto c =
        BuildFixedWindow(this, QStringLiteral("Form10"), kTitle, kWidth, kHeight, kControls);
    cash_ = static_cast<QLineEdit*>(c.value("Text1"));
    handedOver_ = static_cast<QLineEdit*>(c.value("Text2"));
    cash_->setAccessibleName(QStringLiteral("实点现金"));
    handedOver_->setAccessibleName(QStringLiteral("上交"));
    gridSum_ = static_cast<QLabel*>(c.value("Label4"));
    status_ = static_cast<QLabel*>(c.value("Label5"));
    next_ = static_cast<QPushButton*>(c.value("Command1"));
    save_ = static_cast<QPushButton*>(c.value("Command2"));
    slip_ = static_cast<QPushButton*>(c.value("Command3"));
    save_->setEnabled(false);
    slip_->setEnabled(false);
    QWidget* frame = c.value("Frame1");
    // The tab order is chained by hand from the handed-over field through the grid to the next
    // button, because the grid's fields are created after the buttons.
    QWidget* last = handedOver_;
    const QStringList notes = Denominations();
    for (int i = 0; i < notes.size(); ++i) {
        // Index 5 lands in column 1, row 1: its label is at 240 + 1620 = 1860 across and 360 + 900
        // = 1260 down, measured from the frame's corner.
        const int col = i % 4, row = i / 4;
        auto* label = new QLabel(notes[i] + QStringLiteral(" 元 ×"), frame);
        label->setGeometry(TwipsToPixels(240 + col * 1620), TwipsToPixels(360 + row * 900),
                           TwipsToPixels(800), TwipsToPixels(300));
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QStringLiteral("Text3(%1)").arg(i));
        edit->setAccessibleName(notes[i] + QStringLiteral(" 元张数"));
        edit->setGeometry(TwipsToPixels(1040 + col * 1620), TwipsToPixels(330 + row * 900),
                          TwipsToPixels(600), TwipsToPixels(360));
        connect(edit, &QLineEdit::textChanged, this, &ShiftCloseDialog::gridChanged);
        setTabOrder(last, edit);
        last = edit;
        grid_.append(edit);
    }
    setTabOrder(last, next_);
    compare_ = new QTableWidget(0, 4, this);
    compare_->setObjectName(QStringLiteral("Grid1"));
    compare_->setAccessibleName(QStringLiteral("应有与实点"));
    compare_->setHorizontalHeaderLabels({QStringLiteral("方式"), QStringLiteral("应有"),
                                         QStringLiteral("实点"), QStringLiteral("差额")});
    compare_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    compare_->verticalHeader()->hide();
    compare_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    compare_->setGeometry(TwipsToPixels(kCompareAt[0]), TwipsToPixels(kCompareAt[1]),
                          TwipsToPixels(kCompareAt[2]), TwipsToPixels(kCompareAt[3]));
    compare_->hide();
    connect(next_, &QPushButton::clicked, this, &ShiftCloseDialog::nextClicked);
    connect(save_, &QPushButton::clicked, this, &ShiftCloseDialog::saveClicked);
    connect(slip_, &QPushButton::clicked, this, &ShiftCloseDialog::slipClicked);
    connect(static_cast<QPushButton*>(c.value("Command4")), &QPushButton::clicked, this,
            &QDialog::reject);

    QString error;
    settings_.Load(BooksSettings::PathIn(services_.Folder.BooksFolder()), &error);
    // The journal pointer is tested first because Path() needs it. Both this return and the next
    // leave ready_ false on a window that is already built, so the caller has to ask Ready()
    // before showing it.
    if (!services_.Journal || !state_.Read(services_.Journal->Path(), &error)) {
        services_.Prompts->ShowMessage(kNoJournal.arg(error), kTitle);
        return;
    }
    if (state_.NothingToClose()) {
        const JournalLine last = *state_.LastClose();
        // The sequence number is filled in first, so the two-text arg finds %2 and %3 and replaces
        // both in one pass; a percent sign in the operator's name is not taken for a placeholder.
        services_.Prompts->ShowMessage(
            kAlreadyClosed.arg(last.Seq).arg(last.When.toString(QStringLiteral("MM-dd hh:mm")),
                                             last.Operator),
            kTitle);
        return;
    }
    ready_ = true;
}

QString ShiftCloseDialog::operatorName() const { return services_.Login->OperatorName(); }

// An empty field reads as 0, while nullopt means the operator has been told and the field has the
// focus again, so callers just return.
std::optional<qint64> ShiftCloseDialog::readAmount(QLineEdit* edit, const QString& what) {
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return 0;
    const Money::Reading r = Money::Read(text);
    if (!r.Whole || !r.InRange || r.Rounded || r.Fen < 0) {
        services_.Prompts->ShowMessage(kBadAmount.arg(what, text), kTitle);
        edit->setFocus();
        return std::nullopt;
    }
    return r.Fen;
}

// Adds the whole grid up again after a change in it and copies the sum to cash_, since nextClicked
// reads cash_ and not the grid. Two 100s and three 0.5s give 2 * 10000 + 3 * 50 = 20150 fen. A bad
// count replaces the sum with a message and leaves cash_ as it was.
void ShiftCloseDialog::gridChanged() {
    qint64 fen = 0;
    bool any = false;
    const QStringList notes = Denominations();
    for (int i = 0; i < grid_.size(); ++i) {
        const QString t = grid_[i]->text().trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        // The limit keeps the sum far from overflow: a million of each of the eight values is
        // 1.866e10 fen.
        if (!ok || n < 0 || n > 1000000) {
            gridSum_->setText(QStringLiteral("张数不对：%1").arg(t));
            return;
        }
        any = true;
        fen += n * Money::FromText(notes[i])->Fen();
    }
    gridSum_->setText(any ? QStringLiteral("合计 %1 元").arg(ClosingSlips::Yuan(fen)) : QString());
    // An all-empty grid leaves cash_ alone, so clearing the last count does not put a zero there.
    if (any) cash_->setText(ClosingSlips::Yuan(fen));
}

void ShiftCloseDialog::nextClicked() {
    const auto cash = readAmount(cash_, QStringLiteral("实点现金"));
    if (!cash) return;
    const auto handed = readAmount(handedOver_, QStringLiteral("上交"));
    if (!handed) return;
    // Handing over the whole count is allowed. Both amounts are checked before either is stored,
    // so a refusal leaves the fields open to correction.
    if (*handed > *cash) {
        services_.Prompts->ShowMessage(kHandedOverTooLarge, kTitle);
        return;
    }
    count_.CountedFen.insert(BooksTally::CashMethod(), *cash);
    count_.HandedOverFen = *handed;
    lines_ = state_.Compare(count_);
    // The count is given: from here on it is only shown.
    counted_ = true;
    cash_->setReadOnly(true);
    handedOver_->setReadOnly(true);
    // The grid has to be locked along with cash_: read-only stops typing but not setText, so a
    // changed count would still rewrite cash_ through gridChanged and it would no longer match
    // count_.
    for (QLineEdit* e : grid_) e->setReadOnly(true);
    next_->setEnabled(false);
    save_->setEnabled(true);
    compare_->setRowCount(lines_.size());
    for (int r = 0; r < lines_.size(); ++r) {
        const CountLine& l = lines_[r];
        QString diff = QStringLiteral("—");
        if (l.Counted) {
            diff = l.DifferenceFen == 0 ? QStringLiteral("0.00")
                   : l.DifferenceFen > 0
                       ? QStringLiteral("长款 ") + ClosingSlips::Yuan(l.DifferenceFen)
                       : QStringLiteral("短款 ") + ClosingSlips::Yuan(-l.DifferenceFen);
        }
        const QStringList cells = {
            l.Method, ClosingSlips::Yuan(l.ExpectedFen),
            l.Counted ? ClosingSlips::Yuan(l.CountedFen) : QStringLiteral("—"), diff};
        for (int col = 0; col < cells.size(); ++col) {
            compare_->setItem(r, col, new QTableWidgetItem(cells[col]));
        }
    }
    compare_->show();
    const int carried = state_.InUse().size();
    status_->setText(carried ? QStringLiteral("使用中的 %1 张桌台结转到下一班。").arg(carried)
                             : QString());
    save_->setFocus();
}

bool ShiftCloseDialog::administratorAgrees() {
    const QString typed = services_.Prompts->AskPassword(
        kAboveLimit.arg(settings_.DifferenceLimit().FixedText()), kTitle);
    // An empty answer is a refusal, and no password is checked.
    return !typed.isEmpty() && LoginHandlers::IsAdministratorPassword(*services_.Settings, typed);
}

// This slot is public and can be called without the button, so the flags, not the button's state,
// keep out a save before the count and a second one.
void ShiftCloseDialog::saveClicked() {
    if (!counted_ || saved_) return;
    if (ShiftState::NeedsAdministrator(lines_, settings_.DifferenceLimit().Fen()) &&
        !administratorAgrees()) {
        services_.Prompts->ShowMessage(kWrongPassword, kTitle);
        return;
    }
    // One time serves the event, the slip and the record, so the three agree.
    const QDateTime now = services_.Time->Now();
    JournalEvent event = state_.CloseEvent(operatorName(), count_, now);
    // The slip printed is the one the journal holds, made once at the close.
    const Slip slip = ClosingSlips::ShiftSlip(state_, lines_, count_, operatorName(), now);
    // The slip's text has to be in the event before Record writes it.
    ClosingSlips::AddSlipText(&event.Details, slip);
    QString error;
    // A failed record leaves saved_ false and the button enabled; the next try builds a new event
    // and slip with a new time.
    if (!services_.Journal->Record(event, now, &error)) {
        services_.Prompts->ShowMessage(kNotSaved.arg(error), kTitle);
        return;
    }
    saved_ = true;
    closeSlip_ = slip;
    save_->setEnabled(false);
    slip_->setEnabled(true);
    slip_->setFocus();
    status_->setText(kSaved.arg(services_.Journal->LastSeq()));
    // Sent last, so a receiver already finds Saved() true.
    emit Closed();
}

void ShiftCloseDialog::slipClicked() {
    if (!saved_) return;
    QString error;
    const ClosingPaper::Windows* windows = ClosingPaper::Get(&error);
    if (!windows) {
        services_.Prompts->ShowMessage(error, kTitle);
        return;
    }
    // The pointer deletes the dialog on return instead of leaving one more child on the window at
    // each click; deletion also takes it off its parent, so it is not freed twice.
    const std::unique_ptr<QDialog> dialog(
        windows->NewSlipDialog(closeSlip_, QStringLiteral("交班单"), *services_.Prompts, this));
    dialog->exec();
}
