/*
 * Answers accessibility queries for TextLabel widgets. Once Install has registered Factory, Qt
 * offers it a class name and an object, and a match gets an interface wrapping that label. Names,
 * descriptions and actions are read from the label at each query, while the role is fixed at
 * construction.
 */
#include "AccessibleLabel.h"

#include <QLabel>

#include "TextLabel.h"

namespace {

QAccessible::Role RoleOf(const QLabel* label) {
    return label->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
}

}  // namespace

AccessibleLabel::AccessibleLabel(QLabel* label) : QAccessibleWidget(label, RoleOf(label)) {}

QString AccessibleLabel::text(QAccessible::Text t) const {
    auto* label = static_cast<QLabel*>(widget());
    switch (t) {
        case QAccessible::Name:
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        case QAccessible::Description:
            return label->accessibleDescription().isEmpty() ? label->toolTip()
                                                            : label->accessibleDescription();
        case QAccessible::Help:
            return label->toolTip();
        default:
            return QAccessibleWidget::text(t);
    }
}

QStringList AccessibleLabel::actionNames() const {
    // The cast relies on Factory passing only TextLabel objects; the constructor itself would
    // accept a plain QLabel.
    auto* label = static_cast<TextLabel*>(widget());
    if (label->Clickable() && label->isEnabled())
        return {QAccessibleActionInterface::pressAction()};
    return QAccessibleWidget::actionNames();
}

void AccessibleLabel::doAction(const QString& actionName) {
    auto* label = static_cast<TextLabel*>(widget());
    // Checked again here, since the label may have been disabled after its actions were listed.
    if (label->Clickable() && label->isEnabled() &&
        actionName == QAccessibleActionInterface::pressAction()) {
        label->Click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QAccessibleInterface* AccessibleLabel::Factory(const QString& className, QObject* object) {
    // A null return leaves the object to other factories.
    if (className != QLatin1String("TextLabel")) return nullptr;
    auto* label = qobject_cast<TextLabel*>(object);
    return label ? new AccessibleLabel(label) : nullptr;
}

void AccessibleLabel::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleLabel::Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
