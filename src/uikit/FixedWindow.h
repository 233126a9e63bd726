#pragma once
// The books' small windows (the void list, the accounts owing, cash put in and taken out)
// are built alike: a fixed single border with a close box only, the program's icon, the
// hall's font, the client size in twips and the controls from their table. Enter presses
// the button that has the focus and nothing else: no button is the default.

#include <QHash>
#include <QString>
#include <span>

class QDialog;
class QWidget;
struct ControlSpec;

QHash<QString, QWidget*> BuildFixedWindow(QDialog* window, const QString& name,
                                          const QString& caption, double w, double h,
                                          std::span<const ControlSpec> controls);
