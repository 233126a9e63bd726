#pragma once
// The itemised receipt on screen, to print or save as PDF, in the slip window of the
// closing's paper module (loaded at its first use, like every slip's).

#include <QString>

class Prompter;
class QWidget;
struct JournalLine;

// Shows the receipt of the journal line; without the paper module the operator is told
// why, and the sale itself stands.
void ShowReceipt(const JournalLine& line, const QString& title, Prompter& prompts, QWidget* parent);
