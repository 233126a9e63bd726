// qinvar_screenshot <file.png> [seconds]: waits that long (default 5) for the windows of
// the display to settle, then saves the whole screen. Exit status 0 once saved.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "用法：qinvar_screenshot <文件.png> [秒数]\n");
        return 2;
    }
    const QString path = args.at(1);
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 5;
    int status = 1;
    QTimer::singleShot(seconds * 1000, &app, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && screen->grabWindow(0).save(path, "PNG"))
            status = 0;
        else
            std::fprintf(stderr, "无法保存截图：%s\n", qPrintable(path));
        app.quit();
    });
    app.exec();
    return status;
}
