// The one gesture that drives a table. The table's state is read before the question is
// shown; the tables keep ticking while it is open, and the answer acts on the board as it
// is when the answer comes.

#include "TableClick.h"

#include "Prompter.h"
#include "TableBoard.h"

namespace {
const QString kNotLoggedInText = QStringLiteral("请先登录！");
const QString kNotLoggedInTitle = QStringLiteral("未登录");
const QString kCheckoutTitle = QStringLiteral("结账");
const QString kOpenTitle = QStringLiteral("开桌");

QString Quoted(int n) {
    return QStringLiteral("\u201C") + QString::number(n) + QStringLiteral("\u201D");
}
}  // namespace

TableClick::TableClick(TableBoard& board, Prompter& prompter, std::function<bool()> isLoggedIn,
                       std::function<void(int)> openCheckout)
    : board_(board),
      prompter_(prompter),
      isLoggedIn_(std::move(isLoggedIn)),
      openCheckout_(std::move(openCheckout)) {}

void TableClick::ClickTable(int n) {
    if (n < 1 || n > TableBoard::kTables) return;
    if (!isLoggedIn_ || !isLoggedIn_()) {
        prompter_.ShowMessage(kNotLoggedInText, kNotLoggedInTitle);
        return;
    }
    if (board_.Table(n).IsInUse()) {
        if (prompter_.AskYesNo(CheckoutQuestion(n), kCheckoutTitle) && openCheckout_)
            openCheckout_(n);
    } else {
        if (prompter_.AskYesNo(OpenQuestion(n), kOpenTitle)) board_.OpenTable(n);
    }
}

QString TableClick::CheckoutQuestion(int n) {
    return Quoted(n) + QStringLiteral("号桌是否确定结账？");
}

QString TableClick::OpenQuestion(int n) { return Quoted(n) + QStringLiteral("号桌是否确定开桌？"); }
