#pragma once
// One running program per data folder: two copies would each run their own board, and a
// table settled in both would be paid twice in the takings. The lock is an flock on a
// file in the folder, which the kernel releases when the process ends however it ends,
// so a crashed copy never blocks the next start. The running copy listens on a local
// socket named after the folder; a second start asks it to bring its window forward.

#include <QObject>
#include <QString>

class QSocketNotifier;

class HallLock : public QObject {
    Q_OBJECT
public:
    explicit HallLock(QString lockPath, QObject* parent = nullptr);
    ~HallLock() override;

    // False when another process holds the lock.
    bool Acquire();
    // Only while holding the lock: answers a second start by emitting Raise.
    void Listen();
    // From a second start: asks the running copy to come forward. False when it could
    // not be reached.
    bool AskToRaise() const;

signals:
    void Raise();

private:
    QByteArray socketName() const;

    QString lockPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
