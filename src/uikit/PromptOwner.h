#pragma once
// Follows which top-level window a prompt belongs to: the active modal prompt if one is
// open, else the window most recently activated or shown. A window just shown for the
// operator (a dialog opened by a click on the board) counts at once, before the window
// manager has made it active: a prompt it raises while opening belongs to it.

#include <QObject>
#include <QPointer>
#include <QWidget>

class PromptOwner final : public QObject {
public:
    PromptOwner();
    // The owner for a prompt now; fallback when no window of the program qualifies.
    QWidget* Current(QWidget* fallback) const;
    // A prompt of window has just closed: the next one belongs to it too, whichever window
    // the window manager made active in between (openbox may hand the activation to the
    // main window when a box over a dialog of its own closes).
    void Returned(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> latest_;
};
