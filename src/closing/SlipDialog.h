#pragma once
// A slip on screen (查看本班, the shift and day close slips), with its paper and the two
// ways out: any printer the system has, or a PDF file. "已保存" is said only once the file
// was written whole.

#include <QDialog>

#include "Slip.h"

class Prompter;
class QComboBox;
class QPlainTextEdit;
class QPrinter;

class SlipDialog : public QDialog {
    Q_OBJECT
public:
    SlipDialog(const Slip& slip, const QString& title, Prompter& prompts,
               QWidget* parent = nullptr);

    // Prints to the printer as set up, on the paper chosen. False when it failed.
    bool PrintTo(QPrinter& printer);
    // Writes the slip as a PDF file. False when it was not written.
    bool SaveAsPdf(const QString& path);
    void SetPaper(int index);

private:
    void printClicked();
    void pdfClicked();

    Slip slip_;
    Prompter& prompts_;
    QComboBox* paper_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};
