#include "DataFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "AtomicFile.h"
#include "SharedFolder.h"

namespace {

// The settings file holds the password forms and the day logs the takings: only their
// owner may read them. mkdir with 0700 (not chmod afterwards) leaves no moment in which
// another user could open a freshly made folder, and the umask can only narrow it.
bool MakePrivatePath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !MakePrivatePath(parent)) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), SharedFolder::FolderMode(parent)) != 0)
        return QFileInfo(clean).isDir();
    SharedFolder::ShareFolder(clean, parent);
    AtomicFile::SyncFolderOf(clean);  // the new name is durable with its parent
    return true;
}

bool HasPictures(const QString& dir) {
    return QFileInfo(ProgramFolder(dir).IdlePicture()).isFile();
}

}  // namespace

bool DataFolders::IsHallFolder(const QString& dir) {
    if (dir.isEmpty() || !QFileInfo(ProgramFolder(dir).SettingsFolder()).isDir()) return false;
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

QString DataFolders::PerUserFolder(const QString& xdgDataHome) {
    return QDir::cleanPath(xdgDataHome + QStringLiteral("/qinvar"));
}

QString DataFolders::InstalledDataDirFor(const QString& exeDir) {
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/qinvar"));
}

ProgramFolder DataFolders::Decide(const QString& exeDir, const QString& xdgDataHome,
                                  const QString& installedDataDir) {
    if (IsHallFolder(exeDir)) return ProgramFolder(exeDir);
    // No user data directory: the executable's folder, which then behaves as a hall
    // folder without `set` does (nothing saved, nobody can log in) rather than writing
    // somewhere unexpected.
    if (xdgDataHome.isEmpty() || QDir::isRelativePath(xdgDataHome)) return ProgramFolder(exeDir);

    ProgramFolder folder(PerUserFolder(xdgDataHome));
    // A folder that cannot be made leaves the reads empty and the writes failing, the same
    // answer a hall folder without `set` gives; the start-up goes on either way.
    MakePrivatePath(folder.SettingsFolder());
    MakePrivatePath(folder.LogFolder());
    // A hall that copied its own pictures into its folder keeps them.
    if (!HasPictures(folder.Path()) && !installedDataDir.isEmpty())
        folder.SetPicturesFolder(installedDataDir);
    return folder;
}
