/*
 * Builds the receipt slip from a journal line and opens it on screen, or tells the operator why
 * the slip window could not be loaded.
 */
#include "ReceiptWindow.h"

#include <QDialog>

#include "ClosingPaper.h"
#include "Prompter.h"
#include "Receipt.h"

void ShowReceipt(const JournalLine& line, const QString& title, Prompter& prompts, QWidget* parent) {
    QString error;
    const ClosingPaper::Windows* windows = ClosingPaper::Get(&error);
    if (!windows) {
        prompts.ShowMessage(QStringLiteral("已记账，但小票无法显示：%1").arg(error), title);
        return;
    }
    QDialog* slip = windows->NewSlipDialog(ReceiptOf(line), title, prompts, parent);
    // show returns at once and nothing here keeps the pointer, so the dialog deletes itself when
    // closed.
    slip->setAttribute(Qt::WA_DeleteOnClose);
    slip->show();
}
