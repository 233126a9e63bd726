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
    // A prompt of owner has just closed: a prompt that follows it in the same handler (the
    // message after a question) belongs to owner too, whatever the window manager has
    // activated in between.
    void Returning(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> latest_;
    QPointer<QWidget> returning_;
};
