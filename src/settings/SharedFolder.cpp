/*
 * Derives creation modes from whether a folder is group-shared, then sets group and mode again on
 * what was made, ignoring failures of those calls.
 */
#include "SharedFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "LockFile.h"

namespace SharedFolder {

namespace {

bool GroupOf(const QString& folder, gid_t* gid) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    *gid = st.st_gid;
    return true;
}

}  // namespace

bool Shared(const QString& folder) { return LockFile::SharedByGroup(folder); }

mode_t FileMode(const QString& folder) { return Shared(folder) ? 0660 : 0600; }

mode_t FolderMode(const QString& parent) { return Shared(parent) ? 02770 : 0700; }

void ShareFile(int fd, const QString& folder) {
    gid_t gid = 0;
    if (fd < 0 || !Shared(folder) || !GroupOf(folder, &gid)) return;
    // Owner id -1 leaves the owner unchanged.
    [[maybe_unused]] const int owned = ::fchown(fd, uid_t(-1), gid);
    // Under umask 022, a file created with 0660 has only 0640 until this.
    [[maybe_unused]] const int moded = ::fchmod(fd, 0660);
}

void ShareFolder(const QString& path, const QString& parent) {
    gid_t gid = 0;
    if (!Shared(parent) || !GroupOf(parent, &gid)) return;
    const QByteArray native = QFile::encodeName(path);
    [[maybe_unused]] const int owned = ::chown(native.constData(), uid_t(-1), gid);
    // Comes after chown because chmod drops the setgid bit for an unprivileged caller outside the
    // folder's group.
    [[maybe_unused]] const int moded = ::chmod(native.constData(), 02770);
}

}  // namespace SharedFolder
