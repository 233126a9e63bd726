#include "SessionLog.h"

#include <poll.h>

#include <QElapsedTimer>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>

namespace {

// SIGPIPE blocked in this thread while the write runs: a write to a pipe nobody reads any
// more fails with EPIPE, and the signal it raised is taken away before the old mask
// returns, so it never ends the program.
class NoSigPipe {
public:
    NoSigPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    ~NoSigPipe() {
        if (!blocked_) return;
        if (!wasPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigPipe(const NoSigPipe&) = delete;
    NoSigPipe& operator=(const NoSigPipe&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool blocked_ = false;
    bool wasPending_ = false;
};

}  // namespace

bool SessionLog::Write(const QByteArray& bytes, int fd, int maxWaitMs) {
    const NoSigPipe noSigPipe;
    QElapsedTimer waited;
    waited.start();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const int left = int(qMax<qint64>(0, maxWaitMs - waited.elapsed()));
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLNVAL)) || !(p.revents & POLLOUT))
            return false;
        // A pipe that polls writable takes PIPE_BUF bytes at once.
        const size_t piece = size_t(qMin<qsizetype>(PIPE_BUF, bytes.size() - done));
        const ssize_t n = ::write(fd, bytes.constData() + done, piece);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}
