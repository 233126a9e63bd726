// The pictures are compiled into the kit library; a static library drops an unreferenced
// resource object, so every accessor makes sure the resource is registered.

#include "AppIcon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

static void EnsureResources() {
    static const bool once = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(once);
}

QIcon AppIcon() {
    // Built once: every window asks for it. The 32 and 48 pixel drawings are kept as their
    // R G B A bytes (tools/assets writes them with the installed PNGs), so that no image
    // decoder and no image library is loaded for them at start-up.
    static const QIcon icon = [] {
        EnsureResources();
        QIcon built;
        for (const int size : {32, 48}) {
            const QResource raw(QStringLiteral(":/qinvar/icon-%1.rgba").arg(size));
            if (!raw.isValid() || raw.size() != qint64(size) * size * 4) continue;
            const QImage image(raw.data(), size, size, size * 4, QImage::Format_RGBA8888);
            built.addPixmap(QPixmap::fromImage(image.copy()));
        }
        return built;
    }();
    return icon;
}

QPixmap BuiltInIdlePicture() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/qinvar/idle.bmp"));
}

QPixmap BuiltInInUsePicture() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/qinvar/inuse.bmp"));
}
