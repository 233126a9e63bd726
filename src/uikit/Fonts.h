#pragma once
// "宋体" is not installed on Linux: every font the program sets names it first, then
// AR PL UMing, the Song-style font from Debian that spaces blanks as 宋体 does.

#include <QFont>

// "宋体" at the given point size (9, 10.5, 15.75), with CJK fallbacks.
QFont SongTi(double pointSize, bool bold = false);
// The application's default font: "宋体" 9 points with fallbacks.
void InstallDefaultFont();
