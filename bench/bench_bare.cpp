// The yardstick: a bare Qt 6 Widgets program that builds a window with the same widgets
// as the main window (same kinds, places and texts, taken from bench_program's census)
// and nothing else: no fonts set, no icon, no pictures, no settings, no board.
//
// bench_bare <census> ready            first frame, then "READY <ms since main>"
// bench_bare <census> idle             the idle window, watched by bench_launch

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTextStream>

#include "BenchStats.h"
#include "FirstPaint.h"
#include "StdinEnd.h"

namespace {

QWidget* Make(const QString& kind, const QString& text, QWidget* parent) {
    if (kind == QLatin1String("QLabel")) return new QLabel(text, parent);
    if (kind == QLatin1String("QPushButton")) return new QPushButton(text, parent);
    if (kind == QLatin1String("QGroupBox")) return new QGroupBox(text, parent);
    if (kind == QLatin1String("QStatusBar")) return new QStatusBar(parent);
    return new QWidget(parent);
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc < 3) return 64;
    QApplication app(argc, argv);
    const QByteArray mode = argv[2];

    QFile census(QString::fromLocal8Bit(argv[1]));
    if (!census.open(QIODevice::ReadOnly | QIODevice::Text)) return 2;
    QTextStream in(&census);
    const QStringList size = in.readLine().split(QLatin1Char('\t'));
    QWidget window;
    window.setObjectName(QStringLiteral("Bare"));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    QList<QWidget*> made;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() < 8) continue;
        const int parent = f[1].toInt();
        QWidget* w = Make(f[0], f[7], parent >= 0 && parent < made.size() ? made[parent] : &window);
        w->setGeometry(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        if (f[6] == QLatin1String("0")) w->hide();
        made << w;
    }
    FirstPaint painted(QStringLiteral("Bare"));
    window.show();
    QEventLoop first;
    QObject::connect(&painted, &FirstPaint::Painted, &first, &QEventLoop::quit);
    first.exec();

    if (mode == "ready") {
        QTextStream(stdout) << "READY " << double(sinceMain.nsecsElapsed()) / 1e6 << " "
                            << made.size() << Qt::endl;
        return 0;
    }
    if (mode == "idle") {
        QTextStream(stdout) << "READY " << double(sinceMain.nsecsElapsed()) / 1e6 << Qt::endl;
        RunUntilStdinCloses(app);
        return 0;
    }
    return 64;
}
