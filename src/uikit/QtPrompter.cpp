// Modal boxes run a nested event loop, so the tables keep ticking while one is open.
// Closing a box with its close box or Escape gives OK, No or Cancel.

#include "QtPrompter.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "AppIcon.h"

namespace {

const QString kOk = QStringLiteral("确定");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kCancel = QStringLiteral("取消");

}  // namespace

void QtPrompter::ShowMessage(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("QtPrompterMessage"));
    box.setWindowIcon(AppIcon());
    QPushButton* ok = box.addButton(kOk, QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool QtPrompter::AskYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("QtPrompterQuestion"));
    box.setWindowIcon(AppIcon());
    QPushButton* yes = box.addButton(kYes, QMessageBox::YesRole);
    QPushButton* no = box.addButton(kNo, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString QtPrompter::AskPassword(const QString& prompt, const QString& title) {
    QInputDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("QtPrompterPassword"));
    dialog.setWindowIcon(AppIcon());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.textValue();
}
