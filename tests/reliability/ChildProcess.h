#pragma once
// A child program started for a kill test: its standard output comes through a pipe, it
// is killed with SIGKILL at a moment the test chooses, and what it printed before dying
// is read afterwards. Plain posix_spawn rather than QProcess, so the kill lands within
// microseconds of the chosen moment and no event loop runs in between.

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // Another account for the child (tests that run as root): its user and group ids, its
    // only supplementary group, and the home folder it gets. withErrors: the child's
    // standard error comes through the same pipe.
    struct As {
        uid_t Uid = uid_t(-1);
        gid_t Gid = gid_t(-1);
        QByteArray Home;
        bool WithErrors = false;
    };

    ChildProcess(const QString& program, const QStringList& args)
        : ChildProcess(program, args, As{}) {}

    ChildProcess(const QString& program, const QStringList& args, const As& as) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        QList<QByteArray> argBytes{program.toLocal8Bit()};
        for (const QString& a : args) argBytes << a.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& a : argBytes) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (as.Uid == uid_t(-1)) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            if (as.WithErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
            if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
                pid_ = -1;
            posix_spawn_file_actions_destroy(&actions);
        } else {
            // Everything the child needs is made before the fork: after it, only system
            // calls until exec.
            QList<QByteArray> envBytes;
            for (char** e = environ; *e; ++e) {
                const QByteArray entry(*e);
                if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_RUNTIME_DIR="))
                    envBytes << entry;
            }
            envBytes << "HOME=" + as.Home << "XDG_RUNTIME_DIR=" + as.Home;
            std::vector<char*> envp;
            for (QByteArray& e : envBytes) envp.push_back(e.data());
            envp.push_back(nullptr);
            const gid_t groups[] = {as.Gid};
            pid_ = ::fork();
            if (pid_ == 0) {
                ::dup2(fds[1], STDOUT_FILENO);
                if (as.WithErrors) ::dup2(fds[1], STDERR_FILENO);
                ::close(fds[0]);
                ::close(fds[1]);
                if (::setgroups(1, groups) != 0 || ::setresgid(as.Gid, as.Gid, as.Gid) != 0 ||
                    ::setresuid(as.Uid, as.Uid, as.Uid) != 0)
                    ::_exit(126);
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ChildProcess() {
        Kill();
        if (out_ >= 0) ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0 && out_ >= 0; }
    pid_t Pid() const { return pid_; }

    // Reads until the child has printed the line (true), closed its output or let
    // timeoutMs pass (false; -1 waits for ever).
    bool WaitForLine(const QByteArray& line, int timeoutMs = -1) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            const qsizetype at = buffer_.indexOf(line + '\n');
            if (at == 0 || (at > 0 && buffer_[at - 1] == '\n')) return true;
            const int left = timeoutMs < 0 ? -1 : int(qMax<qint64>(0, timeoutMs - timer.elapsed()));
            pollfd p{out_, POLLIN, 0};
            if (timeoutMs >= 0 && (left == 0 || ::poll(&p, 1, left) <= 0)) return false;
            if (!readSome()) return false;
        }
    }

    // The first line the child printed that starts with prefix, waiting up to timeoutMs
    // for it; empty when it closed its output or the time passed first.
    QByteArray WaitForLineStarting(const QByteArray& prefix, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            for (const QByteArray& line : buffer_.split('\n').mid(0, buffer_.count('\n')))
                if (line.startsWith(prefix)) return line;
            const int left = int(qMax<qint64>(0, timeoutMs - timer.elapsed()));
            pollfd p{out_, POLLIN, 0};
            if (left == 0 || ::poll(&p, 1, left) <= 0) return QByteArray();
            if (!readSome()) return QByteArray();
        }
    }

    // The child's wait status once it has ended by itself, -1 while it runs.
    int Status() {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = status;
            }
        }
        return status_;
    }

    // Sends sig and waits up to timeoutMs for the child to end: its wait status, or -1.
    int SignalAndWait(int sig, int timeoutMs) {
        if (pid_ > 0) ::kill(pid_, sig);
        QElapsedTimer timer;
        timer.start();
        while (Status() < 0 && timer.elapsed() < timeoutMs) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) readSome();
        }
        return Status();
    }

    // All the child printed so far.
    QByteArray Output() const { return buffer_; }

    // The round of the last "ok <round>" line among lines, -1 when there is none.
    static int LastRound(const QList<QByteArray>& lines) {
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith("ok ")) return lines[i].mid(3).toInt();
        return -1;
    }

    // Waits for the child to end by itself and reaps it; its wait status (-1 when it was
    // never started or already reaped). Output() then holds all it printed.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        while (readSome()) {
        }
        return status;
    }

    // SIGKILL, then reaps it; returns the lines it printed in all.
    QList<QByteArray> Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        while (readSome()) {
        }
        // The piece after the last line end is empty, or a line cut short by the kill.
        QList<QByteArray> lines = buffer_.split('\n');
        lines.removeLast();
        return lines;
    }

private:
    bool readSome() {
        if (out_ < 0) return false;
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return false;
        buffer_.append(buf, n);
        return true;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    int out_ = -1;
    QByteArray buffer_;
};
