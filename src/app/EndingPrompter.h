#pragma once
// The prompts of the program once it is being ended by a signal: an end is no answer, and
// nobody is there to give one, so nothing more is shown. The box open when the signal
// came is closed by the end itself; every prompt after it returns at once as closed (OK,
// No, Cancel), and the callers keep what the hall needs for the next start. Until then
// every prompt goes to the real one.

#include <functional>

#include "Prompter.h"

class EndingPrompter final : public Prompter {
public:
    EndingPrompter(Prompter& prompts, std::function<bool()> ending)
        : prompts_(prompts), ending_(std::move(ending)) {}

    void ShowMessage(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    QString AskPassword(const QString& prompt, const QString& title) override;
    QString AskText(const QString& prompt, const QString& title,
                    const QStringList& choices) override;
    Answer AskCarefully(const QString& text, const QString& title, Answer enterGives) override;

private:
    Prompter& prompts_;
    std::function<bool()> ending_;
};
