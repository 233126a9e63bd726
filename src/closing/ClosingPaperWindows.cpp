/*
 * Wraps the two window constructors in plain functions and registers the table of them during
 * static initialisation.
 */
#include "ClosingPaperWindows.h"

#include "ReportWindow.h"
#include "SlipDialog.h"

namespace {

QDialog* NewSlipDialog(const Slip& slip, const QString& title, Prompter& prompts, QWidget* parent) {
    return new SlipDialog(slip, title, prompts, parent);
}

QDialog* NewReportWindow(const Services& services, QWidget* parent) {
    return new ReportWindow(services, parent);
}

// The table is a function-local static, built on first call, so it exists by the time its address
// is registered.
const bool registeredAtStart = ClosingPaper::Register(&ClosingPaperWindows());

}  // namespace

const ClosingPaper::Windows& ClosingPaperWindows() {
    static const ClosingPaper::Windows windows{&NewSlipDialog, &NewReportWindow};
    Q_UNUSED(registeredAtStart);
    return windows;
}
