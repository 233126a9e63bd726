// The program: one of each service for the whole run, then the main window. Kept checkout
// records get their last chance to reach a file before the program ends.

#include <QApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

#include "AppIcon.h"
#include "Clock.h"
#include "DataFolders.h"
#include "DayLog.h"
#include "Fonts.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

// A desktop session that ends, or a terminal's Ctrl+C, ends the program the ordinary way,
// so kept checkout records still get their last chance. The signals are blocked before
// any thread starts and read from a descriptor in the event loop.
int BlockEndSignals() {
    sigset_t endSet;
    sigemptyset(&endSet);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSet, s);
    if (pthread_sigmask(SIG_BLOCK, &endSet, nullptr) != 0) return -1;
    return signalfd(-1, &endSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
    const int endSignals = BlockEndSignals();
    QApplication app(argc, argv);
    bool ending = false;
    if (endSignals >= 0) {
        auto* notifier = new QSocketNotifier(endSignals, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [endSignals, &ending] {
            signalfd_siginfo info;
            while (read(endSignals, &info, sizeof info) == sizeof info) {
            }
            QApplication::closeAllWindows();
            // Queued: a signal during the first-start question comes before the event loop
            // runs, and a direct quit() would be lost then.
            ending = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    QApplication::setApplicationName(QStringLiteral("qinvar"));
    QApplication::setApplicationVersion(QStringLiteral("5.8"));
    InstallDefaultFont();
    InstallQtTranslations(app);
    QApplication::setWindowIcon(AppIcon());

    // The executable's folder when it is a hall folder (as in the build tree and a hall's
    // own copy); a system install keeps each user's files in a private data folder.
    const QString exeDir = QCoreApplication::applicationDirPath();
    const ProgramFolder folder = DataFolders::Decide(
        exeDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        DataFolders::InstalledDataDirFor(exeDir));
    SystemClock clock;
    SettingsFile settings(folder);
    TableBoard board(clock, new BootTimeWaker);
    LoginStatus login;
    QtPrompter prompter;
    // Where checkout records go that could not be written to their day file by the end.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/未写入日志的结账记录.txt");
    DayLog log(folder, clock, fallback);

    const Services services(folder, clock, settings, board, login, prompter, log);

    int status = 0;
    {
        MainWindow window(services);
        window.MainWindowLoaded();
        if (!ending) {
            prompter.SetParent(&window);
            window.ShowCentred();
            status = app.exec();
        }
    }
    prompter.SetParent(nullptr);
    if (log.Shutdown() > 0) {
        // The last place left is the operator's eyes: the bills are shown, never dropped.
        prompter.ShowMessage(QStringLiteral("以下结账记录既无法写入日志文件，也无法写入%1，请抄录保存：\n\n%2")
                                 .arg(log.FallbackPath(), log.PendingRecords().join(QStringLiteral("\n"))),
                             QStringLiteral("日志写入失败"));
    }
    return status;
}
