#pragma once
// The label every window's table builds. A class of its own so that assistive technology
// gets AccessibleLabel for it: a label says its own text or nothing, never the caption of
// the frame around it (what Qt's own interface falls back to for an empty label).

#include <QLabel>

class TextLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
