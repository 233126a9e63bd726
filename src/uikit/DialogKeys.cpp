/*
 * Turns a plain Enter into a click on the window's focused button and returns false for keys left
 * to the caller.
 */
#include "DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

bool PressFocusedButton(QWidget* window, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries KeypadModifier, so only other modifiers refuse the key.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled() || !button->isVisible())
        return false;
    event->accept();
    button->click();
    return true;
}
