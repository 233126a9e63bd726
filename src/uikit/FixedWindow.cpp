/*
 * Gives a dialog its frame, font and fixed size, then has its controls built inside it and returns
 * them by name.
 */
#include "FixedWindow.h"

#include <QDialog>
#include <QPushButton>

#include "AppIcon.h"
#include "Fonts.h"
#include "WindowTable.h"

QHash<QString, QWidget*> BuildFixedWindow(QDialog* window, const QString& name,
                                          const QString& caption, double w, double h,
                                          std::span<const ControlSpec> controls) {
    window->setObjectName(name);
    // CustomizeWindowHint drops the default title bar hints, so only those listed here apply.
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    window->setWindowIcon(AppIcon());
    window->setFont(SongTi(9));
    window->setModal(false);
    // Must come before BuildControls, which records the window's width as the one it was laid out
    // with; the font, too, must be set by then, as labels are measured with it.
    window->setFixedSize(TwipsToPixels(w), TwipsToPixels(h));
    QHash<QString, QWidget*> built = BuildControls(window, controls);
    // Auto-default buttons take Enter while they have the focus; with none the default,
    // Enter typed in a field presses nothing.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }
    return built;
}
