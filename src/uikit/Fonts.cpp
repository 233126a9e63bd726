// "宋体" first, so a machine that has it uses it; then the CJK families Debian ships,
// which fontconfig resolves on any install that has fonts-noto-cjk.

#include "Fonts.h"

#include <QApplication>
#include <QStringList>

namespace {

QStringList SongTiFamilies() {
    return {QStringLiteral("宋体"),
            QStringLiteral("SimSun"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Droid Sans Fallback"),
            QStringLiteral("AR PL UMing CN"),
            QStringLiteral("Sans Serif")};
}

}  // namespace

QFont SongTi(double pointSize, bool bold) {
    QFont font;
    font.setFamilies(SongTiFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void InstallDefaultFont() {
    QApplication::setFont(SongTi(9));
}
