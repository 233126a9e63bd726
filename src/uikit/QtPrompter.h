#pragma once
// The real prompts: modal Qt dialogs with the program's icon, the given title and Chinese
// buttons ("确定", "是", "否", "取消"); the password prompt masks what is typed.

#include <memory>

#include "Prompter.h"

class QWidget;
class PromptOwner;

class QtPrompter final : public Prompter {
public:
    // parent owns the prompts when no window of the program is active or newly shown.
    explicit QtPrompter(QWidget* parent = nullptr);
    ~QtPrompter() override;
    void SetParent(QWidget* parent) { parent_ = parent; }
    // The window the next prompt belongs to.
    QWidget* Owner() const;

    void ShowMessage(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    QString AskPassword(const QString& prompt, const QString& title) override;
    QString AskText(const QString& prompt, const QString& title,
                    const QStringList& choices) override;
    Answer AskCarefully(const QString& text, const QString& title, Answer enterGives) override;

private:
    QWidget* parent_;
    std::unique_ptr<PromptOwner> owner_;
};
