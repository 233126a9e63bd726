#pragma once
// One running program per data folder: two copies would each run their own board and
// overwrite each other's state file, and a table settled in both would be paid twice. The
// guard holds or the program does not start:
// - an flock on the folder's lock file (a LockFile: a regular file of the hall's user, or
//   of the folder's group where the folder is shared by a group), released by the kernel
//   however the holder ends, so a crashed copy never blocks the next start;
// - a local socket the running copy answers on, asked even when the lock was free, since
//   the lock file may have been removed while a copy runs;
// - before each state-file write, the running copy checks that the file it locked is still
//   the one at the path; once it is not, it writes no more.
// The socket answers only its own user and never waits on a peer: no other account can
// block, hang or command the program through it.

#include <QObject>
#include <QString>
#include <memory>

class LockFile;
class QSocketNotifier;
class QTimer;

class HallLock : public QObject {
    Q_OBJECT
public:
    // How long a second start waits for the running copy's answer.
    static constexpr int kAnswerMs = 1000;
    // Connections handled per wake-up of the running copy; more wait for the next round.
    static constexpr int kAcceptsPerRound = 16;
    static constexpr int kRoundPauseMs = 100;

    enum class Start {
        Held,     // this copy holds the folder
        Running,  // another copy runs on the folder
        Refused,  // the lock cannot be taken: no board
    };

    explicit HallLock(QString lockPath, QObject* parent = nullptr);
    ~HallLock() override;

    // Takes the lock and asks the socket whether a copy of this user runs. Never waits
    // longer than kAnswerMs.
    Start Acquire();
    // After Running or Refused: the message for the operator, in Chinese.
    QString Message() const { return message_; }
    // After Running: whether the running copy answered and came forward.
    bool Raised() const { return raised_; }

    // Only while holding the lock: answers a second start by emitting Raise. False (with
    // the reason in *problem) when the name is held by another program.
    bool Listen(QString* problem);
    // From a second start: asks the running copy to come forward. True only when a process
    // of this user answered as the running copy does, within timeoutMs.
    bool AskToRaise(int timeoutMs = kAnswerMs) const;

    // Before each state-file write: true while the file locked is the one at the path.
    // Once it is not, false for good, with the reason in *why.
    bool StillHeld(QString* why);

    // The socket's name in the abstract namespace (without the leading zero byte).
    QByteArray SocketName() const;

    // The running copy's answer to a second start.
    static const QByteArray& Answer();

signals:
    void Raise();

private:
    void acceptRound();

    QString lockPath_;
    std::unique_ptr<LockFile> lock_;
    QString message_;
    bool raised_ = false;
    bool lost_ = false;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* pause_ = nullptr;
};
