#pragma once
// Every message box, yes/no question and password prompt of the program goes through
// this interface: the real one shows modal Qt dialogs with Chinese buttons, tests use a
// scripted one that records what was asked and answers from a queue.

#include <QString>
#include <QStringList>

class Prompter {
public:
    virtual ~Prompter() = default;
    // Modal, OK only; closing it in any way counts as OK.
    virtual void ShowMessage(const QString& text, const QString& title) = 0;
    // Modal, Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title) = 0;
    // Modal, one masked entry; the text typed, or empty on Cancel.
    virtual QString AskPassword(const QString& prompt, const QString& title) = 0;
    // Modal, one plain entry offering the choices given (the operator may type another);
    // the text typed, or empty on Cancel.
    virtual QString AskText(const QString& prompt, const QString& title,
                            const QStringList& choices) = 0;

    // A question whose answer cannot be taken back: the close box and Escape give no
    // answer (Closed), and Enter presses only the button named by enterGives, so neither
    // a stray key nor a closed box can choose for the operator.
    enum class Answer { Yes, No, Closed };
    // No fallback to AskYesNo: a prompter that forgot it would give No for Escape again.
    virtual Answer AskCarefully(const QString& text, const QString& title, Answer enterGives) = 0;
};
