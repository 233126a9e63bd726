#include "SettingsFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AtomicFile.h"
#include "Gbk.h"
#include "IniText.h"
#include "PasswordCodec.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// A name or value that would end its line, or a name the reader would take for something
// else, could plant other keys in the file (a cashier name holding a line break and
// "Psw1=..."). Such writes are refused rather than stored altered.
bool HasLineBreak(const QByteArray& bytes) {
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

bool WritableSection(const QByteArray& name) { return !name.isEmpty() && !HasLineBreak(name); }

bool WritableKey(const QByteArray& name) {
    return !name.isEmpty() && !HasLineBreak(name) && !name.contains('=') && !name.startsWith(';') &&
           !name.startsWith('[');
}

// The whole settings file, or false when it cannot be read. Only a regular file counts:
// a named pipe or a device in its place would block the program or never end.
bool ReadWholeFile(const QString& path, QByteArray* bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) bytes->resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (ok) {
        if (done == bytes->size()) bytes->resize(done + 65536);  // the file grew meanwhile
        const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    if (ok) bytes->resize(done);
    return ok;
}

// Holds an exclusive lock on the settings folder for one read-modify-write, so two copies
// of the program on one hall folder never interleave their rewrites (each would lose the
// other's change, or both would write the one temporary copy at once). Readers take no
// lock: they always see one whole file, old or new.
class FolderLock {
public:
    explicit FolderLock(const QString& filePath) {
        const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // No folder, or a file system without locks: the write goes ahead unlocked (and
        // fails by itself where the folder is missing).
        if (fd_ < 0) return;
        // A copy of the program that hangs while it holds the lock must not hang this one:
        // after three seconds the write gives up and reports failure.
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(10000);
        }
        timedOut_ = true;
    }
    // False when another copy of the program held the folder for too long.
    bool Locked() const { return !timedOut_; }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
    bool timedOut_ = false;
};

}  // namespace

SettingsFile::SettingsFile(ProgramFolder folder) : folder_(std::move(folder)) {}

// A folder or anything else in the file's place is no settings file.
bool SettingsFile::Exists() const { return QFileInfo(folder_.SettingsFilePath()).isFile(); }

QString SettingsFile::ReadSetting(const QString& section, const QString& key,
                                  int bufferBytes) const {
    if (bufferBytes <= 1) return QString();
    QByteArray bytes;
    if (!ReadWholeFile(folder_.SettingsFilePath(), &bytes)) return QString();
    const IniText::Match m = IniText::Find(bytes, Gbk::Encode(section), Gbk::Encode(key));
    if (!m.KeyFound) return QString();
    const char* value = bytes.constData() + m.ValueBegin;
    const qsizetype size = m.ValueEnd - m.ValueBegin;
    return Gbk::Decode(QByteArray(value, IniText::CutLength(value, size, bufferBytes - 1)));
}

namespace {

// The file's bytes with one key set: an existing key's line is replaced (keeping the key's
// spelling), a new key goes after the last key line of its section, a missing section is
// appended at the end. Every other byte stays as it was. False for a name or value that
// the file cannot hold.
bool ApplyWrite(const QByteArray& bytes, const QString& section, const QString& key,
                const QString& text, QByteArray* out) {
    const QByteArray sectionName = IniText::Trimmed(Gbk::Encode(section));
    const QByteArray keyName = IniText::Trimmed(Gbk::Encode(key));
    const QByteArray value = Gbk::Encode(text);
    if (!WritableSection(sectionName) || !WritableKey(keyName) || HasLineBreak(value)) {
        return false;
    }
    const IniText::Match m = IniText::Find(bytes, sectionName, keyName);
    out->clear();
    out->reserve(bytes.size() + sectionName.size() + keyName.size() + value.size() + 8);
    if (m.KeyFound) {
        out->append(bytes.constData(), m.LineBegin);
        out->append(bytes.constData() + m.KeyBegin, m.KeyEnd - m.KeyBegin);
        out->append('=').append(value);
        out->append(bytes.constData() + m.LineEnd, bytes.size() - m.LineEnd);
    } else if (m.SectionFound) {
        out->append(bytes.constData(), m.InsertAt);
        if (m.NeedsLineEnd) out->append(kLineEnd);
        out->append(keyName).append('=').append(value).append(kLineEnd);
        out->append(bytes.constData() + m.InsertAt, bytes.size() - m.InsertAt);
    } else {
        out->append(bytes);
        if (!out->isEmpty() && !out->endsWith('\n') && !out->endsWith('\r')) out->append(kLineEnd);
        out->append('[').append(sectionName).append(']').append(kLineEnd);
        out->append(keyName).append('=').append(value).append(kLineEnd);
    }
    return true;
}

}  // namespace

bool SettingsFile::WriteSetting(const QString& section, const QString& key, const QString& text) {
    if (!Gbk::Available()) return false;
    const QString path = folder_.SettingsFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const FolderLock lock(resolved.isEmpty() ? path : resolved);
    if (!lock.Locked()) return false;
    QByteArray bytes;
    const bool creating = !QFileInfo::exists(path);
    if (!creating && !ReadWholeFile(path, &bytes)) return false;
    QByteArray out;
    if (!ApplyWrite(bytes, section, key, text, &out)) return false;
    return AtomicFile::Replace(path, out, creating);
}

bool SettingsFile::WriteFirstRunValues(const QString& initialPassword) {
    if (!Gbk::Available()) return false;
    const QString setFolder = folder_.SettingsFolder();
    if (!QFileInfo(setFolder).isDir() &&
        !QDir().mkdir(setFolder,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return false;
    }
    // The six first-run values in their order, applied to an empty file in memory and
    // written as one file: a start cut short leaves no file or the whole one, never a file
    // without the administrator password that the next start would take as complete.
    const QString stored = EncodePassword(initialPassword);
    const struct {
        const QString& Section;
        QString Key;
        QString Value;
    } writes[] = {
        {SettingsKeys::kDanJia, SettingsKeys::DanJia(1), QStringLiteral("6")},
        {SettingsKeys::kDanJia, SettingsKeys::DanJia(2), QStringLiteral("8")},
        {SettingsKeys::kDanJia, SettingsKeys::DanJia(3), QStringLiteral("10")},
        {SettingsKeys::kMaster, SettingsKeys::kPsw, stored},
        {SettingsKeys::kCashier, SettingsKeys::Name(1), QStringLiteral("张三")},
        {SettingsKeys::kCashier, SettingsKeys::Psw(1), stored},
    };
    QByteArray bytes;
    for (const auto& w : writes) {
        QByteArray next;
        if (ApplyWrite(bytes, w.Section, w.Key, w.Value, &next)) bytes = next;
    }
    const QString path = folder_.SettingsFilePath();
    const FolderLock lock(path);
    if (lock.Locked() && !Exists()) AtomicFile::Replace(path, bytes, true);
    return Exists();
}

bool SettingsFile::EnsureSettingsFile(const QString& initialPassword) {
    if (Exists()) return true;
    return WriteFirstRunValues(initialPassword);
}
