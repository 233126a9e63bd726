#pragma once
// The label every window's table builds. A class of its own so that assistive technology
// gets AccessibleLabel for it: a label says its own text or nothing, never the caption of
// the frame around it (what Qt's own interface falls back to for an empty label).
//
// A picture that acts on a click (a table's picture) is clickable: it takes the focus in
// Tab order, shows it with a dotted frame, and is clicked by the left mouse button, Space,
// Enter or assistive technology's press action alike.

#include <QLabel>

class TextLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void SetClickable(bool clickable);
    bool Clickable() const { return clickable_; }
    // What a click does; for the keyboard and assistive technology too.
    void Click() { emit Clicked(); }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool clickable_ = false;
};
