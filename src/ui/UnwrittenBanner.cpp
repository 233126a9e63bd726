/*
 * Lays a headline above a read-only text of the records and hides itself when there are none.
 * ShowRecords decides content and visibility, while Place sets the geometry. Neither calls the
 * other, so the owner calls both, and Place again whenever the parent's width changes.
 */
#include "UnwrittenBanner.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "WindowTable.h"

namespace {

// Twips: tall enough for the headline and four lines of the records, which scroll.
constexpr double kBannerHeight = 1800;
constexpr double kMargin = 60;

}  // namespace

UnwrittenBanner::UnwrittenBanner(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("UnwrittenRecords"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette warning = palette();
    warning.setColor(QPalette::Window, QColor(255, 236, 179));
    warning.setColor(QPalette::WindowText, QColor(160, 0, 0));
    setPalette(warning);
    auto* layout = new QVBoxLayout(this);
    const int margin = TwipsToPixels(kMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("UnwrittenRecordsTitle"));
    title_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("UnwrittenRecordsText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(title_);
    layout->addWidget(text_, 1);
    // Hidden from the start, or it would appear empty along with its parent.
    hide();
}

QString UnwrittenBanner::Headline(int count, const QString& why) {
    // The count is filled in first, so a "%1" inside why is not taken for a placeholder.
    return QStringLiteral("有%1条结账记录没有保存在任何文件中（日志文件和球桌状态文件都无法写入：%2）。"
                          "请立即抄录下面的记录；程序在每次操作和结束时会再次尝试写入，写入后这里自动消失。")
        .arg(count)
        .arg(why);
}

void UnwrittenBanner::ShowRecords(const QStringList& records, const QString& why) {
    if (records.isEmpty()) {
        hide();
        return;
    }
    title_->setText(Headline(int(records.size()), why));
    QString text = records.join(QStringLiteral("\n"));
    // toPlainText gives bare "\n" line ends; with "\r\n" left in, the comparison below would never
    // match. Setting text only when it differs keeps the operator's selection and scroll position
    // across repeated calls.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text_->toPlainText() != text.trimmed()) text_->setPlainText(text.trimmed());
    show();
    raise();
}

void UnwrittenBanner::Place(int top) {
    if (parentWidget()) setGeometry(0, top, parentWidget()->width(), TwipsToPixels(kBannerHeight));
}
