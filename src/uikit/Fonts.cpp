// "宋体" first, so a machine that has it uses it; then the CJK families Debian ships,
// which fontconfig resolves on any install that has fonts-noto-cjk.

#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace {

QStringList WantedFamilies() {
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

// The wanted families this machine has, in the same order (all of them when it has
// none). Qt takes the first family of the list it has anyway, but a missing one named
// first makes it ask fontconfig for that family's fallbacks, about a twentieth of the
// start-up, for fonts never used. The font database is read at the first font either way.
QStringList SongTiFamilies() {
    static const QStringList families = [] {
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : WantedFamilies())
            if (installed.contains(family)) present << family;
        return present.isEmpty() ? WantedFamilies() : present;
    }();
    return families;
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

void InstallDefaultFont() { QApplication::setFont(SongTi(9)); }
