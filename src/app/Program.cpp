#include "Program.h"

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
#include "EndingPrompter.h"
#include "Fonts.h"
#include "Goods.h"
#include "HallLock.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "Services.h"
#include "SessionLog.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

namespace {

const QString kTitle = QStringLiteral("Qinvar台球计费系统");

}  // namespace

// A desktop session that ends, or a terminal's Ctrl+C, ends the program the ordinary way
// but keeps the tables in use for the next start, and kept checkout records still get
// their last chance. The signals are blocked before any thread starts and read from a
// descriptor in the event loop.
int Program::BlockEndSignals() {
    sigset_t endSet;
    sigemptyset(&endSet);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSet, s);
    if (pthread_sigmask(SIG_BLOCK, &endSet, nullptr) != 0) return -1;
    return signalfd(-1, &endSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

// The executable's folder when it is a hall folder (as in the build tree and a hall's own
// copy); a system install keeps each user's files in a private data folder.
ProgramFolder Program::FolderFor(const QString& exeDir) {
    return DataFolders::Decide(
        exeDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        DataFolders::InstalledDataDirFor(exeDir));
}

Program::Program(QApplication& app, int endSignals, ProgramFolder folder, Prompter* prompts)
    : app_(app), folder_(std::move(folder)) {
    if (endSignals >= 0) {
        auto* notifier = new QSocketNotifier(endSignals, QSocketNotifier::Read, &app_);
        QObject::connect(notifier, &QSocketNotifier::activated, &app_, [this, endSignals] {
            signalfd_siginfo info;
            while (read(endSignals, &info, sizeof info) == sizeof info) {
            }
            if (window_) window_->KeepTablesOnClose();
            QApplication::closeAllWindows();
            // Queued: a signal during the first-start question comes before the event loop
            // runs, and a direct quit() would be lost then.
            ending_ = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    QApplication::setApplicationName(QStringLiteral("qinvar"));
    QApplication::setApplicationVersion(QStringLiteral("5.8"));
    InstallDefaultFont();
    InstallQtTranslations(app_);
    QApplication::setWindowIcon(AppIcon());
    if (!prompts) {
        qtPrompter_ = std::make_unique<QtPrompter>();
        prompts = qtPrompter_.get();
    }
    // After an end signal nothing more is asked: the start-up goes on to its end without
    // waiting for anyone, keeping what the hall needs.
    prompts_ = std::make_unique<EndingPrompter>(*prompts, [this] { return ending_; });
}

Program::~Program() = default;

bool Program::Start() {
    lock_ = std::make_unique<HallLock>(folder_.LockFilePath());
    if (lock_->Acquire() != HallLock::Start::Held) {
        // Also where the program was started from a terminal or by a desktop launcher
        // that keeps its output.
        std::fprintf(stderr, "%s\n", qUtf8Printable(lock_->Message()));
        prompts_->ShowMessage(lock_->Message(), kTitle);
        status_ = 1;
        return false;
    }
    if (!lock_->Listen(&notListening_)) std::fprintf(stderr, "%s\n", qUtf8Printable(notListening_));

    clock_ = std::make_unique<SystemClock>();
    settings_ = std::make_unique<SettingsFile>(folder_);
    state_ = std::make_unique<StateFile>(folder_.StateFilePath());
    state_->SetWriteCheck([lock = lock_.get()](QString* why) { return lock->StillHeld(why); });
    waker_ = new BootTimeWaker;
    board_ = std::make_unique<TableBoard>(*clock_, waker_);
    board_->SetStateFile(state_.get());
    login_ = std::make_unique<LoginStatus>();
    // Records not yet in their day file are kept in the state file, and nowhere else, so
    // that none can be written twice.
    log_ = std::make_unique<DayLog>(folder_, *clock_, *state_);
    // The hall's books: every line kept in the state file until it is in the journal.
    books_ = std::make_unique<Books>(folder_.JournalPath());
    books_->SetStateFile(state_.get());
    // Each line is written with the business day of the start in force when it is made.
    BooksSettings booksSettings;
    booksSettings.Load(BooksSettings::PathIn(folder_.BooksFolder()));
    books_->SetBusinessDayStart(booksSettings.DayStartMinutes());
    board_->SetBooks(books_.get());
    journalCheck_ =
        std::make_unique<BackgroundCheck>(*books_, [clock = clock_.get()] { return clock->Now(); });
    // The goods: opened with the journal at start-up (the resume question names them).
    goods_ = std::make_unique<Goods>(folder_, *books_, *state_);

    Services services(folder_, *clock_, *settings_, *board_, *login_, *prompts_, *log_,
                      state_.get());
    services.Journal = books_.get();
    services.JournalCheck = journalCheck_.get();
    services.Goods = goods_.get();

    window_ = std::make_unique<MainWindow>(services);
    QObject::connect(lock_.get(), &HallLock::Raise, window_.get(), &MainWindow::BringToFront);
    window_->MainWindowLoaded();
    if (ending_) return false;
    if (qtPrompter_) qtPrompter_->SetParent(window_.get());
    window_->ShowCentred();
    if (!notListening_.isEmpty())
        QMetaObject::invokeMethod(
            window_.get(),
            [prompts = prompts_.get(), text = notListening_] {
                prompts->ShowMessage(text, kTitle);
            },
            Qt::QueuedConnection);
    return true;
}

int Program::Finish(int status) {
    if (!window_) return status_;
    window_.reset();
    // The check of the whole journal stops here: what it found would be recorded after the
    // run's 关机 line (in the message's event loop below), and the next start would take
    // the run for one that ended without it. The next start checks again.
    journalCheck_.reset();
    if (qtPrompter_) qtPrompter_->SetParent(nullptr);
    if (log_->Shutdown() == 0) return status;
    const QString text =
        QStringLiteral("以下结账记录既无法写入日志文件，也无法保存到%1，请抄录保存：\n\n%2")
            .arg(QDir::toNativeSeparators(state_->Path()),
                 log_->RecordsInNoFile().join(QStringLiteral("\n")));
    // The bills go first to the session's log, before anything that can fail or wait: a
    // lost display or a SIGKILL while the message is open takes nothing more with it.
    SessionLog::Write(text.toUtf8() + '\n');
    // After an end signal nobody is there to copy them (a logout or a shutdown kills the
    // program a few seconds later): the program ends at once. Otherwise the last place
    // left is the operator's eyes; a signal while the message is open closes it.
    if (qtPrompter_ && !ending_) qtPrompter_->ShowMessage(text, QStringLiteral("日志写入失败"));
    return status;
}
