#pragma once
// The administrator settings tests' hall: the administrator logged in.

#include "TestHall.h"

struct AdminHall : TestHall {
    AdminHall() { Login.LogInAdministrator(); }

    // "Title: text" of every prompt shown, messages and questions alike, in order.
    QStringList AllPrompts() const {
        QStringList out;
        for (const ScriptedPrompter::Asked& a : Prompts.asked)
            out << a.Title + QStringLiteral(": ") + a.Text;
        return out;
    }
};

inline QLineEdit* Edit(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }
inline QPushButton* Button(QWidget* w, const QString& name) {
    return w->findChild<QPushButton*>(name);
}
