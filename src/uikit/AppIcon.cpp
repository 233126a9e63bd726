// The pictures are compiled into the kit library; a static library drops an unreferenced
// resource object, so every accessor makes sure the resource is registered.

#include "AppIcon.h"

#include <QImage>

static void EnsureResources() {
    static const bool once = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(once);
}

QIcon AppIcon() {
    // Decoded once: every window asks for it, and each decoding costs milliseconds.
    static const QIcon icon = [] {
        EnsureResources();
        QIcon built;
        for (const char* name : {":/qinvar/icon.png", ":/qinvar/icon-48.png"})
            built.addFile(QString::fromLatin1(name));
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
