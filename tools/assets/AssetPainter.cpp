// The pictures are drawn smooth in true colour and then mapped onto a fixed palette, so
// the files stay small 8-bit BMPs and the output is the same on every machine.

#include "AssetPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVector>
#include <cmath>

namespace {

// Ramps of the colours the pictures use, from dark to light: 160 entries in all.
QVector<QRgb> PicturePalette() {
    // The steps below add up to 32 + 32 + 16 + 6 x 12 + 8 = 160, exactly kMaxPictureColours.
    // Lengthening one ramp means shortening another, or the assertion in ToIndexed fires.
    QVector<QRgb> palette;
    auto ramp = [&palette](QColor dark, QColor light, int steps) {
        for (int i = 0; i < steps; ++i) {
            // t reaches both 0 and 1, so the two given end colours are themselves in the palette.
            // A one-step ramp would otherwise divide 0 by 0.
            const double t = steps == 1 ? 0.0 : double(i) / (steps - 1);
            // Adding 0.5 before the cut to int rounds to the nearest value: the second of the 32
            // greys is 255 / 31 = 8.2, which becomes 8.
            palette.append(qRgb(int(dark.red() + (light.red() - dark.red()) * t + 0.5),
                                int(dark.green() + (light.green() - dark.green()) * t + 0.5),
                                int(dark.blue() + (light.blue() - dark.blue()) * t + 0.5)));
        }
    };
    ramp(QColor(0, 0, 0), QColor(255, 255, 255), 32);          // greys: table, text
    ramp(QColor(10, 30, 90), QColor(190, 215, 250), 32);       // blue ground
    ramp(QColor(60, 35, 20), QColor(200, 150, 100), 16);       // rails and skin
    ramp(QColor(120, 10, 10), QColor(255, 140, 130), 12);      // red balls, shirts
    ramp(QColor(140, 100, 0), QColor(255, 240, 140), 12);      // yellow balls
    ramp(QColor(0, 70, 20), QColor(140, 230, 150), 12);        // green balls
    ramp(QColor(60, 0, 90), QColor(210, 150, 240), 12);        // purple balls
    ramp(QColor(150, 60, 0), QColor(255, 190, 120), 12);       // orange balls
    ramp(QColor(0, 60, 110), QColor(120, 200, 255), 12);       // light blue shirts
    ramp(QColor(150, 160, 175), QColor(235, 240, 248), 8);     // faded figures
    return palette;
}

QImage ToIndexed(const QImage& image) {
    const QVector<QRgb> palette = PicturePalette();
    // Checked in debug builds only; Q_ASSERT vanishes when Qt's debug checks are compiled out.
    Q_ASSERT(palette.size() <= AssetPainter::kMaxPictureColours);
    // Without dithering a pixel simply takes a close palette entry, so gradients turn into flat
    // bands rather than speckle. The palette is wholly opaque, which suits the pictures because
    // DrawGround has covered the canvas.
    return image.convertToFormat(QImage::Format_Indexed8, palette,
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// Must be drawn first: it paints opaquely over the full square and would hide anything already
// there.
void DrawGround(QPainter& p) {
    QLinearGradient ground(0, 0, 0, AssetPainter::kPictureSize);
    ground.setColorAt(0, QColor(40, 80, 170));
    ground.setColorAt(1, QColor(20, 45, 120));
    p.fillRect(0, 0, AssetPainter::kPictureSize, AssetPainter::kPictureSize, ground);
}

// The table from above, long side vertical, centred; returns the playing surface.
QRectF DrawTable(QPainter& p) {
    // Spans x 45 to 105 and y 12 to 138, so its centre is (75, 75), the middle of the 150-pixel
    // picture. The figures' positions rely on the free strips at both sides.
    const QRectF rail(45, 12, 60, 126);
    p.setPen(QPen(QColor(40, 25, 15), 1));
    p.setBrush(QColor(115, 75, 45));
    p.drawRoundedRect(rail, 6, 6);
    // The 7-pixel inset leaves a surface of 46 x 112 with its corner at (52, 19). Callers place
    // the balls relative to this rectangle, so they follow if the table is moved.
    const QRectF cloth = rail.adjusted(7, 7, -7, -7);
    QLinearGradient felt(cloth.topLeft(), cloth.bottomRight());
    felt.setColorAt(0, QColor(175, 175, 175));
    felt.setColorAt(1, QColor(130, 130, 130));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(felt);
    p.drawRect(cloth);
    // Six pockets: four corners and the middle of each long side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(15, 15, 15));
    // Pockets are centred on the cloth's edge, so they reach 4.5 pixels into the 7-pixel rail and
    // stay inside it.
    const double r = 4.5;
    for (double x : {cloth.left(), cloth.right()})
        for (double y : {cloth.top(), cloth.center().y(), cloth.bottom()})
            p.drawEllipse(QPointF(x, y), r, r);
    // The head string and the spot, faint.
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.drawLine(QPointF(cloth.left() + 2, cloth.top() + cloth.height() * 0.75),
               QPointF(cloth.right() - 2, cloth.top() + cloth.height() * 0.75));
    return cloth;
}

// A standing player seen from the front; faded ones wait for the table to open.
void DrawPlayer(QPainter& p, double cx, bool faded, QColor shirt, bool withCue) {
    const QColor skin = faded ? QColor(215, 220, 230) : QColor(200, 150, 100);
    // A faded figure ignores the shirt argument, which is why IdlePicture can pass an empty
    // QColor.
    const QColor body = faded ? QColor(190, 198, 212) : shirt;
    const QColor legs = faded ? QColor(170, 178, 195) : QColor(45, 45, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(legs);
    p.drawRect(QRectF(cx - 7, 92, 5, 34));
    p.drawRect(QRectF(cx + 2, 92, 5, 34));
    p.setBrush(body);
    // Drawn after the legs, since the shirt runs down to y 96 and covers their top 4 pixels,
    // leaving no gap at the waist.
    p.drawRoundedRect(QRectF(cx - 10, 56, 20, 40), 5, 5);
    p.drawRect(QRectF(cx - 14, 60, 4, 26));
    p.drawRect(QRectF(cx + 10, 60, 4, 26));
    p.setBrush(skin);
    p.drawEllipse(QPointF(cx, 45), 8, 9);
    if (withCue) {
        // The cue comes last so that it lies in front of the body. Its pen stays set on the
        // painter afterwards; the other helpers choose their own pen before they outline anything.
        p.setPen(QPen(QColor(200, 150, 100), 2));
        p.drawLine(QPointF(cx + 12, 132), QPointF(cx + 6, 30));
    }
}

void DrawQuestionMark(QPainter& p, double cx) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    // A size in pixels, not points, keeps the mark independent of the screen's resolution. Its box
    // ends at y 34, just above the head, which starts at y 36.
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(245, 245, 250));
    p.drawText(QRectF(cx - 10, 10, 20, 24), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawBall(QPainter& p, QPointF at, QColor colour) {
    // The highlight sits up and to the left. The far rim is about 4.9 from that point, beyond the
    // radius of 4, so it shows the plain colour.
    QRadialGradient shade(at + QPointF(-1.2, -1.2), 4.0);
    shade.setColorAt(0, colour.lighter(160));
    shade.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(170), 0.6));
    p.setBrush(shade);
    p.drawEllipse(at, 3.2, 3.2);
}

QImage Canvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared. What the icon leaves unpainted
    // stays transparent.
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

QImage AssetPainter::IdlePicture() {
    QImage image = Canvas(kPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGround(p);
    // 22 and 128 mirror each other about the centre at 75. With arms reaching 14 to each side, the
    // left figure ends at x 36, clear of the rail at 45.
    DrawPlayer(p, 22, true, QColor(), false);
    DrawPlayer(p, 128, true, QColor(), false);
    DrawTable(p);
    DrawQuestionMark(p, 22);
    DrawQuestionMark(p, 128);
    // Painting has to be finished before the image is read for conversion.
    p.end();
    return ToIndexed(image);
}

QImage AssetPainter::InUsePicture() {
    QImage image = Canvas(kPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGround(p);
    DrawPlayer(p, 22, false, QColor(200, 40, 40), true);
    DrawPlayer(p, 128, false, QColor(30, 130, 220), false);
    const QRectF cloth = DrawTable(p);
    // A rack broken open: balls spread over the upper half, the cue ball below.
    const QColor colours[] = {QColor(230, 190, 20), QColor(30, 60, 200), QColor(200, 30, 30),
                              QColor(110, 30, 150), QColor(240, 120, 20), QColor(20, 130, 50),
                              QColor(130, 30, 20), QColor(20, 20, 20), QColor(230, 190, 20)};
    // Positions are fractions of the cloth, matched to colours by index, so both arrays must grow
    // together. The first, (0.30, 0.18), lands at x 52 + 46 x 0.30 = 65.8 and y 19 + 112 x 0.18 =
    // 39.2.
    const QPointF spots[] = {{0.30, 0.18}, {0.55, 0.22}, {0.72, 0.30}, {0.40, 0.32},
                             {0.62, 0.40}, {0.25, 0.45}, {0.48, 0.48}, {0.50, 0.27},
                             {0.78, 0.55}};
    for (size_t i = 0; i < std::size(spots); ++i)
        DrawBall(p, QPointF(cloth.left() + cloth.width() * spots[i].x(),
                            cloth.top() + cloth.height() * spots[i].y()),
                 colours[i]);
    // At 0.82 of the height the cue ball lies below the line that DrawTable draws at 0.75.
    DrawBall(p, QPointF(cloth.center().x(), cloth.top() + cloth.height() * 0.82),
             QColor(245, 245, 245));
    p.end();
    return ToIndexed(image);
}

QImage AssetPainter::Icon(int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    const bool smallIcon = size <= 32;
    // Smoothed edges would be blends that the 16-colour table cannot hold, so small icons are
    // drawn with hard edges.
    p.setRenderHint(QPainter::Antialiasing, !smallIcon);
    // From here on coordinates are on a 32-unit grid whatever the size, pen widths included: at
    // 128 a width of 0.7 becomes 2.8 pixels.
    p.scale(size / 32.0, size / 32.0);
    // An isometric cube: top, left and right faces, each three by three stickers.
    const QPointF top(16, 2), centre(16, 16), left(3, 9), right(29, 9);
    const QPointF bottomLeft(3, 23), bottomRight(29, 23), bottom(16, 30);
    struct Face {
        // origin is the face's first corner, u the step to the next sticker in a row and v the
        // step to the next row. Colours are listed row by row.
        QPointF origin, u, v;
        QColor colours[9];
    };
    const QColor red(220, 30, 30), green(20, 170, 40), blue(30, 70, 220), yellow(250, 220, 0),
        white(250, 250, 250), orange(250, 130, 0);
    const Face faces[] = {
        {top, (right - top) / 3, (left - top) / 3,
         {yellow, red, yellow, blue, yellow, green, yellow, white, yellow}},
        {left, (centre - left) / 3, (bottomLeft - left) / 3,
         {red, red, green, red, blue, red, yellow, red, red}},
        {centre, (right - centre) / 3, (bottom - centre) / 3,
         {blue, green, blue, white, blue, orange, blue, blue, red}},
    };
    p.setPen(QPen(QColor(0, 0, 0), smallIcon ? 0.8 : 0.7));
    for (const Face& face : faces)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // On the top face, row 1 and column 2 start at (16, 2) + 2u + v = (20.3, 9) and
                // take colour 1 x 3 + 2 = 5, green.
                const QPointF a = face.origin + face.u * col + face.v * row;
                QPainterPath sticker;
                sticker.moveTo(a);
                sticker.lineTo(a + face.u);
                sticker.lineTo(a + face.u + face.v);
                sticker.lineTo(a + face.v);
                // Closing the path joins the fourth edge to the first, so the outline has no open
                // corner.
                sticker.closeSubpath();
                p.setBrush(face.colours[row * 3 + col]);
                p.drawPath(sticker);
            }
    Q_UNUSED(bottomRight);
    p.end();
    if (!smallIcon) return image;
    // The classic 16 colours, plus transparency in place of one of the two greys.
    const QVector<QRgb> sixteen = {qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(128, 0, 0),
                                   qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
                                   qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(128, 128, 128),
                                   qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                                   qRgb(0, 0, 255),     qRgb(255, 128, 0),   qRgb(0, 255, 255),
                                   qRgb(255, 255, 255)};
    // The transparent entry keeps the surroundings of the cube clear, and the sticker orange (250,
    // 130, 0) has a near match in (255, 128, 0).
    return image.convertToFormat(QImage::Format_Indexed8, sixteen,
                                 Qt::ThresholdDither | Qt::AvoidDither);
}
