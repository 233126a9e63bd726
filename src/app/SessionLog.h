#pragma once
// The program's standard error, which a desktop session keeps in its log: the last place
// the program can put what it could write nowhere else. A write here must never end the
// program nor hold it: a reader gone gives EPIPE (not SIGPIPE), and a reader that takes
// nothing is waited for only so long.

#include <unistd.h>

#include <QByteArray>

class SessionLog {
public:
    // The most a write waits, in all, for a reader that takes nothing (a session ending
    // sends SIGKILL a few seconds after SIGTERM).
    static constexpr int kMaxWaitMs = 2000;

    // Writes every byte to fd, in pieces a pipe takes without blocking; false when the
    // reader went, the descriptor is not open or the wait ran out first.
    static bool Write(const QByteArray& bytes, int fd = STDERR_FILENO, int maxWaitMs = kMaxWaitMs);
};
