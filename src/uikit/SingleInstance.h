#pragma once
// Form2 to Form5 exist at most once: a closed one is created afresh (centred, shown,
// activated), an open one is raised and activated unchanged. Closing one discards it.

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

template <class Window, class Create>
Window* ShowSingle(QPointer<Window>& slot, Create create) {
    if (!slot) {
        slot = create();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        slot->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = slot->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            slot->move(frame.topLeft());
        }
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}
