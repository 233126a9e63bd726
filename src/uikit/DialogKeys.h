#pragma once
// The keys a hand expects in every dialog, as Windows' toolkit has them: Enter presses the
// button that has the focus. No button is a default button, so Enter anywhere else does
// only what that control itself does with it (the amount received finishes the checkout).

class QKeyEvent;
class QWidget;

// For a dialog's keyPressEvent: true when the key was Enter and pressed the focused,
// enabled button of window.
bool PressFocusedButton(QWidget* window, QKeyEvent* event);
