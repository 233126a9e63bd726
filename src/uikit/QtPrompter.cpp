// Modal boxes run a nested event loop, so the tables keep ticking while one is open.
// Closing a box with its close box or Escape gives OK, No or Cancel. A box belongs to the
// window the operator is in (or the one just opened for them), so the window manager puts
// it over that window and gives that window its focus back when the box closes.

#include "QtPrompter.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "AppIcon.h"
#include "PromptOwner.h"

namespace {

const QString kOk = QStringLiteral("确定");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kCancel = QStringLiteral("取消");

// Room a title bar needs besides the title: the icon and the three buttons of the usual
// window managers, with their margins.
constexpr int kTitleBarExtras = 150;
constexpr int kMinimumBoxWidth = 220;

// A message box is only as wide as its text and button; a short text gives a box whose
// title bar has no room for the title. The spacer holds the box wide enough for it.
void MakeRoomForTitle(QMessageBox& box, const QString& title) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = qMax(kMinimumBoxWidth,
                           QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtras);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// Gives the owner its activation and its focus widget back once the box has closed.
class FocusReturn {
public:
    FocusReturn(QWidget* owner, PromptOwner& owners)
        : owner_(owner), focus_(owner ? owner->focusWidget() : nullptr), owners_(owners) {}
    ~FocusReturn() {
        if (!owner_ || !owner_->isVisible() || owner_->isMinimized()) return;
        owners_.Returning(owner_);
        owner_->activateWindow();
        if (focus_ && focus_->window() == owner_) focus_->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> focus_;
    PromptOwner& owners_;
};

}  // namespace

QtPrompter::QtPrompter(QWidget* parent) : parent_(parent), owner_(new PromptOwner) {}

QtPrompter::~QtPrompter() = default;

QWidget* QtPrompter::Owner() const { return owner_->Current(parent_); }

void QtPrompter::ShowMessage(const QString& text, const QString& title) {
    QWidget* owner = Owner();
    const FocusReturn focusReturn(owner, *owner_);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("QtPrompterMessage"));
    box.setWindowIcon(AppIcon());
    QPushButton* ok = box.addButton(kOk, QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    MakeRoomForTitle(box, title);
    box.exec();
}

bool QtPrompter::AskYesNo(const QString& text, const QString& title) {
    QWidget* owner = Owner();
    const FocusReturn focusReturn(owner, *owner_);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("QtPrompterQuestion"));
    box.setWindowIcon(AppIcon());
    QPushButton* yes = box.addButton(kYes, QMessageBox::YesRole);
    QPushButton* no = box.addButton(kNo, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    MakeRoomForTitle(box, title);
    box.exec();
    return box.clickedButton() == yes;
}

Prompter::Answer QtPrompter::AskCarefully(const QString& text, const QString& title,
                                          Answer enterGives) {
    QWidget* owner = Owner();
    const FocusReturn focusReturn(owner, *owner_);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("QtPrompterCarefulQuestion"));
    box.setWindowIcon(AppIcon());
    QPushButton* yes = box.addButton(kYes, QMessageBox::YesRole);
    QPushButton* no = box.addButton(kNo, QMessageBox::NoRole);
    // Escape and the close box press this hidden button, so they are told apart from No
    // (a box would otherwise take its No button for them).
    QPushButton* closed = box.addButton(QString(), QMessageBox::ActionRole);
    closed->hide();
    box.setEscapeButton(closed);
    QPushButton* enter = enterGives == Answer::Yes ? yes : no;
    box.setDefaultButton(enter);
    MakeRoomForTitle(box, title);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Closed;
}

QString QtPrompter::AskPassword(const QString& prompt, const QString& title) {
    QWidget* owner = Owner();
    const FocusReturn focusReturn(owner, *owner_);
    QInputDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("QtPrompterPassword"));
    dialog.setWindowIcon(AppIcon());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    // Like every window but the main one: a fixed size, a close box and no maximise.
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.textValue();
}

QString QtPrompter::AskText(const QString& prompt, const QString& title,
                            const QStringList& choices) {
    QWidget* owner = Owner();
    const FocusReturn focusReturn(owner, *owner_);
    QInputDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("QtPrompterText"));
    dialog.setWindowIcon(AppIcon());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    if (!choices.isEmpty()) {
        dialog.setComboBoxItems(choices);
        dialog.setComboBoxEditable(true);
    }
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.textValue();
}
