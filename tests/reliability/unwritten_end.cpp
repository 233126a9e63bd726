// Child of the program-end test: the program itself (its real message boxes) on a hall's
// folder (set up first when it has no settings file), with checkout records that reach no file:
// once the board is up, every file is held to no growth at all (a file-size limit of 0), and three
// records are made the way a checkout makes them. It prints each record as it was built, then
// "ready":
//   made <record, base64 of UTF-8>
// With "close" it then closes its main window as the operator would; whenever the
// program's message box is up, it prints what the box says, once:
//   message <text, base64 of UTF-8>
// The parent ends it by a signal, or waits for it.
//
// Usage: unwritten_end <program folder> wait|close

#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "DayLog.h"
#include "MainWindow.h"
#include "ProcessGuards.h"
#include "Program.h"
#include "SettingsFile.h"

namespace {

void Say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool close = QByteArray(argv[2]) == "close";
    // A hall set up already: no first-start prompts.
    if (!QFile::exists(ProgramFolder(folder).SettingsFilePath()) &&
        !SettingsFile(ProgramFolder(folder)).WriteFirstRunValues(QStringLiteral("Ends#Test1")))
        return 5;
    ProcessGuards::Install();
    const int endSignals = Program::BlockEndSignals();
    QApplication app(argc, argv);
    Program program(app, endSignals, ProgramFolder(folder));
    if (!program.Start()) return program.Finish(3);

    const rlimit none{0, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &none);
    for (int i = 1; i <= 3; ++i) {
        const AppendResult made = program.Log().AppendCheckoutRecord(
            QStringLiteral("收银员%1").arg(i), QString::number(i),
            QStringLiteral("19:0%1:00").arg(i), QStringLiteral("%1").arg(20 + i),
            QStringLiteral("%1.5").arg(10 + i));
        if (made.Written || made.Kept) return 4;
        Say("made " + made.RecordText.toUtf8().toBase64());
    }
    Say("ready");

    QTimer watch;
    bool told = false;
    QObject::connect(&watch, &QTimer::timeout, [&told] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (told || !box || !box->isVisible()) continue;
            told = true;
            Say("message " + box->text().toUtf8().toBase64());
        }
    });
    watch.start(20);
    if (close) QTimer::singleShot(0, program.Window(), &QWidget::close);
    return program.Finish(app.exec());
}
