#pragma once
// What the writer children write in each round, shared with the tests that kill them so
// the test knows every content the files may hold.

#include <QString>

namespace KillRounds {

// Lengths differ from round to round, so a torn write could not pass for a whole one.
inline QString SettingsValue(int round) {
    return QStringLiteral("收银员%1").arg(round) + QString(round % 7 * 9, QLatin1Char('x'));
}

inline const QString kInitialPassword = QStringLiteral("Kill9#first");

inline const QString kOperator = QStringLiteral("张三");
inline const QString kOpenTime = QStringLiteral("14:05:12");
inline const QString kDue = QStringLiteral("30");
inline QString TableNumber(int round) { return QString::number(round % 10 + 1); }
inline QString Received(int round) { return QString::number(round); }

}  // namespace KillRounds
