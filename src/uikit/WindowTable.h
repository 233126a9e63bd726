#pragma once
// Every window's controls are one table of data in twips (15 twips = 1 px at 96 dpi):
// name, kind, text, place and size, and the container it sits in. BuildControls makes the
// widgets from it, each carrying its documented name as objectName.

#include <QHash>
#include <QString>
#include <span>

class QWidget;
class QLabel;
class QPixmap;

enum class ControlKind {
    Frame,         // captioned frame (QGroupBox)
    Label,         // plain label, fixed size
    AutoLabel,     // label that sizes itself to its text (see SetLabelText)
    GridLabel,     // single-line border, centred text, window colours
    LineEdit,      // single-line entry
    CentredEdit,   // single-line entry, centred text
    PasswordEdit,  // single-line entry, masked
    Button,
    Picture,       // picture box that takes the size of its picture
    ComboBox,      // drop-down list to choose from, the choices given by the window
    CheckBox,      // check box with its text on the right
    List,          // read-only rows, one chosen at a time; the window gives the columns
};

struct ControlSpec {
    const char* Name;       // objectName, e.g. "Label9(3)" or "Command1"
    ControlKind Kind;
    QString Text;
    double X, Y, W, H;      // twips, relative to the container
    const char* Parent;     // objectName of the container; nullptr for the window itself
};

// Twips to pixels at 96 dpi (Qt scales for high-DPI screens itself).
inline int TwipsToPixels(double twips) { return static_cast<int>(twips / 15.0 + 0.5); }

// Builds the controls in table order (which is also their focus order) inside root,
// which must carry the window's objectName. Returns them by objectName.
QHash<QString, QWidget*> BuildControls(QWidget* root, std::span<const ControlSpec> rows);

// Sets a label's text; an AutoLabel then sizes itself to it.
void SetLabelText(QLabel* label, const QString& text);
// Sizes a label built by BuildControls to its text again, e.g. after its font or word
// wrap was set: an AutoLabel takes its text's size, any other label only grows so that
// its text is never cut.
void FitLabel(QLabel* label);
// Keeps a row of controls built by BuildControls (a figure, its unit, the next figure...)
// from covering each other: each stands at its laid-out place unless the one before it
// has grown into it, and then moves right just past it. The containers grow to hold the
// row (a fixed-size window too) and shrink back to their laid-out width when it allows.
void KeepRowClear(std::span<QWidget* const> row);
// Shows a picture in a Picture control, which takes the picture's size.
void SetPicture(QLabel* picture, const QPixmap& pixmap);
