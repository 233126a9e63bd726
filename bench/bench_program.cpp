// The program's own start-up (the services and the main window built by the code main()
// runs), with a probe that reports when the main window's first frame has been painted,
// then one of the measurements below. bench_launch and run.sh drive it.
//
// bench_program <hall folder> ready            first frame, then "READY <ms since main>";
//                                              idle, then "IDLE <ms since main>"
// bench_program <hall folder> census <file>    the window's widgets, for bench_bare
// bench_program <hall folder> census-open <file>  the same with ten tables in use
// bench_program <hall folder> ticks <count>    ten tables in use, then count minute ticks,
//                                              each painted: "TICKCPU <us of CPU per tick>"
// bench_program <hall folder> idle <seconds>   every table idle, watched by bench_launch
//                                              (seconds: from READY to the end, for the
//                                              per-minute figure of the waker)
// bench_program <hall folder> open <seconds>   ten tables open: waker firings, tick errors
// bench_program <hall folder> qtimer <seconds> the same with plain repeating 60 s QTimers
// bench_program <hall folder> click <runs>     click on a table in use to checkout shown

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <array>

#include "BenchStats.h"
#include "Clock.h"
#include "FirstPaint.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "ProcessGuards.h"
#include "Program.h"
#include "ScriptedPrompter.h"
#include "SettingsFile.h"
#include "Settled.h"
#include "StdinEnd.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

QString WidgetText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}

// A font as the bare program can ask for it: the family it resolved to here, so that both
// draw with the same glyphs.
QString FontText(const QFont& font) {
    QFont resolved = font;
    resolved.setFamilies({});
    resolved.setFamily(QFontInfo(font).family());
    return resolved.toString();
}

// The window's size and font, then one line per widget, parents before children:
// Qt class <TAB> parent index (-1: the window) <TAB> x y w h <TAB> visible <TAB> text <TAB>
// font <TAB> picture file (its pixmap, saved beside the census) <TAB> objectName <TAB>
// "fill" when it fills its background in the base colour
bool WriteCensus(const QWidget& window, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    QTextStream out(&f);
    out << window.width() << '\t' << window.height() << '\t' << FontText(window.font()) << '\n';
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QWidget* w = all[i];
        const int parent = int(all.indexOf(w->parentWidget()));
        const QRect g = w->geometry();
        QString text = WidgetText(w);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\t'), QLatin1Char(' '));
        QString picture;
        // One file per picture, however many labels show it: the program decodes a picture
        // once and every panel shares it, and a plain program would do the same.
        if (auto* l = qobject_cast<const QLabel*>(w); l && !l->pixmap().isNull()) {
            picture = path + QStringLiteral(".%1.bmp").arg(l->pixmap().cacheKey());
            if (!QFile::exists(picture) && !l->pixmap().save(picture)) return false;
        }
        // The Qt class it is made of (TextLabel is a QLabel), which the bare program builds.
        const QMetaObject* kind = w->metaObject();
        while (kind->superClass() && kind->className()[0] != 'Q') kind = kind->superClass();
        out << kind->className() << '\t' << parent << '\t' << g.x() << '\t' << g.y() << '\t'
            << g.width() << '\t' << g.height() << '\t' << int(!w->isHidden()) << '\t' << text
            << '\t' << FontText(w->font()) << '\t' << picture << '\t' << w->objectName() << '\t'
            << (w->autoFillBackground() && w->backgroundRole() == QPalette::Base ? "fill" : "")
            << '\n';
    }
    return true;
}

double ProcessCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// A left click as the window system delivers it, through the window's event filters.
void Click(QWidget* widget) {
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// How long a window must stay unchanged to count as idle.
constexpr int kQuietMs = 300;

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc < 3) return 64;
    const QString folderPath = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argv[2];
    const QString arg = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // A hall that has run before: no first-start question.
    if (!SettingsFile(ProgramFolder(folderPath)).Exists())
        SettingsFile(ProgramFolder(folderPath)).WriteFirstRunValues(QStringLiteral("bench"));
    // The measurements that open tables leave them in the hall's state file, and the next
    // start would ask to resume them: each runs on a copy of its own (and holds the hall
    // lock of that copy, so run.sh can run several at once).
    QTemporaryDir own;
    QString hallPath = folderPath;
    if (mode != "ready" && mode != "census" && mode != "idle") {
        if (!own.isValid() ||
            QProcess::execute(
                QStringLiteral("cp"),
                {QStringLiteral("-a"), folderPath + QStringLiteral("/."), own.path()}) != 0)
            return 5;
        hallPath = own.path();
    }

    // As main() does it: the same services, lock, books and window, built by the same code.
    ProcessGuards::Install();
    const int endSignals = Program::BlockEndSignals();
    QApplication app(argc, argv);
    ScriptedPrompter scripted;
    const bool clicking = mode == "click";
    FirstPaint painted(QStringLiteral("Form1"));
    Settled settled(sinceMain);
    Program program(app, endSignals, ProgramFolder(hallPath), clicking ? &scripted : nullptr);
    if (!program.Start()) return 2;
    MainWindow& window = *program.Window();
    TableBoard& board = program.Board();
    Waker* waker = &program.BoardWaker();
    LoginStatus& login = program.Login();
    SettingsFile& settings = program.Settings();
    const SystemClock& clock = program.Clock();

    QEventLoop first;
    QObject::connect(&painted, &FirstPaint::Painted, &first, &QEventLoop::quit);
    first.exec();
    const double readyMs = double(sinceMain.nsecsElapsed()) / 1e6;

    if (mode == "ready") {
        QTextStream(stdout) << "READY " << readyMs << Qt::endl;
        QTextStream(stdout) << "IDLE " << settled.Wait(kQuietMs) << Qt::endl;
        return 0;
    }
    if (mode == "census") return WriteCensus(window, arg) ? 0 : 1;
    if (mode == "census-open" || mode == "ticks") {
        for (int n = 1; n <= TableBoard::kTables; ++n) board.OpenTable(n);
        settled.Wait(kQuietMs);
        if (mode == "census-open") return WriteCensus(window, arg) ? 0 : 1;
        // The tick as the waker delivers it: the board's minute, the panel, its frame.
        const int count = arg.toInt();
        settled.Stop();
        const double before = ProcessCpuUs();
        for (int i = 0; i < count; ++i) {
            board.TickTable(i % TableBoard::kTables + 1);
            QCoreApplication::processEvents();
        }
        QTextStream(stdout) << "TICKCPU " << (ProcessCpuUs() - before) / count << Qt::endl;
        return 0;
    }

    if (mode == "idle" || mode == "open" || mode == "qtimer") {
        const int seconds = arg.isEmpty() ? 60 : arg.toInt();
        int firings = 0;
        QObject::connect(waker, &Waker::Fired, [&firings] { ++firings; });

        // Tick arrivals against opening + k * 60 s on the elapsed clock.
        std::array<qint64, TableBoard::kTables + 1> openedMs{}, counted{};
        QList<double> errors;
        QObject::connect(&board, &TableBoard::TableChanged, [&](int n) {
            const TableState& t = board.Table(n);
            const qint64 count = t.Hours.toLongLong() * 60 + t.Minutes.toLongLong();
            const qint64 now = BootNs();
            for (; counted[n] < count; ++counted[n])
                errors << double(now - (openedMs[n] + (counted[n] + 1) * TableBoard::kMinuteMs) *
                                           1000000) /
                              1e6;
        });
        // The design's rejected alternative: one plain repeating 60 s timer per table.
        QList<QTimer*> plain;
        if (mode == "qtimer") {
            for (int n = 1; n <= TableBoard::kTables; ++n) {
                auto* t = new QTimer(&app);
                t->setInterval(int(TableBoard::kMinuteMs));
                QObject::connect(t, &QTimer::timeout, [&board, n] { board.TickTable(n); });
                plain << t;
            }
        }
        // Ten tables opened three seconds apart, as on a hall's busy evening; the watcher
        // starts counting once the last is open.
        const int spacingMs = mode == "idle" ? 0 : 3000;
        if (mode != "idle") {
            for (int n = 1; n <= TableBoard::kTables; ++n) {
                QTimer::singleShot((n - 1) * spacingMs, Qt::PreciseTimer, &app, [&, n] {
                    openedMs[n] = clock.ElapsedMs();
                    board.OpenTable(n);
                    if (!plain.isEmpty()) {
                        // The board's own opening, but the plain timer ticks, not the waker.
                        waker->Disarm();
                        plain[n - 1]->start();
                    }
                });
            }
        }
        int firingsAtStart = 0;
        const int watchedFromMs = (TableBoard::kTables - 1) * spacingMs + 500;
        QTimer::singleShot(watchedFromMs, Qt::PreciseTimer, &app, [&] {
            firingsAtStart = firings;
            QTextStream(stdout) << "READY " << readyMs << Qt::endl;
        });
        RunUntilStdinCloses(app);
        const QString key = QStringLiteral("wakeups.") + QString::fromLatin1(mode);
        Result(key + QStringLiteral(".waker_firings_per_min"),
               (firings - firingsAtStart) * 60.0 / seconds);
        if (mode != "idle") {
            Result(key + QStringLiteral(".ticks"), double(errors.size()));
            Result(key + QStringLiteral(".tick_error_median_ms"), Median(errors));
            Result(key + QStringLiteral(".tick_error_max_ms"), MaxAbs(errors));
        }
        return 0;
    }

    if (clicking) {
        const int runs = arg.isEmpty() ? 20 : arg.toInt();
        login.LogInCashier(
            settings.ReadSetting(QStringLiteral("Cashier"), QStringLiteral("Name1"), 40));
        board.OpenTable(3);
        auto* picture = window.findChild<QWidget*>(QStringLiteral("Picture1(3)"));
        if (!picture) return 3;
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            scripted.yesNo.enqueue(true);
            FirstPaint shown(QStringLiteral("Form2"));
            QElapsedTimer t;
            t.start();
            Click(picture);
            QDialog* dialog = window.CheckoutWindow();
            if (!dialog) return 4;
            QEventLoop wait;
            QObject::connect(&shown, &FirstPaint::Painted, &wait, &QEventLoop::quit);
            wait.exec();
            times << double(t.nsecsElapsed()) / 1e6;
            dialog->close();
            Wait(30);
        }
        Result(QStringLiteral("click.first_ms"), times.first());
        Result(QStringLiteral("click.median_ms"), Median(times.mid(1)));
        Result(QStringLiteral("click.max_ms"), MaxAbs(times.mid(1)));
        return 0;
    }
    return 64;
}
