// Builds a window's controls from its table. Labels never cut their text: the twips
// sizes were measured with the hall's own font, and the CJK fallback on Linux is a little
// wider, so a label that is too narrow for its text grows to it.

#include "WindowTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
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

const char* const kKindProperty = "qinvarControlKind";
const char* const kLaidOutXProperty = "qinvarLaidOutX";
const char* const kLaidOutWidthProperty = "qinvarLaidOutWidth";
// Between a figure that has grown and the unit after it; and kept inside a container.
constexpr int kRowGap = 4;
constexpr int kEdgeMargin = 8;

ControlKind KindOf(const QWidget* widget) {
    return static_cast<ControlKind>(widget->property(kKindProperty).toInt());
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
        const QVariant laidOut = container->property(kLaidOutWidthProperty);
        if (!laidOut.isValid()) return;
        int needed = laidOut.toInt();
        for (QObject* object : container->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && child->property(kLaidOutXProperty).isValid())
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

void RememberLaidOutWidth(QWidget* widget) {
    if (!widget->property(kLaidOutWidthProperty).isValid())
        widget->setProperty(kLaidOutWidthProperty, widget->width());
}

}  // namespace

void KeepRowClear(std::span<QWidget* const> row) {
    const QWidget* before = nullptr;
    for (QWidget* item : row) {
        if (!item) continue;
        if (before) {
            const int laidOut = item->property(kLaidOutXProperty).toInt();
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
        widget->setProperty(kKindProperty, static_cast<int>(row.Kind));
        widget->setGeometry(TwipsToPixels(row.X), TwipsToPixels(row.Y), TwipsToPixels(row.W),
                            TwipsToPixels(row.H));
        widget->setProperty(kLaidOutXProperty, widget->x());
        if (row.Kind == ControlKind::Frame) RememberLaidOutWidth(widget);
        if (auto* label = qobject_cast<QLabel*>(widget); label && row.Kind != ControlKind::Picture)
            FitLabel(label);
        if (TakesFocus(row.Kind)) {
            if (previousFocusable) QWidget::setTabOrder(previousFocusable, widget);
            previousFocusable = widget;
        } else if (row.Kind != ControlKind::Frame) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        built.insert(widget->objectName(), widget);
    }
    return built;
}

void FitLabel(QLabel* label) {
    if (!label) return;
    const ControlKind kind = KindOf(label);
    if (kind == ControlKind::Picture) return;
    if (kind == ControlKind::AutoLabel) {
        if (label->wordWrap()) {
            label->resize(label->width(), label->heightForWidth(label->width()));
        } else {
            label->adjustSize();
        }
        return;
    }
    // A fixed label keeps its place and size unless its text would be cut.
    const QSize hint = label->sizeHint();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height()) label->resize(label->width(), needed);
        return;
    }
    label->resize(qMax(label->width(), hint.width()), qMax(label->height(), hint.height()));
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
