// The yardstick: a bare Qt 6 Widgets program that builds a window with the same widgets
// as the main window (same kinds, places, texts, fonts and pictures, taken from
// bench_program's census) and draws the same frames, with nothing else: no icon, no
// settings, no board, no layout rules of its own.
//
// bench_bare <census> ready          first frame, then "READY <ms since main>"; idle, then
//                                    "IDLE <ms since main>"
// bench_bare <census> idle           the idle window, watched by bench_launch
// bench_bare <census-open> ticks <count>  the ten tables' minutes counted as the program
//                                    shows them, each painted: "TICKCPU <us per tick>"

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTextStream>

#include "BenchStats.h"
#include "FirstPaint.h"
#include "Settled.h"
#include "StdinEnd.h"

namespace {

constexpr int kQuietMs = 300;

// The program's frames are one line with the caption in it, not the style's group box:
// the yardstick draws them the same, in the fewest strokes a plain program would use.
class LineFrame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(0, line, width() - 1, height() - 1 - line);
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
        painter.fillRect(caption, palette().color(backgroundRole()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
};

QWidget* Make(const QString& kind, const QString& text, QWidget* parent) {
    if (kind == QLatin1String("QLabel")) return new QLabel(text, parent);
    if (kind == QLatin1String("QPushButton")) return new QPushButton(text, parent);
    if (kind == QLatin1String("QGroupBox")) return new LineFrame(text, parent);
    if (kind == QLatin1String("QStatusBar")) return new QStatusBar(parent);
    return new QWidget(parent);
}

double ProcessCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// A figure label set as a plain program would: the text, and the label fitted to it.
void SetFigure(QLabel* label, const QString& text) {
    if (!label || label->text() == text) return;
    label->setText(text);
    label->adjustSize();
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
    QFont font;
    if (font.fromString(size.value(2))) QApplication::setFont(font);
    QWidget window;
    window.setObjectName(QStringLiteral("Bare"));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    QList<QWidget*> made;
    QHash<QString, QLabel*> labels;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() < 12) continue;
        const int parent = f[1].toInt();
        QWidget* w = Make(f[0], f[7], parent >= 0 && parent < made.size() ? made[parent] : &window);
        QFont own;
        if (f[8] != size.value(2) && own.fromString(f[8])) w->setFont(own);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!f[9].isEmpty()) l->setPixmap(QPixmap(f[9]));
            labels.insert(f[10], l);
        }
        if (f[11] == QLatin1String("fill")) {
            w->setAutoFillBackground(true);
            w->setBackgroundRole(QPalette::Base);
        }
        w->setGeometry(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        if (f[6] == QLatin1String("0")) w->hide();
        made << w;
    }
    FirstPaint painted(QStringLiteral("Bare"));
    Settled settled(sinceMain);
    window.show();
    QEventLoop first;
    QObject::connect(&painted, &FirstPaint::Painted, &first, &QEventLoop::quit);
    first.exec();
    const double readyMs = double(sinceMain.nsecsElapsed()) / 1e6;

    if (mode == "ready") {
        QTextStream(stdout) << "READY " << readyMs << " " << made.size() << Qt::endl;
        QTextStream(stdout) << "IDLE " << settled.Wait(kQuietMs) << Qt::endl;
        return 0;
    }
    if (mode == "idle") {
        QTextStream(stdout) << "READY " << readyMs << Qt::endl;
        RunUntilStdinCloses(app);
        return 0;
    }
    if (mode == "ticks" && argc > 3) {
        settled.Wait(kQuietMs);
        settled.Stop();
        // The figures the program shows for its ten tables: the minutes, the hours when
        // they roll over, and the amount so far in the picture's tooltip.
        const int count = QByteArray(argv[3]).toInt();
        int minutes[11] = {};
        const double before = ProcessCpuUs();
        for (int i = 0; i < count; ++i) {
            const int n = i % 10 + 1;
            const int m = ++minutes[n];
            SetFigure(labels.value(QStringLiteral("Label6(%1)").arg(n)), QString::number(m % 60));
            SetFigure(labels.value(QStringLiteral("Label4(%1)").arg(n)), QString::number(m / 60));
            if (QLabel* picture = labels.value(QStringLiteral("Picture1(%1)").arg(n)))
                picture->setToolTip(QStringLiteral("到现在应付 %1 元").arg(double(m) / 10));
            QCoreApplication::processEvents();
        }
        QTextStream(stdout) << "TICKCPU " << (ProcessCpuUs() - before) / count << Qt::endl;
        return 0;
    }
    return 64;
}
