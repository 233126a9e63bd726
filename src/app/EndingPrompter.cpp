/*
 * Each call asks ending_ afresh before forwarding, so a prompt already open when the end begins
 * still returns whatever the wrapped prompter gives.
 */
#include "EndingPrompter.h"

void EndingPrompter::ShowMessage(const QString& text, const QString& title) {
    if (!ending_()) prompts_.ShowMessage(text, title);
}

bool EndingPrompter::AskYesNo(const QString& text, const QString& title) {
    return !ending_() && prompts_.AskYesNo(text, title);
}

Prompter::Answer EndingPrompter::AskCarefully(const QString& text, const QString& title,
                                              Answer enterGives) {
    // Closed rather than enterGives: the answer the Enter key would give must not pass for one
    // somebody chose.
    return ending_() ? Answer::Closed : prompts_.AskCarefully(text, title, enterGives);
}

QString EndingPrompter::AskPassword(const QString& prompt, const QString& title) {
    return ending_() ? QString() : prompts_.AskPassword(prompt, title);
}

QString EndingPrompter::AskText(const QString& prompt, const QString& title,
                                const QStringList& choices) {
    return ending_() ? QString() : prompts_.AskText(prompt, title, choices);
}
