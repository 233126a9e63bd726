// The socket lives in the abstract namespace (Linux), named after the user and the
// folder's canonical path: it leaves no file behind after a kill and has no path-length
// limit. Anyone can bind or connect to such a name, so neither side trusts the other's
// word: each reads the peer's credentials from the kernel (SO_PEERCRED), the running copy
// answers only its own user and never reads from a peer, and a second start waits a
// bounded time on a non-blocking socket. A flood of connections costs a bounded number of
// accepts per round.

#include "HallLock.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>

#include "LockFile.h"
#include "RegularFile.h"

namespace {

const QString kRunning =
    QStringLiteral("台球计费系统已经在运行，同一个数据文件夹不能同时运行两份：\n%1\n\n%2");
const QString kRaised = QStringLiteral("已把正在运行的窗口调到最前面。");
const QString kNoAnswer = QStringLiteral("无法联系正在运行的程序，请在任务栏中找到它的窗口。");
const QString kOtherUser =
    QStringLiteral("正在运行的是另一个用户（%1）的程序，请等它退出后再启动。");
const QString kRefused = QStringLiteral(
    "无法使用锁文件，程序没有启动：\n%1\n\n"
    "这个锁文件保证同一个数据文件夹只运行一份程序，以免两份程序互相覆盖球桌状态。"
    "请删除或移走它（没有权限时，请它的主人或系统管理员处理）后重新启动。");
const QString kUnavailable = QStringLiteral(
    "无法使用锁文件，程序没有启动：\n%1\n\n"
    "这个锁文件保证同一个数据文件夹只运行一份程序，以免两份程序互相覆盖球桌状态。"
    "请检查文件夹 %2 是否存在、是否可写。");
const QString kLost = QStringLiteral(
    "锁文件 %1 已被删除或替换，可能另有一份程序正在使用同一个数据文件夹。"
    "为免两份程序互相覆盖，本程序不再写入球桌状态文件，屏幕上的球桌照常计时。"
    "请结完账后关闭本程序，并只启动一份。");
const QString kNameTaken = QStringLiteral(
    "另一个程序占用了本程序接收“再次启动”请求的名称（@%1）：%2。\n\n"
    "程序照常运行；再次启动程序时，将无法把这个窗口调到最前面。");

socklen_t Address(const QByteArray& name, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const qsizetype size = std::min<qsizetype>(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.constData(), size_t(size));  // [0] = 0: abstract
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

bool PeerIsMe(int fd) {
    ucred who{};
    socklen_t size = sizeof who;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == ::getuid();
}

// Waits for events on fd until the deadline; false when it passed first.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & events);
    }
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

HallLock::HallLock(QString lockPath, QObject* parent)
    : QObject(parent), lockPath_(std::move(lockPath)), lock_(new LockFile(lockPath_)) {}

HallLock::~HallLock() {
    delete notifier_;
    if (listenFd_ >= 0) ::close(listenFd_);
}

const QByteArray& HallLock::Answer() {
    static const QByteArray answer = QByteArrayLiteral("qinvar raised\n");
    return answer;
}

HallLock::Start HallLock::Acquire() {
    const QString folder = Native(QFileInfo(lockPath_).absolutePath());
    switch (lock_->TryLock()) {
        case LockFile::Outcome::Refused:
            message_ = kRefused.arg(lock_->Problem());
            return Start::Refused;
        case LockFile::Outcome::Unavailable:
            message_ = kUnavailable.arg(lock_->Problem(), folder);
            return Start::Refused;
        case LockFile::Outcome::Busy:
        case LockFile::Outcome::Locked:
            break;
    }
    // Asked even with the lock taken: a lock file removed while a copy runs locks nothing,
    // and that copy still answers.
    raised_ = AskToRaise();
    if (lock_->TryLock() == LockFile::Outcome::Locked && !raised_) return Start::Held;
    if (raised_) {
        message_ = kRunning.arg(folder, kRaised);
    } else {
        const qint64 holder = lock_->HolderUid();
        message_ = kRunning.arg(folder, holder >= 0 && holder != qint64(::getuid())
                                            ? kOtherUser.arg(LockFile::UserName(holder))
                                            : kNoAnswer);
    }
    lock_.reset(new LockFile(lockPath_));  // nothing of this start stays held
    return Start::Running;
}

QByteArray HallLock::SocketName() const {
    const QString folder = QFileInfo(QFileInfo(lockPath_).absolutePath()).canonicalFilePath();
    return "qinvar/" + QByteArray::number(::getuid()) + '/' +
           QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256)
               .toHex()
               .left(32);
}

bool HallLock::Listen(QString* problem) {
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address;
    const socklen_t length = Address(SocketName(), &address);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, kAcceptsPerRound) != 0) {
        const int err = errno;
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        if (problem)
            *problem = kNameTaken.arg(
                QString::fromLatin1(SocketName()),
                err == EADDRINUSE ? QStringLiteral("该名称已被占用") : FileErrorReason(err));
        return false;
    }
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &HallLock::acceptRound);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kRoundPauseMs);
    connect(pause_, &QTimer::timeout, this, [this] { notifier_->setEnabled(true); });
    return true;
}

void HallLock::acceptRound() {
    bool asked = false;
    int handled = 0;
    for (; handled < kAcceptsPerRound; ++handled) {
        const int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Nothing is read from a peer, and a stranger gets nothing at all.
        if (PeerIsMe(peer)) {
            asked = true;
            [[maybe_unused]] const ssize_t sent = ::send(
                peer, Answer().constData(), size_t(Answer().size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        ::close(peer);
    }
    // A full round: more may be waiting (a flood); the next round comes after a pause, so a
    // flood costs at most a round's accepts per pause.
    if (handled == kAcceptsPerRound) {
        notifier_->setEnabled(false);
        pause_->start();
    }
    if (asked) emit Raise();
}

bool HallLock::AskToRaise(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    const socklen_t length = Address(SocketName(), &address);
    bool answered = false;
    int done = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    // A full queue (a flood being worked off in rounds): tried again until the deadline.
    while (done != 0 && errno == EAGAIN && !deadline.hasExpired()) {
        ::usleep(20000);
        done = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    }
    if (done != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
        int err = 0;
        socklen_t size = sizeof err;
        done = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) == 0 && err == 0 ? 0 : -1;
    }
    // Whoever holds the name must be this user's process before anything is awaited.
    if (done == 0 && PeerIsMe(fd)) {
        QByteArray got;
        char buffer[64];
        while (got.size() < Answer().size() && WaitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break;
            got.append(buffer, n);
        }
        answered = got == Answer();
    }
    ::close(fd);
    return answered;
}

bool HallLock::StillHeld(QString* why) {
    if (!lost_ && !lock_->StillAtPath()) lost_ = true;
    if (lost_ && why) *why = kLost.arg(Native(lockPath_));
    return !lost_;
}
