#pragma once
// "宋体" is not installed on Linux: every font the program sets names it first, then the
// CJK fonts Debian ships, so each text renders with the nearest match.

#include <QFont>

// "宋体" at the given point size (9, 10.5, 15.75), with CJK fallbacks.
QFont SongTi(double pointSize, bool bold = false);
// The application's default font: "宋体" 9 points with fallbacks.
void InstallDefaultFont();
