#pragma once
// One table of the hall, held as the texts its panel shows.

#include <QString>

struct TableState {
    int Number = 0;                                   // 1..10
    QString InUse = QStringLiteral("0");              // "0" idle, "1" in use
    QString OpenTime = QStringLiteral("00:00:00");    // hh:mm:ss at opening
    QString Hours = QStringLiteral("0");
    QString Minutes = QStringLiteral("0");
    QString UnitPrice;                                // as read from the settings file

    bool IsInUse() const { return InUse.toInt() != 0; }
};
