#pragma once
// Form2 to Form5 exist at most once: a closed one is created afresh (centred, shown,
// activated), an open one is raised and activated unchanged. Closing one discards it.
// Each stands on its own for the window manager (no transient parent): minimising one
// minimises it alone, and the board stays on screen while a checkout waits.

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "Centring.h"

template <class Window, class Create>
Window* ShowSingle(QPointer<Window>& slot, Create create) {
    if (!slot) {
        slot = create();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        slot->adjustSize();
        slot->winId();
        slot->windowHandle()->setTransientParent(nullptr);
        CentreWithFrame(slot);
        CentreAgainWhenFramed(slot);
    }
    // One minimised by the operator comes back when it is asked for again.
    if (slot->isMinimized())
        slot->setWindowState(slot->windowState() & ~Qt::WindowMinimized);
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}
