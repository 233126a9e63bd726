// The program: one per data folder, one of each service for the whole run, then the main
// window. The tables in use and unwritten records are in the state file throughout, so
// every end of the program, signals and a lost display included, leaves them for the
// next start; kept checkout records get one more attempt at their day file at the end.

#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

#include "AppIcon.h"
#include "BackgroundCheck.h"
#include "Books.h"
#include "BooksSettings.h"
#include "Clock.h"
#include "DataFolders.h"
#include "DayLog.h"
#include "Goods.h"
#include "EndingPrompter.h"
#include "Fonts.h"
#include "HallLock.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "ProcessGuards.h"
#include "ProgramFolder.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "Services.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

// A desktop session that ends, or a terminal's Ctrl+C, ends the program the ordinary way
// but keeps the tables in use for the next start, and kept checkout records still get
// their last chance. The signals are blocked before any thread starts and read from a
// descriptor in the event loop.
int BlockEndSignals() {
    sigset_t endSet;
    sigemptyset(&endSet);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSet, s);
    if (pthread_sigmask(SIG_BLOCK, &endSet, nullptr) != 0) return -1;
    return signalfd(-1, &endSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
    ProcessGuards::Install();
    const int endSignals = BlockEndSignals();
    QApplication app(argc, argv);
    bool ending = false;
    MainWindow* shown = nullptr;  // from its creation to its end
    if (endSignals >= 0) {
        auto* notifier = new QSocketNotifier(endSignals, QSocketNotifier::Read, &app);
        QObject::connect(
            notifier, &QSocketNotifier::activated, &app, [endSignals, &ending, &shown] {
                signalfd_siginfo info;
                while (read(endSignals, &info, sizeof info) == sizeof info) {
                }
                if (shown) shown->KeepTablesOnClose();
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
    QtPrompter prompter;
    // After an end signal nothing more is asked: the start-up goes on to its end without
    // waiting for anyone, keeping what the hall needs.
    EndingPrompter prompts(prompter, [&ending] { return ending; });
    const QString title = QStringLiteral("Qinvar台球计费系统");
    HallLock lock(folder.LockFilePath());
    if (lock.Acquire() != HallLock::Start::Held) {
        // Also where the program was started from a terminal or by a desktop launcher
        // that keeps its output.
        std::fprintf(stderr, "%s\n", qUtf8Printable(lock.Message()));
        prompts.ShowMessage(lock.Message(), title);
        return 1;
    }
    QString notListening;
    if (!lock.Listen(&notListening)) std::fprintf(stderr, "%s\n", qUtf8Printable(notListening));

    SystemClock clock;
    SettingsFile settings(folder);
    StateFile state(folder.StateFilePath());
    state.SetWriteCheck([&lock](QString* why) { return lock.StillHeld(why); });
    TableBoard board(clock, new BootTimeWaker);
    board.SetStateFile(&state);
    LoginStatus login;
    // Records not yet in their day file are kept in the state file, and nowhere else, so
    // that none can be written twice.
    DayLog log(folder, clock, state);
    // The hall's books: every line kept in the state file until it is in the journal.
    Books books(folder.JournalPath());
    books.SetStateFile(&state);
    // Each line is written with the business day of the start in force when it is made.
    BooksSettings booksSettings;
    booksSettings.Load(BooksSettings::PathIn(folder.BooksFolder()));
    books.SetBusinessDayStart(booksSettings.DayStartMinutes());
    board.SetBooks(&books);
    BackgroundCheck journalCheck(books, [&clock] { return clock.Now(); });
    // The goods: opened with the journal at start-up (the resume question names them).
    Goods goods(folder, books, state);

    Services services(folder, clock, settings, board, login, prompts, log, &state);
    services.Journal = &books;
    services.JournalCheck = &journalCheck;
    services.Goods = &goods;

    int status = 0;
    {
        MainWindow window(services);
        QObject::connect(&lock, &HallLock::Raise, &window, &MainWindow::BringToFront);
        shown = &window;
        window.MainWindowLoaded();
        if (!ending) {
            prompter.SetParent(&window);
            window.ShowCentred();
            if (!notListening.isEmpty())
                QMetaObject::invokeMethod(
                    &window,
                    [&prompts, notListening, title] { prompts.ShowMessage(notListening, title); },
                    Qt::QueuedConnection);
            status = app.exec();
            shown = nullptr;
        }
    }
    prompter.SetParent(nullptr);
    if (log.Shutdown() > 0) {
        // The last place left is the operator's eyes: the bills are shown, never dropped.
        prompter.ShowMessage(
            QStringLiteral("以下结账记录既无法写入日志文件，也无法保存到%1，请抄录保存：\n\n%2")
                .arg(QDir::toNativeSeparators(state.Path()),
                     log.RecordsInNoFile().join(QStringLiteral("\n"))),
            QStringLiteral("日志写入失败"));
    }
    return status;
}
