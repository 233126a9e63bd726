// Builds a window's controls from its table. Labels never cut their text: the twips
// sizes were measured with the hall's own font, and the CJK fallback on Linux is a little
// wider, so a label that is too narrow for its text grows to it.

#include "WindowTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QFont>
#include <array>
#include <optional>
#include <QHeaderView>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "AccessibleLabel.h"
#include "TextLabel.h"

namespace {

// What the table said of a control built from it: its kind, and the place and width it was
// laid out with. Kept beside the widgets, not as their dynamic properties: a property is
// looked up by name through every class of the widget first, which cost the start-up
// about two million instructions for the main window's thousand look-ups. An entry goes
// with its widget.
struct Placed {
    int Kind = 0;
    std::optional<int> LaidOutX;
    std::optional<int> LaidOutWidth;
};

QHash<const QObject*, Placed>& PlacedControls() {
    // Never destroyed: a widget may outlive the statics of this file at the program's end.
    static auto* placed = new QHash<const QObject*, Placed>;
    return *placed;
}

const Placed* PlacedOf(const QObject* widget) {
    const QHash<const QObject*, Placed>& placed = PlacedControls();
    const auto it = placed.constFind(widget);
    return it == placed.cend() ? nullptr : &*it;
}

Placed& Place(QObject* widget) {
    QHash<const QObject*, Placed>& placed = PlacedControls();
    auto it = placed.find(widget);
    if (it == placed.end()) {
        it = placed.insert(widget, Placed());
        QObject::connect(widget, &QObject::destroyed, [widget] { PlacedControls().remove(widget); });
    }
    return *it;
}
// Between a figure that has grown and the unit after it; and kept inside a container.
constexpr int kRowGap = 4;
constexpr int kEdgeMargin = 8;

ControlKind KindOf(const QWidget* widget) {
    const Placed* placed = PlacedOf(widget);
    return static_cast<ControlKind>(placed ? placed->Kind : 0);
}

// A single-line frame with its caption in the top line, drawn by hand: a style sheet on
// every frame would make Qt re-style each label inside it, which costs the start-up
// milliseconds for nothing.
class CaptionFrame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(0, line, width() - 1, height() - 1 - line);
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
        painter.fillRect(caption, palette().color(backgroundRole()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
};

QWidget* Create(const ControlSpec& row, QWidget* parent) {
    switch (row.Kind) {
    case ControlKind::Frame: {
        // The caption sits in the frame's top line, so the layout's places inside the
        // frame stay clear of it.
        auto* frame = new CaptionFrame(row.Text, parent);
        // Qt would name a frame inside a frame by the outer one's caption.
        frame->setAccessibleName(row.Text);
        return frame;
    }
    case ControlKind::Label:
    case ControlKind::AutoLabel:
        return new TextLabel(row.Text, parent);
    case ControlKind::GridLabel: {
        auto* label = new TextLabel(row.Text, parent);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Base);
        label->setForegroundRole(QPalette::Text);
        return label;
    }
    case ControlKind::LineEdit:
    case ControlKind::CentredEdit:
    case ControlKind::PasswordEdit: {
        auto* edit = new QLineEdit(row.Text, parent);
        if (row.Kind == ControlKind::CentredEdit) edit->setAlignment(Qt::AlignCenter);
        if (row.Kind == ControlKind::PasswordEdit) edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::Button:
        return new QPushButton(row.Text, parent);
    case ControlKind::Picture: {
        auto* picture = new TextLabel(parent);
        picture->setAutoFillBackground(true);
        picture->setBackgroundRole(QPalette::Base);
        picture->setForegroundRole(QPalette::Text);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return picture;
    }
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(row.Text, parent);
    case ControlKind::List: {
        auto* list = new QTableWidget(parent);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->verticalHeader()->setVisible(false);
        list->horizontalHeader()->setStretchLastSection(true);
        // Tab leaves the list for the next control; the arrows move between rows.
        list->setTabKeyNavigation(false);
        return list;
    }
    }
    return new QWidget(parent);
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::LineEdit:
    case ControlKind::CentredEdit:
    case ControlKind::PasswordEdit:
    case ControlKind::Button:
    case ControlKind::ComboBox:
    case ControlKind::CheckBox:
    case ControlKind::List:
        return true;
    default:
        return false;
    }
}

// The width a container was laid out with, and the width its laid-out children need now.
void HoldChildren(QWidget* container) {
    for (; container; container = container->parentWidget()) {
        const Placed* laidOut = PlacedOf(container);
        if (!laidOut || !laidOut->LaidOutWidth) return;
        int needed = *laidOut->LaidOutWidth;
        for (QObject* object : container->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            const Placed* placed = child && !child->isWindow() ? PlacedOf(child) : nullptr;
            if (placed && placed->LaidOutX)
                needed = qMax(needed, child->geometry().right() + 1 + kEdgeMargin);
        }
        if (needed == container->width()) continue;
        if (!container->isWindow()) {
            container->resize(needed, container->height());
        } else if (container->minimumWidth() == container->maximumWidth()) {
            container->setFixedWidth(needed);
        } else if (needed > container->width()) {
            // A sizeable window is only widened; the operator's own size stays otherwise.
            container->resize(needed, container->height());
        }
    }
}

bool IsLabel(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::AutoLabel ||
           kind == ControlKind::GridLabel;
}

bool IsEntry(ControlKind kind) {
    return kind == ControlKind::LineEdit || kind == ControlKind::CentredEdit ||
           kind == ControlKind::PasswordEdit;
}

bool SameParent(const ControlSpec& a, const ControlSpec& b) {
    if (!a.Parent || !b.Parent) return a.Parent == b.Parent;
    return qstrcmp(a.Parent, b.Parent) == 0;
}

// An entry field is named, for assistive technology, by the label that stands before it
// on its line: "接收金额：" names the amount received "接收金额". Blanks that pad a label
// and its colon are no part of the name.
QString LabelNameFor(const ControlSpec& entry, std::span<const ControlSpec> rows) {
    const ControlSpec* best = nullptr;
    for (const ControlSpec& row : rows) {
        if (!IsLabel(row.Kind) || !SameParent(row, entry) || row.Text.isEmpty()) continue;
        const bool before = row.X + row.W <= entry.X + 15;
        const bool sameLine = row.Y < entry.Y + entry.H && entry.Y < row.Y + row.H;
        if (before && sameLine && (!best || row.X > best->X)) best = &row;
    }
    if (!best) return QString();
    QString name = best->Text;
    name.remove(QLatin1Char(' '));
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name;
}

void RememberLaidOutWidth(QWidget* widget) {
    Placed& placed = Place(widget);
    if (!placed.LaidOutWidth) placed.LaidOutWidth = widget->width();
}

}  // namespace

void KeepRowClear(std::span<QWidget* const> row) {
    const QWidget* before = nullptr;
    for (QWidget* item : row) {
        if (!item) continue;
        if (before) {
            const Placed* placed = PlacedOf(item);
            const int laidOut = placed && placed->LaidOutX ? *placed->LaidOutX : 0;
            item->move(qMax(laidOut, before->geometry().right() + 1 + kRowGap), item->y());
        }
        before = item;
    }
    if (before) HoldChildren(before->parentWidget());
}

QHash<QString, QWidget*> BuildControls(QWidget* root, std::span<const ControlSpec> rows) {
    RememberLaidOutWidth(root);
    AccessibleLabel::Install();
    QHash<QString, QWidget*> built;
    QWidget* previousFocusable = nullptr;
    for (const ControlSpec& row : rows) {
        QWidget* parent = root;
        if (row.Parent) parent = built.value(QString::fromUtf8(row.Parent), root);
        QWidget* widget = Create(row, parent);
        widget->setObjectName(QString::fromUtf8(row.Name));
        Place(widget).Kind = static_cast<int>(row.Kind);
        widget->setGeometry(TwipsToPixels(row.X), TwipsToPixels(row.Y), TwipsToPixels(row.W),
                            TwipsToPixels(row.H));
        Place(widget).LaidOutX = widget->x();
        if (row.Kind == ControlKind::Frame) RememberLaidOutWidth(widget);
        if (auto* label = qobject_cast<QLabel*>(widget); label && row.Kind != ControlKind::Picture)
            FitLabel(label);
        if (TakesFocus(row.Kind)) {
            if (previousFocusable) QWidget::setTabOrder(previousFocusable, widget);
            previousFocusable = widget;
        } else if (row.Kind != ControlKind::Frame) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (IsEntry(row.Kind)) widget->setAccessibleName(LabelNameFor(row, rows));
        built.insert(widget->objectName(), widget);
    }
    return built;
}

namespace {

// Everything a single-line label's fitted size follows from, besides the style. Cheap to
// make and compare: it is made at every change of a figure.
struct FitKey {
    QString Text;
    QFont Font;
    std::array<int, 18> Numbers{};
    bool operator==(const FitKey&) const = default;
};

size_t qHash(const FitKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.Text, key.Font,
                      qHashRange(key.Numbers.begin(), key.Numbers.end(), seed));
}

FitKey KeyOf(const QLabel* label, ControlKind kind) {
    const QMargins m = label->contentsMargins();
    const QSize min = label->minimumSize();
    const QSize max = label->maximumSize();
    return {label->text(),
            label->font(),
            {int(kind), int(label->textFormat()), label->margin(), label->indent(),
             int(label->alignment()), label->frameStyle(), label->lineWidth(),
             label->midLineWidth(), m.left(), m.top(), m.right(), m.bottom(),
             label->buddy() ? 1 : 0, min.width(), min.height(), max.width(), max.height(),
             label->logicalDpiY()}};
}

// The ten table panels carry the same captions and often the same figures: each is
// measured (its text laid out and shaped) once, not once per panel and change.
QHash<FitKey, QSize>& Fitted() {
    static QHash<FitKey, QSize> fitted;
    return fitted;
}
constexpr qsizetype kFittedKept = 512;

}  // namespace

void FitLabel(QLabel* label) {
    if (!label) return;
    const ControlKind kind = KindOf(label);
    if (kind == ControlKind::Picture) return;
    if (label->wordWrap()) {
        // A fixed label keeps its place and size unless its text would be cut.
        const int needed = label->heightForWidth(label->width());
        if (kind == ControlKind::AutoLabel || needed > label->height())
            label->resize(label->width(), needed);
        return;
    }
    const bool measurable = label->pixmap().isNull();
    const FitKey key = measurable ? KeyOf(label, kind) : FitKey();
    QHash<FitKey, QSize>& fitted = Fitted();
    const auto known = measurable ? fitted.constFind(key) : fitted.cend();
    QSize size;
    if (known != fitted.cend()) {
        size = *known;
    } else if (kind == ControlKind::AutoLabel) {
        // As adjustSize() sizes it, within its minimum and maximum.
        size = label->sizeHint().expandedTo(label->minimumSize()).boundedTo(label->maximumSize());
        // A Song-style glyph may reach past the font's line height; never cut it.
        const QMargins m = label->contentsMargins();
        const int ink = label->fontMetrics().boundingRect(label->text()).height() + m.top() +
                        m.bottom() + 2 * label->frameWidth();
        if (ink > size.height()) size.setHeight(ink);
    } else {
        size = label->sizeHint();
    }
    if (measurable && known == fitted.cend()) {
        if (fitted.size() >= kFittedKept) fitted.clear();
        fitted.insert(key, size);
    }
    if (kind == ControlKind::AutoLabel)
        label->resize(size);
    else
        label->resize(qMax(label->width(), size.width()), qMax(label->height(), size.height()));
}

void SetLabelText(QLabel* label, const QString& text) {
    if (!label) return;
    label->setText(text);
    FitLabel(label);
}

void SetPicture(QLabel* picture, const QPixmap& pixmap) {
    if (!picture) return;
    picture->setPixmap(pixmap);
    if (!pixmap.isNull()) picture->resize(pixmap.deviceIndependentSize().toSize());
}
