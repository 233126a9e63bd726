#pragma once
// Checks that a shown window cuts no text: every control inside the window, every button
// caption and label text whole, and ten mask characters (the longest password) whole in
// every password field. Call it inside a test function; a failure ends that test.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

inline void VerifyTextsFit(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // What is not shown cuts nothing (a table's empty corner button, say).
        if (!w->isVisibleTo(window)) continue;
        QVERIFY2(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())),
                 qPrintable(w->objectName()));
        if (auto* button = qobject_cast<QPushButton*>(w))
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                     qPrintable(w->objectName()));
        if (auto* edit = qobject_cast<QLineEdit*>(w);
            edit && edit->echoMode() == QLineEdit::Password) {
            const QChar mask(
                edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
            QVERIFY2(edit->fontMetrics().horizontalAdvance(QString(10, mask)) < edit->width() - 6,
                     qPrintable(w->objectName()));
        }
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY2(label->sizeHint().width() <= label->width() &&
                         label->sizeHint().height() <= label->height() + 2,
                     qPrintable(w->objectName()));
    }
}
