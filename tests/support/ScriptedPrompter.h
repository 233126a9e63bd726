#pragma once
// A prompter for tests: records every prompt shown and answers from queues. An empty
// answer queue gives "No" to questions and an empty text (Cancel) to password prompts.

#include <QList>
#include <QQueue>
#include <QString>

#include "Prompter.h"

class ScriptedPrompter final : public Prompter {
public:
    enum class Kind { Message, YesNo, Password, Text };
    struct Asked {
        Kind What;
        QString Text;
        QString Title;
    };

    void ShowMessage(const QString& text, const QString& title) override {
        asked.append({Kind::Message, text, title});
    }
    bool AskYesNo(const QString& text, const QString& title) override {
        asked.append({Kind::YesNo, text, title});
        return yesNo.isEmpty() ? false : yesNo.dequeue();
    }
    Answer AskCarefully(const QString& text, const QString& title, Answer enterGives) override {
        asked.append({Kind::YesNo, text, title});
        if (!careful.isEmpty()) return careful.dequeue();
        if (!yesNo.isEmpty()) return yesNo.dequeue() ? Answer::Yes : Answer::No;
        return enterGives;
    }
    QString AskPassword(const QString& prompt, const QString& title) override {
        asked.append({Kind::Password, prompt, title});
        return passwords.isEmpty() ? QString() : passwords.dequeue();
    }

    QString AskText(const QString& prompt, const QString& title, const QStringList&) override {
        asked.append({Kind::Text, prompt, title});
        return texts.isEmpty() ? QString() : texts.dequeue();
    }

    // "Title: text" of every message box shown, in order.
    QStringList Messages() const {
        QStringList out;
        for (const Asked& a : asked)
            if (a.What == Kind::Message) out << a.Title + QStringLiteral(": ") + a.Text;
        return out;
    }

    QList<Asked> asked;
    QQueue<bool> yesNo;
    QQueue<Answer> careful;
    QQueue<QString> passwords;
    QQueue<QString> texts;
};
