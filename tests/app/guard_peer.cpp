// Child of the hall lock tests, run as the hall's user or as another account: one thing a
// copy of the program or a stranger does, with its outcome printed on one line.
//   hold <lock file>     takes the hall lock and answers second starts ("start held",
//                        "listening" or "not-listening <why>", "raised" for each request)
//   acquire <lock file>  a second start: "start <held|running|refused> <raised|-> <ms> <message>"
//   name <lock file>     the socket name a copy of this user listens on
//   listen <name>        binds and listens on that name, never accepts ("ready")
//   flock <path>         holds an flock on a file or folder ("ready")
//   flood <name> <n>     connects n times and closes each at once ("done <connected>")
//   save <folder>        one settings save: "saved" or "failed <why>"
//   files <folder>       what one member's copy does with the hall's files: reads the state
//                        file and writes it with one more table, appends to a day file and
//                        opens the journal: "files <problems read> <state> <day> <journal>"
// The holders run until they are killed.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "HallLock.h"
#include "JournalFile.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "TargetFile.h"

namespace {

void Say(const QString& line) {
    QString flat = line;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", flat.toUtf8().constData());
    std::fflush(stdout);
}

socklen_t Address(const QByteArray& name, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path + 1, name.constData(), size_t(name.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

const char* StartName(HallLock::Start start) {
    switch (start) {
        case HallLock::Start::Held:
            return "held";
        case HallLock::Start::Running:
            return "running";
        case HallLock::Start::Refused:
            return "refused";
    }
    return "?";
}

[[noreturn]] void WaitForEver() {
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QCoreApplication app(argc, argv);
    const QByteArray mode = argv[1];
    const QString arg = QString::fromLocal8Bit(argv[2]);
    if (mode == "hold") {
        HallLock lock(arg);
        const HallLock::Start start = lock.Acquire();
        Say(QStringLiteral("start ") + QLatin1String(StartName(start)));
        if (start != HallLock::Start::Held) return 1;
        QString problem;
        Say(lock.Listen(&problem) ? QStringLiteral("listening")
                                  : QStringLiteral("not-listening ") + problem);
        QObject::connect(&lock, &HallLock::Raise, [] { Say(QStringLiteral("raised")); });
        return app.exec();
    }
    if (mode == "acquire") {
        HallLock lock(arg);
        QElapsedTimer took;
        took.start();
        const HallLock::Start start = lock.Acquire();
        const qint64 ms = took.elapsed();
        Say(QStringLiteral("start ") + QLatin1String(StartName(start)) +
            (lock.Raised() ? QStringLiteral(" raised ") : QStringLiteral(" - ")) +
            QString::number(ms) + QLatin1Char(' ') + lock.Message());
        return 0;
    }
    if (mode == "name") {
        Say(QString::fromLatin1(HallLock(arg).SocketName()));
        return 0;
    }
    if (mode == "listen" || mode == "flood") {
        sockaddr_un address;
        const socklen_t length = Address(QFile::encodeName(arg), &address);
        if (mode == "listen") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                ::listen(fd, 64) != 0) {
                Say(QStringLiteral("failed ") + QString::fromLocal8Bit(std::strerror(errno)));
                return 1;
            }
            Say(QStringLiteral("ready"));
            WaitForEver();
        }
        const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
        int connected = 0;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) ++connected;
            ::close(fd);
        }
        Say(QStringLiteral("done %1").arg(connected));
        return 0;
    }
    if (mode == "flock") {
        const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            Say(QStringLiteral("failed ") + QString::fromLocal8Bit(std::strerror(errno)));
            return 1;
        }
        Say(QStringLiteral("ready"));
        WaitForEver();
    }
    if (mode == "save") {
        SettingsFile settings{ProgramFolder(arg)};
        const SettingsWriteResult result = settings.WriteSettings(
            {{SettingsKeys::kCashier, SettingsKeys::Name(2), QStringLiteral("李四")}});
        Say(result.Ok() ? QStringLiteral("saved") : QStringLiteral("failed ") + result.Problem);
        return 0;
    }
    if (mode == "files") {
        const QDateTime now = QDateTime::currentDateTime();
        StateFile state(arg + QStringLiteral("/球桌状态.txt"));
        const StateFile::Loaded loaded = state.Load(now);
        const int number = int(state.State().Tables.size()) + 1;
        const bool kept = state.AddTable({number, QStringLiteral("10:00:00"), now.toMSecsSinceEpoch(),
                                          QString(), 0});
        TargetFile day(arg + QStringLiteral("/日志/2026-12-24.txt"), QStringLiteral("日志文件"),
                       QStringLiteral("日志文件夹"));
        QString error;
        bool left = false;
        const bool appended = day.Open(&error) && day.Append("record\r\n", &error, &left);
        JournalFile journal(arg + QStringLiteral("/账本/流水.txt"));
        QByteArray start;
        qint64 size = 0;
        QString journalError;
        const bool opened = journal.Ensure(&start, &size, &journalError, QByteArray());
        Say(QStringLiteral("files %1 %2 %3 %4")
                .arg(loaded.Problems.size())
                .arg(kept ? QStringLiteral("kept") : QStringLiteral("not-kept"))
                .arg(appended ? QStringLiteral("appended") : QStringLiteral("not-appended"))
                .arg(opened ? QStringLiteral("opened") : QStringLiteral("not-opened")));
        return 0;
    }
    return 2;
}
