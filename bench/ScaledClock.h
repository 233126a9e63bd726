#pragma once
// The system's elapsed clock run faster by a whole factor, so that a day of minute ticks
// passes in a minute and a half. Real milliseconds times the factor: with a factor that
// divides 60000 every deadline of the board falls on a whole real millisecond.

#include "Clock.h"

class ScaledClock final : public Clock {
public:
    explicit ScaledClock(qint64 factor);
    QDateTime Now() const override;
    qint64 ElapsedMs() const override;
    QString BootId() const override { return QStringLiteral("scaled"); }

    qint64 Factor() const { return factor_; }
    qint64 OriginMs() const { return originMs_; }
    // Scaled milliseconds to the real SystemClock milliseconds they fall on (rounded up).
    qint64 RealMs(qint64 scaledMs) const;

private:
    qint64 factor_;
    qint64 originMs_;
    QDateTime wallOrigin_;
};
