// Which folder the program uses: the hall folder beside the executable, or the private
// per-user folder of a system install, and what is created where.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "DataFolders.h"

namespace {

// Permission bits of the path, setuid, setgid and sticky included. A path that cannot be examined
// gives -1, so a folder that was never made fails a comparison with 0700.
int Mode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Makes missing parent folders first. A QVERIFY that fails here returns from this helper only: the
// test is marked failed, but its body runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both read as an empty array, so compare the result with bytes
// that are not empty.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// QtTest runs init and cleanup around every test and every data row, so each one starts from a new
// folder tree and may change it freely.
class TestDataFolders : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // A permissive umask must not widen the private folders.
        oldMask_ = ::umask(0);
        root_.reset(new QTemporaryDir);
        exe_ = root_->filePath(QStringLiteral("usr/bin"));
        // Only named here, not made: the tests check whether this folder appears, and with which
        // mode.
        xdg_ = root_->filePath(QStringLiteral("home/.local/share"));
        installed_ = root_->filePath(QStringLiteral("usr/share/qinvar"));
        QDir().mkpath(exe_);
        WriteFile(installed_ + QStringLiteral("/bmp/1.bmp"), "idle");
        WriteFile(installed_ + QStringLiteral("/bmp/2.bmp"), "inuse");
    }
    void cleanup() {
        // One test takes the write permission from this folder. It must be back before root_ is
        // reset, or an ordinary user could not delete what lies inside.
        QFile::setPermissions(exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        root_.reset();
        ::umask(oldMask_);
    }

    // An existing set folder in a writable place is enough. The picture paths point beside the
    // executable although no bmp folder exists there, so the installed pictures do not stand in
    // for a hall folder's own.
    void hallFolderIsUsedAsItIs() {
        QDir(exe_).mkpath(QStringLiteral("set"));
        const ProgramFolder f = DataFolders::Decide(exe_, xdg_, installed_);
        QCOMPARE(f.Path(), exe_);
        QCOMPARE(f.IdlePicture(), exe_ + QStringLiteral("/bmp/1.bmp"));
        QCOMPARE(f.InUsePicture(), exe_ + QStringLiteral("/bmp/2.bmp"));
        // Nothing is created for the user, and no 日志 is made beside the executable.
        QVERIFY(!QFileInfo::exists(xdg_));
        QVERIFY(!QFileInfo::exists(exe_ + QStringLiteral("/日志")));
    }

    void folderWithoutSetFolderIsNotAHallFolder_data() {
        QTest::addColumn<bool>("setIsFile");
        QTest::newRow("no set") << false;
        // The name alone must not count: a plain file called set still leads to the per-user
        // folder.
        QTest::newRow("set is a file") << true;
    }
    void folderWithoutSetFolderIsNotAHallFolder() {
        QFETCH(bool, setIsFile);
        if (setIsFile) WriteFile(exe_ + QStringLiteral("/set"), "");
        QVERIFY(!DataFolders::IsHallFolder(exe_));
        QCOMPARE(DataFolders::Decide(exe_, xdg_, installed_).Path(),
                 xdg_ + QStringLiteral("/qinvar"));
    }

    // Decide makes the folders itself. With the umask at 0, a plain mkdir would leave 0777, so
    // 0700 shows that the mode is chosen explicitly at each level.
    void systemInstallGetsPrivatePerUserFolders() {
        const ProgramFolder f = DataFolders::Decide(exe_, xdg_, installed_);
        const QString mine = xdg_ + QStringLiteral("/qinvar");
        QCOMPARE(f.Path(), mine);
        QCOMPARE(f.SettingsFilePath(), mine + QStringLiteral("/set/set.ini"));
        QCOMPARE(f.LogFolder(), mine + QStringLiteral("/日志"));
        QCOMPARE(f.IdlePicture(), installed_ + QStringLiteral("/bmp/1.bmp"));
        QCOMPARE(f.InUsePicture(), installed_ + QStringLiteral("/bmp/2.bmp"));
        // Every folder made on the way, XDG's own included, is the owner's alone.
        for (const QString& dir : {root_->filePath(QStringLiteral("home")),
                                   root_->filePath(QStringLiteral("home/.local")), xdg_, mine,
                                   f.SettingsFolder(), f.LogFolder()})
            QCOMPARE(Mode(dir), 0700);
        QVERIFY(!QFileInfo::exists(exe_ + QStringLiteral("/set")));
    }

    void existingUserFoldersAreLeftAsTheyAre() {
        // A hall copied its folder in: the files and their folders stay unchanged.
        const QString mine = xdg_ + QStringLiteral("/qinvar");
        const QByteArray ini = "[DanJia]\r\nDanJia1=6\r\n";
        // These bytes are not valid UTF-8, so passing them through a text conversion would show as
        // a change.
        const QByteArray log = "\xca\xd5\xd2\xf8\r\n";
        WriteFile(mine + QStringLiteral("/set/set.ini"), ini);
        WriteFile(mine + QStringLiteral("/日志/2024-3-7.txt"), log);
        // Gives 0750, which differs from the 0700 of newly made folders; tightening an existing
        // folder would therefore be noticed.
        QFile::setPermissions(mine + QStringLiteral("/set"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup);
        const int before = Mode(mine + QStringLiteral("/set"));

        const ProgramFolder f = DataFolders::Decide(exe_, xdg_, installed_);
        QCOMPARE(ReadFile(f.SettingsFilePath()), ini);
        QCOMPARE(ReadFile(f.LogFolder() + QStringLiteral("/2024-3-7.txt")), log);
        QCOMPARE(Mode(f.SettingsFolder()), before);
    }

    void hallPicturesInTheUserFolderWin() {
        const QString mine = xdg_ + QStringLiteral("/qinvar");
        WriteFile(mine + QStringLiteral("/bmp/1.bmp"), "own idle");
        const ProgramFolder f = DataFolders::Decide(exe_, xdg_, installed_);
        QCOMPARE(f.IdlePicture(), mine + QStringLiteral("/bmp/1.bmp"));
    }

    void readOnlyFolderWithSetIsNotAHallFolder() {
        QDir(exe_).mkpath(QStringLiteral("set"));
        QFile::setPermissions(
            exe_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // For an ordinary user the missing write bit counts, and the check can be made in this
        // process.
        if (::access(QFile::encodeName(exe_).constData(), W_OK) != 0) {
            QCOMPARE(DataFolders::Decide(exe_, xdg_, installed_).Path(),
                     xdg_ + QStringLiteral("/qinvar"));
            return;
        }
        // Root may write anywhere; ask as an ordinary user, in a child that drops to it.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadOther | QFile::ExeOther;
        // QTemporaryDir makes its folder for the owner alone. The other user needs search
        // permission on each parent, or the child could not see set and would exit with 3.
        QFile::setPermissions(root_->path(), open);
        QFile::setPermissions(root_->filePath(QStringLiteral("usr")), open);
        // Giving up root cannot be undone, and the parent still needs it for cleanup, so only a
        // child does so.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first, since after setuid the right to change it is gone. _exit skips
            // destructors and exit handlers, which keeps the child from deleting the parent's
            // temporary tree. Exit codes: 0 refused as expected, 1 taken for a hall folder, 2 user
            // not changed, 3 set not visible.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            // The folder and its set can be seen; only the writing is refused.
            if (!QFileInfo(exe_ + QStringLiteral("/set")).isDir()) ::_exit(3);
            ::_exit(DataFolders::IsHallFolder(exe_) ? 1 : 0);
        }
        // If fork or waitpid fails, status stays -1, which WIFEXITED does not accept as a normal
        // exit, so the test fails.
        int status = -1;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2) QSKIP("cannot become another user");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void withoutUserDataDirectory_data() {
        QTest::addColumn<QString>("xdg");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("home/.local/share");
    }
    void withoutUserDataDirectory() {
        QFETCH(QString, xdg);
        // Falls back to the executable's folder and creates nothing anywhere.
        QDir::setCurrent(root_->path());
        QCOMPARE(DataFolders::Decide(exe_, xdg, installed_).Path(), exe_);
        // The working directory is the temporary root, so a relative path taken literally would
        // create home right here.
        QVERIFY(!QFileInfo::exists(root_->filePath(QStringLiteral("home"))));
        QVERIFY(!QFileInfo::exists(exe_ + QStringLiteral("/set")));
    }

    // Decide still returns the per-user path instead of turning to the executable's folder, so
    // callers cannot take the returned folder as existing.
    void userFolderThatCannotBeMade() {
        // ~/.local/share is a file: no folder can be made, and the start-up goes on.
        WriteFile(xdg_, "not a folder");
        const ProgramFolder f = DataFolders::Decide(exe_, xdg_, installed_);
        QCOMPARE(f.Path(), xdg_ + QStringLiteral("/qinvar"));
        QVERIFY(!QFileInfo(f.SettingsFolder()).isDir());
        QCOMPARE(ReadFile(xdg_), QByteArray("not a folder"));
    }

    void installedDataBesideTheExecutable_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("data");
        QTest::newRow("usr") << "/usr/bin"
                             << "/usr/share/qinvar";
        QTest::newRow("local") << "/usr/local/bin"
                               << "/usr/local/share/qinvar";
        // The final slash must not count as a level: the parent of /opt/qinvar/bin/ is
        // /opt/qinvar, not /opt/qinvar/bin.
        QTest::newRow("trailing slash") << "/opt/qinvar/bin/"
                                        << "/opt/qinvar/share/qinvar";
    }
    void installedDataBesideTheExecutable() {
        QFETCH(QString, exe);
        QFETCH(QString, data);
        QCOMPARE(DataFolders::InstalledDataDirFor(exe), data);
    }

private:
    // Owns the tree on disk; resetting it deletes everything below, the three paths that follow
    // included.
    std::unique_ptr<QTemporaryDir> root_;
    QString exe_, xdg_, installed_;
    mode_t oldMask_ = 022;
};

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
