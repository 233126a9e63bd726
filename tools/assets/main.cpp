// Writes the program's pictures and icon into a folder (the committed copies live in
// src/uikit/assets; the build copies the table pictures beside the executable).

#include <QDir>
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
    return 0;
}
