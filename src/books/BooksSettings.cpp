/*
 * Keeps the books' two settings in memory and as lines of key, '=' and value. Load passes what it
 * reads through the same setters the program calls, so a value out of range in the file is dropped
 * just as it would be from code. Save writes both keys in the form Load parses. Load touches a
 * field only when its key is there with a usable value.
 */
#include "BooksSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include "AtomicFile.h"
#include "RegularFile.h"

namespace {
constexpr qint64 kCap = 64 * 1024;
}

QString BooksSettings::PathIn(const QString& booksFolder) {
    return booksFolder + QStringLiteral("/账本设置.txt");
}

void BooksSettings::SetDayStartMinutes(int minutes) {
    // Keeping to 0..1439 is what lets Save build a valid QTime from the field.
    if (minutes >= 0 && minutes < 24 * 60) dayStartMinutes_ = minutes;
}

void BooksSettings::SetDifferenceLimit(const Money& limit) {
    if (!limit.IsNegative()) differenceLimit_ = limit;
}

bool BooksSettings::Load(const QString& path, QString* error) {
    QByteArray bytes;
    FileReadError why;
    if (!ReadRegularFile(path, kCap, &bytes, &why, false)) {
        if (why.What == FileReadError::Kind::Missing) return true;
        if (error) *error = FileReadErrorReason(why, kCap);
        return false;
    }
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        // The value is everything after the first '='; trimming also drops the '\r' of a file with
        // Windows line ends.
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == StartKey()) {
            const QTime t = QTime::fromString(value, QStringLiteral("HH:mm"));
            // "07:30" becomes 450.
            if (t.isValid()) SetDayStartMinutes(t.hour() * 60 + t.minute());
        } else if (key == LimitKey()) {
            if (const auto m = Money::FromText(value)) SetDifferenceLimit(*m);
        }
    }
    return true;
}

bool BooksSettings::Save(const QString& path, QString* error) const {
    const QString text =
        StartKey() + QLatin1Char('=') +
        QTime(dayStartMinutes_ / 60, dayStartMinutes_ % 60).toString(QStringLiteral("HH:mm")) +
        QLatin1Char('\n') + LimitKey() + QLatin1Char('=') + differenceLimit_.Text() +
        QLatin1Char('\n');
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            if (error) *error = QStringLiteral("无法创建文件夹 %1").arg(folder);
            return false;
        }
        // Only a folder made here is narrowed to its owner; one that was already there keeps its
        // permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int err = 0;
    if (!AtomicFile::Replace(path, text.toUtf8(), !QFileInfo::exists(path), &err)) {
        if (error) *error = FileErrorReason(err);
        return false;
    }
    return true;
}
