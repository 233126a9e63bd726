#pragma once
// Draws the program's own pictures: the idle and in-use table pictures (150 x 150, 8 bits
// per pixel, at most 160 palette colours) and the icon (a coloured cube puzzle, 16
// colours at 32 x 32, true colour at the larger sizes used for packaging).

#include <QImage>

class AssetPainter {
public:
    static constexpr int kPictureSize = 150;
    static constexpr int kMaxPictureColours = 160;

    static QImage IdlePicture();
    static QImage InUsePicture();
    // 32 gives the 16-colour icon; other sizes are drawn smooth in true colour.
    static QImage Icon(int size);
};
