/*
 * Runs the shift close, the day close and the checks at login from the main window. A login change
 * sets which buttons show, closes the window left open, then reads the books and raises what is
 * outstanding. The handlers call readBooks to bring the shared state_ up to the journal's end and
 * paper to get the slip windows; when either fails, its message has been shown and the action
 * stops. Dialogs open without blocking, so later steps hang on signals: closeDay waits for the
 * shift dialog's Closed.
 */
#include "ClosingButtons.h"

#include <QPushButton>
#include <QWidget>

#include "Books.h"
#include "BooksSettings.h"
#include "Clock.h"
#include "ClosingPaper.h"
#include "ClosingSlips.h"
#include "FloatDialog.h"
#include "Goods.h"
#include "Prompter.h"
#include "ShiftCloseDialog.h"
#include "StockList.h"
#include "WindowTable.h"

namespace {

const QString kBooksTitle = QStringLiteral("账本");
const QString kDayTitle = QStringLiteral("日结");
const QString kStockTitle = QStringLiteral("库存");
const QString kNoJournal = QStringLiteral("账本读不出：%1");
const QString kUnclosed = QStringLiteral("以下营业日还没有日结：%1\n请管理员登录后点“日结”。");
const QString kDayNotSaved = QStringLiteral("营业日 %1 的日结没有保存：%2");
const QString kFloatNotSaved = QStringLiteral("备用金没有保存：%1\n下次登录时会再问。");

// Right of the documented row and the cash button, same size and overlap.
const ControlSpec kButtons[] = {
    {"Command7", ControlKind::Button, QStringLiteral("交班(&J)"), 6600, 0, 1335, 615, nullptr},
    {"Command8", ControlKind::Button, QStringLiteral("本班(&V)"), 7920, 0, 1335, 615, nullptr},
    {"Command9", ControlKind::Button, QStringLiteral("日结(&R)"), 9240, 0, 1335, 615, nullptr},
    {"Command10", ControlKind::Button, QStringLiteral("报表(&B)"), 10560, 0, 1335, 615, nullptr},
};

}  // namespace

ClosingButtons::ClosingButtons(const Services& services, QWidget* window)
    : QObject(window), services_(services), window_(window) {
    // The controls come back keyed by name, and index 0 to 3 takes Command7 to Command10. The
    // connections below and showFor rely on that order.
    const auto c = BuildControls(window, kButtons);
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = static_cast<QPushButton*>(c.value(QStringLiteral("Command%1").arg(i + 7)));
    }
    connect(buttons_[0], &QPushButton::clicked, this, &ClosingButtons::ShiftCloseClicked);
    connect(buttons_[1], &QPushButton::clicked, this, &ClosingButtons::ShiftViewClicked);
    connect(buttons_[2], &QPushButton::clicked, this, &ClosingButtons::DayCloseClicked);
    connect(buttons_[3], &QPushButton::clicked, this, &ClosingButtons::ReportClicked);
    connect(services_.Login, &LoginStatus::Changed, this,
            [this](LoginState, LoginState current) { loginChanged(current); });
    // The signal reports later changes only, so the state at construction is applied by hand.
    showFor(services_.Login->State());
}

QDateTime ClosingButtons::now() const { return services_.Time->Now(); }

bool ClosingButtons::readBooks(const QString& title) {
    BooksSettings settings;
    settings.Load(BooksSettings::PathIn(services_.Folder.BooksFolder()));
    // What was read so far was grouped by the old day start, so a changed setting replaces the
    // state with an empty one and the next Read begins afresh.
    if (settings.DayStartMinutes() != dayStart_) {
        dayStart_ = settings.DayStartMinutes();
        state_ = ShiftState(dayStart_);
    }
    QString error;
    if (!services_.Journal || !state_.Read(services_.Journal->Path(), &error)) {
        services_.Prompts->ShowMessage(kNoJournal.arg(error), title);
        return false;
    }
    return true;
}

const ClosingPaper::Windows* ClosingButtons::paper(const QString& title) {
    QString error;
    const ClosingPaper::Windows* windows = ClosingPaper::Get(&error);
    if (!windows) services_.Prompts->ShowMessage(error, title);
    return windows;
}

void ClosingButtons::showFor(LoginState state) {
    // Without a journal all four buttons stay hidden, whatever the role.
    const bool in = state != LoginState::NotLoggedIn && services_.Journal;
    const bool admin = state == LoginState::Administrator && services_.Journal;
    buttons_[0]->setVisible(in);
    buttons_[1]->setVisible(in);
    buttons_[2]->setVisible(admin);
    buttons_[3]->setVisible(admin);
}

void ClosingButtons::show(QDialog* dialog) {
    // One window at a time: the old one is closed before open_ takes the new one. open_ is a
    // QPointer, so it turns null by itself once a closed dialog is deleted.
    if (open_) open_->close();
    open_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void ClosingButtons::loginChanged(LoginState current) {
    showFor(current);
    if (open_) open_->close();  // a logout closes what the operator left open
    if (current == LoginState::NotLoggedIn || !services_.Journal) return;
    if (!readBooks(kBooksTitle)) return;
    const ShiftState& state = state_;
    const QList<QDate> unclosed = state.UnclosedDays(BusinessDay::Of(now(), dayStart_));
    if (!unclosed.isEmpty()) {
        QStringList days;
        for (const QDate& d : unclosed) days.append(BusinessDay::Text(d));
        services_.Prompts->ShowMessage(kUnclosed.arg(days.join(QStringLiteral("、"))), kDayTitle);
    }
    if (services_.Goods) {
        const QString low = StockList::LowText(*services_.Goods);
        if (!low.isEmpty()) services_.Prompts->ShowMessage(low, kStockTitle);
    }
    if (state.FloatPending()) {
        // A negative proposal is offered as 0.
        auto* dialog = new FloatDialog(std::max<qint64>(0, state.ProposedFloatFen()), window_);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            QString why;
            // An empty answer records nothing. The event's time is taken on acceptance, not when
            // the dialog was opened.
            const auto fen = dialog->Confirmed();
            if (fen && !services_.Journal->Record(
                           FloatEvent(services_.Login->OperatorName(), Money::FromFen(*fen)), now(),
                           &why)) {
                services_.Prompts->ShowMessage(kFloatNotSaved.arg(why), kBooksTitle);
            }
        });
        show(dialog);
    }
}

// Hands the dialog back so that DayCloseClicked can wait for it; null means no window was opened.
ShiftCloseDialog* ClosingButtons::openShiftClose() {
    if (!readBooks(QStringLiteral("交班"))) return nullptr;
    auto* dialog = new ShiftCloseDialog(services_, state_, window_);
    if (!dialog->Ready()) {
        // Never shown, so delete on close is not set yet and the dialog has to be deleted by hand.
        delete dialog;
        return nullptr;
    }
    show(dialog);
    return dialog;
}

void ClosingButtons::ShiftCloseClicked() { openShiftClose(); }

void ClosingButtons::ShiftViewClicked() {
    const ClosingPaper::Windows* windows = paper(kBooksTitle);
    if (!windows || !readBooks(kBooksTitle)) return;
    show(windows->NewSlipDialog(ClosingSlips::ShiftView(state_, now()), QStringLiteral("本班情况"),
                                *services_.Prompts, window_));
}

void ClosingButtons::DayCloseClicked() {
    // The method is public, so the role is checked here too and not left to the button being
    // hidden.
    if (services_.Login->State() != LoginState::Administrator) return;
    // The open shift is closed first, with its count; the day follows once it is saved.
    if (!paper(kDayTitle)) return;
    // A shift already closed with nothing since goes straight to the day.
    if (!readBooks(kDayTitle)) return;
    if (state_.NothingToClose()) {
        closeDay();
        return;
    }
    ShiftCloseDialog* shift = openShiftClose();
    // Connecting after the dialog is shown is early enough, because show returns before the
    // operator can act on it. If the dialog is dismissed without Closed, the day stays open.
    if (shift) connect(shift, &ShiftCloseDialog::Closed, this, &ClosingButtons::closeDay);
}

void ClosingButtons::closeDay() {
    // Before anything is recorded: a day closed must show its slip.
    const ClosingPaper::Windows* windows = paper(kDayTitle);
    // Read again even right after DayCloseClicked did, since a shift close in between has added to
    // the journal. Success also means the journal exists, which the loop below relies on.
    if (!windows || !readBooks(kDayTitle)) return;
    const int start = dayStart_;
    const ShiftState& state = state_;
    QString error;
    const QDate today = BusinessDay::Of(now(), start);
    // The days before today that were left open; with none, today. A day close the morning
    // after closes the night before, not the new day that has just begun.
    QList<QDate> days = state.UnclosedDays(today);
    // With the 3rd and 4th open and today the 5th, the list holds the 3rd and 4th and today is
    // left alone. Today is added only when the list is empty and today has no close yet.
    if (days.isEmpty() && !state.DayClosed(today)) days.append(today);
    if (days.isEmpty()) return;
    Slip last;
    for (const QDate& day : days) {
        // A fresh tally for each day, so no figures carry over from the day before.
        BooksTally tally(start);
        if (!ReadDay(services_.Journal->Path(), day, start, &tally, &error)) {
            services_.Prompts->ShowMessage(kNoJournal.arg(error), kDayTitle);
            return;
        }
        const QString admin = services_.Login->OperatorName();
        const QDateTime at = now();
        // Low stock is read from the goods as they are now, so an older day closed late also lists
        // today's shortages.
        const Slip slip = ClosingSlips::DaySlip(
            tally, day, admin, at,
            services_.Goods ? StockList::LowLines(*services_.Goods) : QStringList());
        // The close names the first and last line it covers and the chain value of the last. The
        // tally was read before the close is recorded, so the close's own line is not in the
        // slip's figures.
        JournalEvent close =
            DayCloseEvent(admin, day, tally.FirstSeq(), tally.LastSeq(), tally.LastChain());
        ClosingSlips::AddSlipText(&close.Details, slip);
        // Each day is its own record: a failure ends the run with the earlier days already closed
        // and the remaining ones still open.
        if (!services_.Journal->Record(close, at, &error)) {
            services_.Prompts->ShowMessage(kDayNotSaved.arg(BusinessDay::Text(day), error),
                                           kDayTitle);
            return;
        }
        // Only the last day's slip goes on screen; those of earlier days are kept as text in their
        // close lines.
        last = slip;
    }
    // Over the shift close's window, which stays for its own slip.
    QWidget* owner = open_ ? static_cast<QWidget*>(open_.data()) : window_;
    QDialog* slip =
        windows->NewSlipDialog(last, QStringLiteral("日结单"), *services_.Prompts, owner);
    slip->setAttribute(Qt::WA_DeleteOnClose);
    slip->setWindowModality(Qt::ApplicationModal);
    slip->show();
    // Held apart from open_, because going through show() would close the shift window underneath.
    daySlip_ = slip;
}

void ClosingButtons::ReportClicked() {
    if (services_.Login->State() != LoginState::Administrator) return;
    if (const ClosingPaper::Windows* windows = paper(QStringLiteral("报表")))
        show(windows->NewReportWindow(services_, window_));
}
