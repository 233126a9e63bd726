/*
 * Shows a slip as plain text and sends it to a printer or a PDF file. Both ways end in PrintTo,
 * which prints the stored slip for the paper chosen in the combo box, so a printout and a PDF come
 * from the same path. The button handlers only pick the target and report the result through the
 * prompter; a cancelled dialog says nothing.
 */
#include "SlipDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "FixedWindow.h"
#include "Fonts.h"
#include "Prompter.h"
#include "SlipPrinter.h"
#include "WindowTable.h"

namespace {

const QString kPrint = QStringLiteral("打印(&P)…");
const QString kPdf = QStringLiteral("存为 PDF(&S)…");
const QString kClose = QStringLiteral("关闭");
const QString kNotPrinted = QStringLiteral("小票未能打印：%1");
const QString kNotSaved = QStringLiteral("PDF 未能保存：%1");
const QString kSaved = QStringLiteral("已保存：%1");

const ControlSpec kControls[] = {
    {"Label1", ControlKind::Label, QStringLiteral("纸张："), 120, 150, 700, 300, nullptr},
    {"Command1", ControlKind::Button, kPrint, 3000, 90, 1500, 420, nullptr},
    {"Command2", ControlKind::Button, kPdf, 4620, 90, 1500, 420, nullptr},
    {"Command3", ControlKind::Button, kClose, 6240, 90, 1095, 420, nullptr},
};
constexpr double kComboAt[] = {820, 90, 2040, 420};
constexpr double kTextAt[] = {120, 660, 7215, 7200};
constexpr double kWidth = 7455;
constexpr double kHeight = 7980;

}  // namespace

// The slip is copied but the prompter is held by reference, so it must outlive the dialog.
SlipDialog::SlipDialog(const Slip& slip, const QString& title, Prompter& prompts, QWidget* parent)
    : QDialog(parent), slip_(slip), prompts_(prompts) {
    const auto controls =
        BuildFixedWindow(this, QStringLiteral("Form9"), title, kWidth, kHeight, kControls);
    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("Combo1"));
    // PrintTo looks the paper up again by the combo box index, so the entries must stay in the
    // order of AllPapers().
    for (SlipPaper p : AllPapers()) paper_->addItem(PaperName(p));
    paper_->setGeometry(TwipsToPixels(kComboAt[0]), TwipsToPixels(kComboAt[1]),
                        TwipsToPixels(kComboAt[2]), TwipsToPixels(kComboAt[3]));
    paper_->setAccessibleName(QStringLiteral("纸张"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setReadOnly(true);
    text_->setPlainText(slip_.PlainText());
    text_->setFont(SongTi(10.5));
    text_->setAccessibleName(title);
    text_->setGeometry(TwipsToPixels(kTextAt[0]), TwipsToPixels(kTextAt[1]),
                       TwipsToPixels(kTextAt[2]), TwipsToPixels(kTextAt[3]));
    connect(static_cast<QPushButton*>(controls.value("Command1")), &QPushButton::clicked, this,
            &SlipDialog::printClicked);
    connect(static_cast<QPushButton*>(controls.value("Command2")), &QPushButton::clicked, this,
            &SlipDialog::pdfClicked);
    connect(static_cast<QPushButton*>(controls.value("Command3")), &QPushButton::clicked, this,
            &QDialog::accept);
    // The combo box is created after the buttons, so without this it would come after them in the
    // tab order.
    setTabOrder(paper_, controls.value("Command1"));
}

void SlipDialog::SetPaper(int index) { paper_->setCurrentIndex(index); }

bool SlipDialog::PrintTo(QPrinter& printer) {
    // With nothing selected the index is -1 and value() falls back to the enum's first entry,
    // Receipt58.
    return SlipPrinter(AllPapers().value(paper_->currentIndex())).Print(slip_, printer);
}

bool SlipDialog::SaveAsPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The size is looked at only after printing has returned; a missing or empty file counts as a
    // failure even if PrintTo reported success.
    return PrintTo(printer) && QFileInfo(path).size() > 0;
}

void SlipDialog::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog writes the operator's choices into printer, the same object that is then printed
    // to.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PrintTo(printer))
        prompts_.ShowMessage(kNotPrinted.arg(printer.printerName()), windowTitle());
}

void SlipDialog::pdfClicked() {
    const QString path = QFileDialog::getSaveFileName(this, kPdf, windowTitle() + ".pdf",
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    if (SaveAsPdf(path)) {
        prompts_.ShowMessage(kSaved.arg(path), windowTitle());
    } else {
        prompts_.ShowMessage(kNotSaved.arg(path), windowTitle());
    }
}
