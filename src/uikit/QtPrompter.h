#pragma once
// The real prompts: modal Qt dialogs with the program's icon, the given title and Chinese
// buttons ("确定", "是", "否", "取消"); the password prompt masks what is typed.

#include "Prompter.h"

class QWidget;

class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    QString AskPassword(const QString& prompt, const QString& title) override;

private:
    QWidget* parent_;
};
