/*
 * An application-wide event filter notes the last window shown or activated, and Current consults
 * that note between the active modal window and the active window.
 */
#include "PromptOwner.h"

#include <QApplication>
#include <QEvent>

namespace {

// Popups, tooltips and the like never own a prompt.
bool CanOwn(const QWidget* widget) {
    if (!widget || !widget->isWindow()) return false;
    // Popup and tool tip types contain the Window bit, so the whole type is compared.
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

PromptOwner::PromptOwner() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QWidget* PromptOwner::Current(QWidget* fallback) const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // The pointer clears itself when its window is destroyed; a hidden or minimised window is
    // passed over but stays noted.
    if (latest_ && latest_->isVisible() && !latest_->isMinimized()) return latest_;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return fallback;
}

void PromptOwner::Returned(QWidget* window) {
    if (CanOwn(window)) latest_ = window;
}

bool PromptOwner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (CanOwn(widget)) latest_ = widget;
    }
    // Only watches: false lets the event go on to its receiver.
    return false;
}
