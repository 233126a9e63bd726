// The frames are placed by adding the window's offset to each frame's row; the fields
// inside keep their places relative to their frame.

#include "PaymentFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <vector>

#include "WindowTable.h"

namespace {

// The payment's rows: a label at the left, its control from 1200; 375 twips apart.
constexpr double Row(int k) { return 240 + k * 375; }
constexpr double RowLabel(int k) { return Row(k) + 60; }

// Frame3 stands at 0, 0 and Frame4 at 0, 3030 of the frames' own corner.
// clang-format off
const std::array<ControlSpec, 24> kControls{{
    {"Frame3", ControlKind::Frame, QStringLiteral("支付方式"), 0, 0, 2895, 2925, nullptr},
    {"Label19", ControlKind::AutoLabel, QStringLiteral("方    式："), 240, RowLabel(0), 900, 180, "Frame3"},
    {"Combo1", ControlKind::ComboBox, QString(), 1200, Row(0), 1575, 315, "Frame3"},
    {"Label20", ControlKind::AutoLabel, QStringLiteral("平    台："), 240, RowLabel(1), 900, 180, "Frame3"},
    {"Combo2", ControlKind::ComboBox, QString(), 1200, Row(1), 1575, 315, "Frame3"},
    {"Label21", ControlKind::AutoLabel, QStringLiteral("券    号："), 240, RowLabel(2), 900, 180, "Frame3"},
    {"Text2", ControlKind::LineEdit, QString(), 1200, Row(2), 1575, 315, "Frame3"},
    {"Label22", ControlKind::AutoLabel, QStringLiteral("挂 账 人："), 240, RowLabel(3), 900, 180, "Frame3"},
    {"Text3", ControlKind::LineEdit, QString(), 1200, Row(3), 1575, 315, "Frame3"},
    {"Check1", ControlKind::CheckBox, QStringLiteral("分两种方式付款"), 240, Row(4), 2535, 315, "Frame3"},
    {"Label23", ControlKind::AutoLabel, QStringLiteral("第二方式："), 240, RowLabel(5), 900, 180, "Frame3"},
    {"Combo3", ControlKind::ComboBox, QString(), 1200, Row(5), 1575, 315, "Frame3"},
    {"Label24", ControlKind::AutoLabel, QStringLiteral("第二金额："), 240, RowLabel(6), 900, 180, "Frame3"},
    {"Text4", ControlKind::LineEdit, QString(), 1200, Row(6), 855, 315, "Frame3"},
    {"Label25", ControlKind::AutoLabel, QStringLiteral("元"), 2160, RowLabel(6), 180, 180, "Frame3"},
    {"Frame4", ControlKind::Frame, QStringLiteral("减免"), 0, 3030, 2895, 1425, nullptr},
    {"Label26", ControlKind::AutoLabel, QStringLiteral("抹    零："), 240, RowLabel(0), 900, 180, "Frame4"},
    {"Text5", ControlKind::LineEdit, QString(), 1200, Row(0), 855, 315, "Frame4"},
    {"Label27", ControlKind::AutoLabel, QStringLiteral("元"), 2160, RowLabel(0), 180, 180, "Frame4"},
    {"Label28", ControlKind::AutoLabel, QStringLiteral("优    惠："), 240, RowLabel(1), 900, 180, "Frame4"},
    {"Text6", ControlKind::LineEdit, QString(), 1200, Row(1), 855, 315, "Frame4"},
    {"Label29", ControlKind::AutoLabel, QStringLiteral("元"), 2160, RowLabel(1), 180, 180, "Frame4"},
    {"Label30", ControlKind::AutoLabel, QStringLiteral("优惠原因："), 240, RowLabel(2), 900, 180, "Frame4"},
    {"Text7", ControlKind::LineEdit, QString(), 1200, Row(2), 1575, 315, "Frame4"},
}};
// clang-format on

// Each field and the label that names it (for the buddy and for assistive technology).
constexpr std::array<std::pair<const char*, const char*>, 9> kNamedFields{{
    {"Label19", "Combo1"},
    {"Label20", "Combo2"},
    {"Label21", "Text2"},
    {"Label22", "Text3"},
    {"Label23", "Combo3"},
    {"Label24", "Text4"},
    {"Label26", "Text5"},
    {"Label28", "Text6"},
    {"Label30", "Text7"},
}};

// A label's text as a name: "挂 账 人：" names 挂账人.
QString NameOf(const QString& labelText) {
    QString name = labelText;
    name.remove(u' ');
    name.remove(u'：');
    return name;
}

void FillMethods(QComboBox* box) {
    for (PayMethod method : AllMethods()) box->addItem(MethodText(method), int(method));
}

}  // namespace

PaymentFrame::PaymentFrame(QWidget* window, double x, double y, QWidget* before) : QObject(window) {
    std::vector<ControlSpec> rows(kControls.begin(), kControls.end());
    for (ControlSpec& row : rows) {
        if (row.Parent) continue;
        row.X += x;
        row.Y += y;
    }
    const QHash<QString, QWidget*> controls = BuildControls(window, rows);
    auto find = [&](const char* name) { return controls.value(QLatin1String(name)); };
    methods_ = qobject_cast<QComboBox*>(find("Combo1"));
    platforms_ = qobject_cast<QComboBox*>(find("Combo2"));
    voucherCode_ = qobject_cast<QLineEdit*>(find("Text2"));
    accountName_ = qobject_cast<QLineEdit*>(find("Text3"));
    split_ = qobject_cast<QCheckBox*>(find("Check1"));
    secondMethods_ = qobject_cast<QComboBox*>(find("Combo3"));
    secondAmount_ = qobject_cast<QLineEdit*>(find("Text4"));
    roundOff_ = qobject_cast<QLineEdit*>(find("Text5"));
    discount_ = qobject_cast<QLineEdit*>(find("Text6"));
    discountReason_ = qobject_cast<QLineEdit*>(find("Text7"));
    // The fields follow `before` one after another, whatever the window built between.
    QWidget* previous = before;
    for (QWidget* field : std::initializer_list<QWidget*>{
             methods_, platforms_, voucherCode_, accountName_, split_, secondMethods_,
             secondAmount_, roundOff_, discount_, discountReason_}) {
        if (previous) QWidget::setTabOrder(previous, field);
        previous = field;
    }

    FillMethods(methods_);
    FillMethods(secondMethods_);
    for (VoucherPlatform platform : AllPlatforms())
        platforms_->addItem(PlatformText(platform), int(platform));
    for (const auto& [labelName, fieldName] : kNamedFields) {
        auto* named = qobject_cast<QLabel*>(find(labelName));
        QWidget* field = find(fieldName);
        named->setBuddy(field);
        field->setAccessibleName(NameOf(named->text()));
    }
    // Names and codes are single lines of the journal; keep them to a sensible length.
    for (QLineEdit* text : {voucherCode_, accountName_, discountReason_}) text->setMaxLength(40);
    // Enter in these fields moves on, so that a scanner that ends a voucher code with
    // Enter cannot finish a payment half filled.
    for (QLineEdit* text : {voucherCode_, accountName_, roundOff_, discount_, discountReason_})
        connect(text, &QLineEdit::returnPressed, text, [text] {
            // As Tab would: the field hands the focus on along the window's focus order.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(text, &tab);
        });
    connect(secondAmount_, &QLineEdit::returnPressed, this, &PaymentFrame::FinishAsked);
    for (QComboBox* box : {methods_, platforms_, secondMethods_})
        connect(box, &QComboBox::currentIndexChanged, this, &PaymentFrame::methodsChanged);
    connect(split_, &QCheckBox::toggled, this, &PaymentFrame::methodsChanged);
    for (QLineEdit* text :
         {voucherCode_, accountName_, secondAmount_, roundOff_, discount_, discountReason_})
        connect(text, &QLineEdit::textChanged, this, &PaymentFrame::Changed);
    methodsChanged();
}

QWidget* PaymentFrame::First() const { return methods_; }
QWidget* PaymentFrame::Last() const { return discountReason_; }

PaymentInput PaymentFrame::Input(const QString& dueText, const QString& receivedText) const {
    PaymentInput input;
    input.DueText = dueText;
    input.ReceivedText = receivedText;
    input.Method = PayMethod(methods_->currentData().toInt());
    if (split_->isChecked()) {
        input.SecondMethod = PayMethod(secondMethods_->currentData().toInt());
        input.SecondText = secondAmount_->text();
    }
    input.Platform = VoucherPlatform(platforms_->currentData().toInt());
    input.VoucherCode = voucherCode_->text();
    input.AccountName = accountName_->text();
    input.RoundOffText = roundOff_->text();
    input.DiscountText = discount_->text();
    input.DiscountReason = discountReason_->text();
    return input;
}

void PaymentFrame::methodsChanged() {
    const PayMethod first = PayMethod(methods_->currentData().toInt());
    const bool split = split_->isChecked();
    const PayMethod second = PayMethod(secondMethods_->currentData().toInt());
    auto uses = [&](PayMethod method) { return first == method || (split && second == method); };
    platforms_->setEnabled(uses(PayMethod::Voucher));
    voucherCode_->setEnabled(uses(PayMethod::Voucher));
    accountName_->setEnabled(uses(PayMethod::OnAccount));
    secondMethods_->setEnabled(split);
    secondAmount_->setEnabled(split);
    // A split is two different methods: the second starts at cash, or at the first other one.
    if (split && second == first) {
        for (int i = 0; i < secondMethods_->count(); ++i) {
            if (PayMethod(secondMethods_->itemData(i).toInt()) != first) {
                secondMethods_->setCurrentIndex(i);  // comes back here once
                return;
            }
        }
    }
    emit Changed();
}
