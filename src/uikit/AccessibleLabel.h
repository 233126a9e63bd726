#pragma once
// How assistive technology reads a TextLabel: its name is its accessible name when one is
// set (a picture's "3号桌，使用中"), else its own text, possibly empty; its description
// is its accessible description, else its tooltip (a table's amount so far).

#include <QAccessibleWidget>

class QLabel;

class AccessibleLabel final : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QLabel* label);
    QString text(QAccessible::Text t) const override;
    // A clickable picture offers the press action, which clicks it.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // For QAccessible::installFactory: serves TextLabel, nothing else.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
    // Installs the factory once.
    static void Install();
};
