/*
 * An application-wide event filter matches the named top-level window's first paint and emits
 * Painted once, from the event loop.
 */
#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstPaint::FirstPaint(QString windowName, QObject* parent)
    : QObject(parent), windowName_(std::move(windowName)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (!seen_ && event->type() == QEvent::Paint && watched->objectName() == windowName_ &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        // Latched before the timer is posted, so a repaint ahead of its timeout posts no second
        // one.
        seen_ = true;
        QTimer::singleShot(0, this, &FirstPaint::Painted);
    }
    return QObject::eventFilter(watched, event);
}
