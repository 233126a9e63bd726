#pragma once
// Mounts over a folder for the life of the object: a small tmpfs that the test can fill
// (a full disk), or the folder itself bound read-only (a read-only medium, which stops
// root as well). Mounting needs privileges the tests have here and in CI; elsewhere
// Mount... fails and the test skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QString>

class SmallDisk {
public:
    SmallDisk() = default;
    ~SmallDisk() { Unmount(); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // An empty tmpfs of the given size over folder.
    bool MountTmpfs(const QString& folder, int kilobytes) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0)
            return false;
        folder_ = folder;
        return true;
    }

    // The folder as it is, but read-only.
    bool BindReadOnly(const QString& folder) {
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
        folder_ = folder;
        return ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    void Unmount() {
        if (!folder_.isEmpty()) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        folder_.clear();
    }

    // Fills the disk: a file grown, in ever smaller pieces, until the disk takes not one
    // byte more. Returns the bytes it took.
    static qint64 Fill(const QString& fillerPath) {
        const int fd = ::open(QFile::encodeName(fillerPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return 0;
        static const char block[4096] = {};
        qint64 total = 0;
        for (size_t piece = sizeof block; piece > 0; piece /= 8) {
            ssize_t n;
            while ((n = ::write(fd, block, piece)) > 0) total += n;
        }
        ::close(fd);
        return total;
    }

private:
    QString folder_;
};
