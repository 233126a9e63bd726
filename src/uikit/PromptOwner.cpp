#include "PromptOwner.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Popups, tooltips and the like never own a prompt.
bool CanOwn(const QWidget* widget) {
    if (!widget || !widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

PromptOwner::PromptOwner() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QWidget* PromptOwner::Current(QWidget* fallback) const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (returning_ && returning_->isVisible() && !returning_->isMinimized()) return returning_;
    if (latest_ && latest_->isVisible() && !latest_->isMinimized()) return latest_;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return fallback;
}

void PromptOwner::Returning(QWidget* owner) {
    returning_ = owner;
    // Until the handler that asked is done and the event loop runs again.
    QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(owner)] {
        if (returning_ == owner) returning_ = nullptr;
    });
}

bool PromptOwner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (CanOwn(widget)) latest_ = widget;
        // A window shown for the operator meanwhile (a checkout the question opened) takes
        // over; an activation the window manager hands around does not.
        if (CanOwn(widget) && type == QEvent::Show) returning_ = nullptr;
    }
    return false;
}
