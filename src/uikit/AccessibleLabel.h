#pragma once
// How assistive technology reads a TextLabel: its name is its accessible name when one is
// set (a picture's "3号桌，使用中"), else its own text, possibly empty.

#include <QAccessibleWidget>

class QLabel;

class AccessibleLabel final : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QLabel* label);
    QString text(QAccessible::Text t) const override;

    // For QAccessible::installFactory: serves TextLabel, nothing else.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
    // Installs the factory once.
    static void Install();
};
