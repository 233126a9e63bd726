/*
 * Scaled time and wall time both grow from origins taken at construction.
 */
#include "ScaledClock.h"

ScaledClock::ScaledClock(qint64 factor)
    : factor_(factor),
      originMs_(SystemClock().ElapsedMs()),
      wallOrigin_(QDateTime::currentDateTime()) {}

QDateTime ScaledClock::Now() const { return wallOrigin_.addMSecs(ElapsedMs()); }

qint64 ScaledClock::ElapsedMs() const { return (SystemClock().ElapsedMs() - originMs_) * factor_; }

// With factor 1000, 1500 scaled ms gives originMs_ + 2, when ElapsedMs reads 2000: never before
// the deadline.
qint64 ScaledClock::RealMs(qint64 scaledMs) const {
    return originMs_ + (scaledMs + factor_ - 1) / factor_;
}
