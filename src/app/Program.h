#pragma once
// The whole program on one data folder: the services, one of each for the run, the hall
// lock, the books and the main window, built in the order a start needs them, then shown;
// and the end, once the event loop is over. main() runs it as it is; the start-up bench
// runs the same, so that what it measures is what an operator waits for.

#include <QString>
#include <memory>

#include "ProgramFolder.h"

class BackgroundCheck;
class Books;
class Goods;
class DayLog;
class EndingPrompter;
class HallLock;
class LoginStatus;
class MainWindow;
class Prompter;
class QApplication;
class QtPrompter;
class SettingsFile;
class StateFile;
class SystemClock;
class TableBoard;
class Waker;

class Program {
public:
    // The end signals (SIGTERM, SIGINT, SIGHUP), blocked before any thread starts; the
    // descriptor they are read from in the event loop, -1 when they could not be blocked.
    static int BlockEndSignals();
    // The data folder of an executable in exeDir: its own folder when it is a hall folder,
    // else the user's private data folder.
    static ProgramFolder FolderFor(const QString& exeDir);

    // prompts: null for the real dialogs (the bench's scripted answers otherwise).
    Program(QApplication& app, int endSignals, ProgramFolder folder, Prompter* prompts = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Everything before the board shows, then the window shown. False when the program
    // must not run (another copy holds the folder, the lock refused, or an end signal
    // came meanwhile): Finish then gives the exit status.
    bool Start();
    // After the event loop (status: its result): the window goes, kept records get their
    // last chance; those in no file then go to standard error and, unless an end signal
    // came, to the operator in a message. The process's exit status.
    int Finish(int status);

    MainWindow* Window() const { return window_.get(); }
    TableBoard& Board() const { return *board_; }
    Waker& BoardWaker() const { return *waker_; }
    LoginStatus& Login() const { return *login_; }
    SettingsFile& Settings() const { return *settings_; }
    DayLog& Log() const { return *log_; }
    const SystemClock& Clock() const { return *clock_; }
    bool Ending() const { return ending_; }

private:
    QApplication& app_;
    ProgramFolder folder_;
    bool ending_ = false;
    int status_ = 0;
    std::unique_ptr<QtPrompter> qtPrompter_;
    std::unique_ptr<EndingPrompter> prompts_;
    std::unique_ptr<HallLock> lock_;
    QString notListening_;
    std::unique_ptr<SystemClock> clock_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<StateFile> state_;
    Waker* waker_ = nullptr;  // the board's
    std::unique_ptr<TableBoard> board_;
    std::unique_ptr<LoginStatus> login_;
    std::unique_ptr<DayLog> log_;
    std::unique_ptr<Books> books_;
    std::unique_ptr<BackgroundCheck> journalCheck_;
    std::unique_ptr<Goods> goods_;
    std::unique_ptr<MainWindow> window_;
};
