// Writes the program's pictures and icon into a folder (the committed copies live in
// src/uikit/assets; the build copies the table pictures beside the executable).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "AssetPainter.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: qinvar_assets <output folder>\n";
        return 2;
    }
    QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        err << "cannot create " << args.at(1) << "\n";
        return 1;
    }
    struct Item {
        QImage Image;
        const char* Name;
    };
    const Item items[] = {
        {AssetPainter::IdlePicture(), "idle.bmp"},   {AssetPainter::InUsePicture(), "inuse.bmp"},
        {AssetPainter::Icon(32), "icon.png"},         {AssetPainter::Icon(32), "icon.ico"},
        {AssetPainter::Icon(48), "icon-48.png"},      {AssetPainter::Icon(128), "icon-128.png"},
        {AssetPainter::Icon(256), "icon-256.png"},
    };
    for (const Item& item : items) {
        const QString path = out.filePath(QString::fromUtf8(item.Name));
        if (!item.Image.save(path)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    // The window icon the program builds in: its pixels as they are, R G B A bytes row
    // after row, which need no decoder (and so no image library) at start-up.
    for (const int size : {32, 48}) {
        const QImage rgba = AssetPainter::Icon(size).convertToFormat(QImage::Format_RGBA8888);
        const QString path = out.filePath(QStringLiteral("icon-%1.rgba").arg(size));
        QFile file(path);
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int y = 0; written && y < rgba.height(); ++y)
            written = file.write(reinterpret_cast<const char*>(rgba.constScanLine(y)),
                                 qint64(rgba.width()) * 4) == qint64(rgba.width()) * 4;
        if (!written || !file.flush()) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
