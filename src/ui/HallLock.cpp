// The socket lives in the abstract namespace (Linux), named after the owner and the
// folder's canonical path: it leaves no file behind after a kill, has no path-length
// limit, and is checked against the caller's user id.

#include "HallLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

namespace {

socklen_t Address(const QByteArray& name, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const qsizetype size = std::min<qsizetype>(name.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.constData(), size_t(size));  // [0] = 0: abstract
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

}  // namespace

HallLock::HallLock(QString lockPath, QObject* parent) : QObject(parent), lockPath_(std::move(lockPath)) {}

HallLock::~HallLock() {
    delete notifier_;
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool HallLock::Acquire() {
    lockFd_ = ::open(QFile::encodeName(lockPath_).constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // No lock file (a read-only folder): nothing can be written there by either copy, so
    // there is nothing two copies could double.
    if (lockFd_ < 0) return true;
    while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

QByteArray HallLock::socketName() const {
    const QString folder = QFileInfo(QFileInfo(lockPath_).absolutePath()).canonicalFilePath();
    return "qinvar/" + QByteArray::number(::getuid()) + '/' +
           QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(32);
}

void HallLock::Listen() {
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return;
    sockaddr_un address;
    const socklen_t length = Address(socketName(), &address);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        const int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return;
        ucred who{};
        socklen_t size = sizeof who;
        const bool sameUser =
            ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == ::getuid();
        ::close(peer);
        if (sameUser) emit Raise();
    });
}

bool HallLock::AskToRaise() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    const socklen_t length = Address(socketName(), &address);
    const bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(fd);
    return reached;
}
