// "宋体" first, so a machine that has it uses it; then AR PL UMing (Debian's
// fonts-arphic-uming), a Song-style font whose blank is half a character wide as in 宋体:
// "单    价：" is then exactly as wide as "开桌时间：" and the colons stand in one line.
// The fonts of fonts-noto-cjk give a blank a quarter of a character and miss that.

#include "Fonts.h"

#include <QApplication>
#include <QStringList>

namespace {

QStringList SongTiFamilies() {
    return {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")};
}

}  // namespace

QFont SongTi(double pointSize, bool bold) {
    QFont font;
    font.setFamilies(SongTiFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleHint(QFont::Serif);
    return font;
}

void InstallDefaultFont() {
    QApplication::setFont(SongTi(9));
}
