#pragma once
// A hall folder with its own user, for the tests of the lock and of other accounts. Run as
// root, the hall's user and a stranger are two otherwise unused user ids sharing one group
// id, switched to in the children (setgroups, setresgid, setresuid; no accounts needed):
// the hall's user is never root, since root opens a file whatever its mode and a test of
// a read-only lock file would pass with the fault in place. Run as anyone else, the hall's
// user is the one running the test and there is no stranger.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ChildProcess.h"

class UserHall {
public:
    static constexpr uid_t kHallUid = 61471;
    static constexpr uid_t kStrangerUid = 61472;
    static constexpr gid_t kGroup = 61470;

    // Whether the stranger exists here; when not, why (for QSKIP).
    static QByteArray NoStranger() {
        if (::geteuid() != 0) return "needs root, to run children as two otherwise unused user ids";
        if (::getpwuid(kHallUid) || ::getpwuid(kStrangerUid) || ::getgrgid(kGroup))
            return "the test's user or group ids are taken by accounts here";
        return QByteArray();
    }
    static bool AsRoot() { return ::geteuid() == 0; }

    // shared: the hall folder and set/ are shared by the group (2775, 2770) on purpose.
    explicit UserHall(bool shared = false) {
        ::chmod(QFile::encodeName(top_.path()).constData(), 0755);
        hall_ = top_.path() + QStringLiteral("/hall");
        const mode_t mode = shared ? 02775 : 0700;
        Make(hall_, mode, HallUid());
        Make(hall_ + QStringLiteral("/set"), shared ? 02770 : 0700, HallUid());
        Make(hall_ + QStringLiteral("/日志"), shared ? 02770 : 0700, HallUid());
        Make(top_.path() + QStringLiteral("/home-hall"), 0700, HallUid());
        Make(top_.path() + QStringLiteral("/home-stranger"), 0700, kStrangerUid);
    }

    QString Path() const { return hall_; }
    QString LockPath() const { return hall_ + QStringLiteral("/球桌状态.lock"); }
    static uid_t HallUid() { return AsRoot() ? kHallUid : ::geteuid(); }

    // A file written by the test, owned by the hall's user (and the group), with mode.
    void Give(const QString& path, mode_t mode) const {
        if (AsRoot()) {
            [[maybe_unused]] const int ignored =
                ::lchown(QFile::encodeName(path).constData(), kHallUid, kGroup);
        }
        ::chmod(QFile::encodeName(path).constData(), mode);
    }

    ChildProcess::As Hall(bool withErrors = false) const {
        ChildProcess::As as;
        if (AsRoot()) {
            as.Uid = kHallUid;
            as.Gid = kGroup;
            as.Home = QFile::encodeName(top_.path() + QStringLiteral("/home-hall"));
        }
        as.WithErrors = withErrors;
        return as;
    }
    ChildProcess::As Stranger(bool withErrors = false) const {
        ChildProcess::As as;
        as.Uid = kStrangerUid;
        as.Gid = kGroup;
        as.Home = QFile::encodeName(top_.path() + QStringLiteral("/home-stranger"));
        as.WithErrors = withErrors;
        return as;
    }

private:
    static void Make(const QString& path, mode_t mode, uid_t owner) {
        QDir().mkpath(path);
        if (AsRoot()) {
            [[maybe_unused]] const int ignored =
                ::chown(QFile::encodeName(path).constData(), owner, kGroup);
        }
        ::chmod(QFile::encodeName(path).constData(), mode);
    }

    QTemporaryDir top_;
    QString hall_;
};
