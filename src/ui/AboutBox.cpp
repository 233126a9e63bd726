// The note is wrapped within its label's width; on fonts wider than the hall's own the
// label grows downwards inside its frame rather than cutting the text.

#include "AboutBox.h"

#include <QLabel>
#include <array>

#include "AppIcon.h"
#include "WindowTable.h"

namespace {

const std::array<ControlSpec, 3> kForm3 = {{
    {"Label2", ControlKind::AutoLabel, QStringLiteral("版本：5.8"), 2640, 480, 810, 180, nullptr},
    {"Frame1", ControlKind::Frame, QStringLiteral("说明"), 240, 1320, 2895, 2175, nullptr},
    {"Label7", ControlKind::Label,
     QStringLiteral("计费方式：大于35分钟按一小时计价；6->35分钟按半小时计价；小于6分钟则忽略6分钟。"),
     120, 960, 2535, 615, "Frame1"},
}};

constexpr double kClientWidth = 5850;
constexpr double kClientHeight = 3570;

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowIcon(AppIcon());
    const auto controls = BuildControls(this, kForm3);
    auto* note = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label7")));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const ControlSpec& noteSpec = kForm3[2];
    note->resize(TwipsToPixels(noteSpec.W), TwipsToPixels(noteSpec.H));
    FitLabel(note);
    setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
}
