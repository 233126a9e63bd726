#pragma once
// The hall's settings file set/set.ini: an INI file in GBK with CR LF line ends (or UTF-8
// when an editor saved it so, with its byte-order mark), read and written the way the
// Windows profile-string functions do. Nothing is kept in memory:
// every read opens the file afresh. A write replaces the file atomically and keeps every
// line it does not change byte for byte.

#include <QString>

#include "ProgramFolder.h"

class SettingsFile {
public:
    explicit SettingsFile(ProgramFolder folder);

    // The stored value cut to at most bufferBytes - 1 bytes of GBK (never inside a
    // double-byte character); empty when the file, section or key is missing.
    QString ReadSetting(const QString& section, const QString& key, int bufferBytes) const;
    // False when the file cannot be created or written; the file is then unchanged.
    bool WriteSetting(const QString& section, const QString& key, const QString& text);

    bool Exists() const;
    // The six first-run writes (prices of tables 1 to 3, the administrator password,
    // cashier slot 1), creating the set folder first when missing. False when the folder
    // cannot be created or the file is not there afterwards.
    bool WriteFirstRunValues(const QString& initialPassword);
    // Start-up step: nothing when the file exists, otherwise the first-run writes.
    // Returns whether the file exists afterwards.
    bool EnsureSettingsFile(const QString& initialPassword);

    const ProgramFolder& Folder() const { return folder_; }

private:
    ProgramFolder folder_;
};

// Settings keys and sections, spelled as the hall's files spell them.
namespace SettingsKeys {
inline const QString kCashier = QStringLiteral("Cashier");
inline const QString kMaster = QStringLiteral("Master");
inline const QString kDanJia = QStringLiteral("DanJia");
inline const QString kPsw = QStringLiteral("Psw");
inline QString Name(int slot) { return QStringLiteral("Name") + QString::number(slot); }
inline QString Psw(int slot) { return QStringLiteral("Psw") + QString::number(slot); }
inline QString DanJia(int table) { return QStringLiteral("DanJia") + QString::number(table); }
inline constexpr int kNameBuffer = 40;
inline constexpr int kPswBuffer = 40;
inline constexpr int kPriceBuffer = 4;
}  // namespace SettingsKeys
