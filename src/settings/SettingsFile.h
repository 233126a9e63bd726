#pragma once
// The hall's settings file set/set.ini: an INI file in GBK with CR LF line ends (or UTF-8
// when an editor saved it so, with its byte-order mark), read and written the way the
// Windows profile-string functions do. Nothing is kept in memory:
// every read opens the file afresh. A write replaces the file atomically and keeps every
// line it does not change byte for byte.

#include <QList>
#include <QString>
#include <QStringList>

#include "ProgramFolder.h"

// One value to store: section, key and the text.
struct SettingsWrite {
    QString Section;
    QString Key;
    QString Value;
};

// What a save came to. Written: every accepted value is on disk (nothing failed at the
// file). Refused: the indexes of values the file cannot hold (a line break, a character
// code page 936 cannot write), which were left out while the others were saved.
struct SettingsWriteResult {
    bool Written = false;
    QList<int> Refused;
    QString Problem;  // when not written: why, in Chinese, for the operator
    int Errno = 0;    // the system's error code behind Problem, 0 when there is none
    bool Ok() const { return Written && Refused.isEmpty(); }
};

class SettingsFile {
public:
    // A settings file is a few hundred bytes; anything larger than this is no settings file
    // and is not read at all (it could be a 100 GB sparse file left by a broken disk).
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit SettingsFile(ProgramFolder folder);

    // The stored value cut to at most bufferBytes - 1 bytes of GBK (never inside a
    // double-byte character); empty when the file, section or key is missing.
    QString ReadSetting(const QString& section, const QString& key, int bufferBytes) const;
    // False when the file cannot be created or written; the file is then unchanged.
    bool WriteSetting(const QString& section, const QString& key, const QString& text);
    // The values applied in order to the file's text under one lock and written as one
    // replacement: byte for byte what the separate writes would give.
    SettingsWriteResult WriteSettings(const QList<SettingsWrite>& writes);
    // Empty when the file can be read or does not exist; otherwise a Chinese sentence
    // naming the file and why it cannot be read (every read then gives empty values).
    QString ReadProblem() const;

    // Empty when code page 936 can write every character of text; otherwise a Chinese
    // message naming what (e.g. "密码") and the first character it cannot write.
    static QString UnwritableCharacterMessage(const QString& what, const QString& text);
    // Empty when the save succeeded whole; otherwise one Chinese message for the
    // administrator saying what of the save (what, e.g. "单价") was not saved and why.
    // valueNames[i] names the value of write i.
    static QString NotSavedMessage(const SettingsWriteResult& result, const QString& what,
                                   const QStringList& valueNames);

    bool Exists() const;
    // The six first-run writes (prices of tables 1 to 3, the administrator password,
    // cashier slot 1), creating the set folder first when missing. False when the folder
    // cannot be created or the file is not there afterwards.
    // *problem: why not, when the saves' lock would not let the file be written.
    bool WriteFirstRunValues(const QString& initialPassword, QString* problem = nullptr);
    // Start-up step: nothing when the file exists, otherwise the first-run writes.
    // Returns whether the file exists afterwards.
    bool EnsureSettingsFile(const QString& initialPassword, QString* problem = nullptr);

    const ProgramFolder& Folder() const { return folder_; }

private:
    ProgramFolder folder_;
};

// Settings keys and sections, spelled as the hall's files spell them.
namespace SettingsKeys {
extern const QString kCashier;  // Cashier
extern const QString kMaster;   // Master
extern const QString kDanJia;   // DanJia
extern const QString kPsw;      // Psw
inline QString Name(int slot) { return QStringLiteral("Name") + QString::number(slot); }
inline QString Psw(int slot) { return QStringLiteral("Psw") + QString::number(slot); }
inline QString DanJia(int table) { return QStringLiteral("DanJia") + QString::number(table); }
inline constexpr int kNameBuffer = 40;
inline constexpr int kPswBuffer = 40;
inline constexpr int kPriceBuffer = 4;
}  // namespace SettingsKeys
