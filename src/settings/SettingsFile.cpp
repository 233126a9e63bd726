#include "SettingsFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AtomicFile.h"
#include "Gbk.h"
#include "IniText.h"
#include "PasswordCodec.h"
#include "RegularFile.h"
#include "SaveLock.h"

namespace SettingsKeys {
const QString kCashier = QStringLiteral("Cashier");
const QString kMaster = QStringLiteral("Master");
const QString kDanJia = QStringLiteral("DanJia");
const QString kPsw = QStringLiteral("Psw");
}  // namespace SettingsKeys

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

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The whole settings file, or false (with the reason) when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* bytes, FileReadError* error) {
    return ReadRegularFile(path, SettingsFile::kMaxFileBytes, bytes, error);
}

QString ReadFailure(const QString& path, const FileReadError& error) {
    return QStringLiteral("无法读取设置文件：%1（%2）")
        .arg(Native(path), FileReadErrorReason(error, SettingsFile::kMaxFileBytes));
}

// A text as the settings file holds it. The program's values are code page 936 text
// whatever the file's encoding, as the Windows profile functions the hall's files were
// written with take them: in a file saved as UTF-8 a character that code page cannot
// write is "?" too, and every value reads back as it was written.
QByteArray FileBytes(const QString& text, IniText::Encoding encoding) {
    const QByteArray gbk = Gbk::Encode(text);
    return encoding == IniText::Encoding::Utf8 ? Gbk::Decode(gbk).toUtf8() : gbk;
}

}  // namespace

SettingsFile::SettingsFile(ProgramFolder folder) : folder_(std::move(folder)) {}

// A folder or anything else in the file's place is no settings file.
bool SettingsFile::Exists() const { return QFileInfo(folder_.SettingsFilePath()).isFile(); }

QString SettingsFile::ReadSetting(const QString& section, const QString& key,
                                  int bufferBytes) const {
    if (bufferBytes <= 1) return QString();
    QByteArray bytes;
    FileReadError error;
    if (!ReadWholeFile(folder_.SettingsFilePath(), &bytes, &error)) return QString();
    const IniText::Encoding encoding = IniText::EncodingOf(bytes);
    const IniText::Match m =
        IniText::Find(bytes, FileBytes(section, encoding), FileBytes(key, encoding));
    if (!m.KeyFound) return QString();
    const char* value = bytes.constData() + m.ValueBegin;
    qsizetype size = m.ValueEnd - m.ValueBegin;
    // A UTF-8 value is cut where its code page 936 form would be cut.
    QByteArray gbk;
    if (encoding == IniText::Encoding::Utf8) {
        gbk = Gbk::Encode(QString::fromUtf8(value, size));
        value = gbk.constData();
        size = gbk.size();
    }
    return Gbk::Decode(QByteArray(value, IniText::CutLength(value, size, bufferBytes - 1)));
}

namespace {

// The file's bytes with one key set: an existing key's line is replaced (keeping the key's
// spelling), a new key goes after the last key line of its section, a missing section is
// appended at the end. Every other byte stays as it was. False for a name or value that
// the file cannot hold.
bool ApplyWrite(const QByteArray& bytes, const QString& section, const QString& key,
                const QString& text, QByteArray* out) {
    // A character code page 936 cannot write would be stored as "?": the value read back
    // would not be the value saved.
    if (Gbk::FirstUnencodable(section) >= 0 || Gbk::FirstUnencodable(key) >= 0 ||
        Gbk::FirstUnencodable(text) >= 0) {
        return false;
    }
    // A file saved as UTF-8 keeps its mark and gets UTF-8 lines; any other file is GBK.
    const IniText::Encoding encoding = IniText::EncodingOf(bytes);
    const QByteArray sectionName = IniText::Trimmed(FileBytes(section, encoding));
    const QByteArray keyName = IniText::Trimmed(FileBytes(key, encoding));
    const QByteArray value = FileBytes(text, encoding);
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
        const bool lastLineOpen = !out->endsWith('\n') && !out->endsWith('\r');
        if (out->size() > IniText::TextBegin(bytes) && lastLineOpen) out->append(kLineEnd);
        out->append('[').append(sectionName).append(']').append(kLineEnd);
        out->append(keyName).append('=').append(value).append(kLineEnd);
    }
    return true;
}

}  // namespace

bool SettingsFile::WriteSetting(const QString& section, const QString& key, const QString& text) {
    return WriteSettings({{section, key, text}}).Ok();
}

SettingsWriteResult SettingsFile::WriteSettings(const QList<SettingsWrite>& writes) {
    SettingsWriteResult result;
    const QString path = folder_.SettingsFilePath();
    if (!Gbk::Available()) {
        result.Problem = QStringLiteral("系统缺少 GBK（代码页 936）编码支持，无法写入设置文件");
        return result;
    }
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const SaveLock lock(folder_.SettingsLockPath(), path);
    if (!lock.Problem().isEmpty()) {
        result.Problem = lock.Problem();
        return result;
    }
    QByteArray bytes;
    FileReadError readError;
    bool creating = false;
    if (!ReadWholeFile(path, &bytes, &readError)) {
        // A dangling link counts as no file, as it always has: the write makes the file.
        creating = readError.What == FileReadError::Kind::Missing;
        if (!creating) {
            result.Problem = ReadFailure(path, readError);
            result.Errno = readError.Errno;
            return result;
        }
    }
    bool changed = false;
    for (int i = 0; i < writes.size(); ++i) {
        QByteArray next;
        if (ApplyWrite(bytes, writes[i].Section, writes[i].Key, writes[i].Value, &next)) {
            bytes = next;
            changed = true;
        } else {
            result.Refused << i;
        }
    }
    if (!changed) {
        result.Written = true;
        return result;
    }
    bool atCopy = false;
    result.Written = AtomicFile::Replace(path, bytes, creating, &result.Errno, &atCopy);
    if (!result.Written) {
        const QString reason = FileErrorReason(result.Errno);
        // The copy is named when the trouble is what stands under its name (the file itself
        // may be fine).
        const bool copyToBlame =
            atCopy && (result.Errno == ENXIO || result.Errno == ELOOP || result.Errno == EISDIR);
        result.Problem =
            copyToBlame
                ? QStringLiteral("无法创建设置文件的临时副本：%1（%2）")
                      .arg(Native(resolved.isEmpty() ? path : resolved) + QStringLiteral(".tmp"),
                           reason)
                : QStringLiteral("无法写入设置文件：%1（%2）").arg(Native(path), reason);
    }
    return result;
}

QString SettingsFile::ReadProblem() const {
    QByteArray bytes;
    FileReadError error;
    if (ReadWholeFile(folder_.SettingsFilePath(), &bytes, &error)) return QString();
    if (error.What == FileReadError::Kind::Missing) return QString();
    return ReadFailure(folder_.SettingsFilePath(), error);
}

QString SettingsFile::NotSavedMessage(const SettingsWriteResult& result, const QString& what,
                                      const QStringList& valueNames) {
    if (result.Ok()) return QString();
    if (!result.Written)
        return QStringLiteral("%1未能保存，所有修改均未写入。\n%2").arg(what, result.Problem);
    QStringList refused;
    for (int index : result.Refused) refused << valueNames.value(index);
    return QStringLiteral(
               "以下内容含有换行符等设置文件无法保存的字符，未能保存：\n%1\n其余%2已保存。")
        .arg(refused.join(QStringLiteral("、")), what);
}

QString SettingsFile::UnwritableCharacterMessage(const QString& what, const QString& text) {
    const int at = Gbk::FirstUnencodable(text);
    if (at < 0) return QString();
    const QChar c = text.at(at);
    const bool pair =
        c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    const char32_t cp = pair ? QChar::surrogateToUcs4(c, text.at(at + 1)) : c.unicode();
    // The code point too: a rare character may show as an empty box in the message's font.
    return QStringLiteral("%1中的字符“%2”（U+%3）无法保存到设置文件，请删除或换用其他字符！")
        .arg(what, text.mid(at, pair ? 2 : 1),
             QStringLiteral("%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper());
}

bool SettingsFile::WriteFirstRunValues(const QString& initialPassword, QString* problem) {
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
    const SaveLock lock(folder_.SettingsLockPath(), path);
    if (!lock.Problem().isEmpty()) {
        if (problem) *problem = lock.Problem();
    } else if (!Exists()) {
        AtomicFile::Replace(path, bytes, true);
    }
    return Exists();
}

bool SettingsFile::EnsureSettingsFile(const QString& initialPassword, QString* problem) {
    if (Exists()) return true;
    return WriteFirstRunValues(initialPassword, problem);
}
