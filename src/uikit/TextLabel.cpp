/*
 * Funnels a left click and the Space and Enter keys into Click() while the label is clickable, and
 * marks the focus over the label's own painting. Everything else goes to QLabel.
 */
#include "TextLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

void TextLabel::SetClickable(bool clickable) {
    clickable_ = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release counts only inside the label, so dragging off it before letting go cancels the
    // click.
    if (clickable_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        event->accept();
        Click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TextLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (clickable_ && !(event->modifiers() & ~Qt::KeypadModifier) &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        Click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!clickable_ || !hasFocus()) return;
    // Drawn over the picture's edge, as Windows marks a focused picture.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -2, -2);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
    // On a label 100 wide the lines run at 1 and 99, and the pen, 2 wide, covers 0 to 100, so
    // nothing is cut off.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
