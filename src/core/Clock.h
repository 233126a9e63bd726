#pragma once
// The program's one source of time. Wall-clock time names opening times and day-log
// files; the elapsed clock times the tables' minutes and ignores changes of the wall
// clock while it keeps counting through suspend (CLOCK_BOOTTIME). Tests inject their own.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time of day.
    virtual QDateTime Now() const = 0;
    // Milliseconds on a clock that never jumps and counts through suspend.
    virtual qint64 ElapsedMs() const = 0;
    // Names the boot the elapsed clock counts from: readings of two boots cannot be
    // compared.
    virtual QString BootId() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
    qint64 ElapsedMs() const override;
    QString BootId() const override;
};

// A clock the test moves by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 12)))
        : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    qint64 ElapsedMs() const override { return elapsed_; }
    QString BootId() const override { return bootId_; }
    // Moves both clocks forward.
    void Advance(qint64 ms) {
        elapsed_ += ms;
        now_ = now_.addMSecs(ms);
    }
    // Changes only the wall clock (the operator or NTP sets the time).
    void SetWallClock(QDateTime now) { now_ = std::move(now); }
    // The machine restarts: a new boot, the elapsed clock from near zero.
    void Reboot(QString bootId, qint64 elapsedMs) {
        bootId_ = std::move(bootId);
        elapsed_ = elapsedMs;
    }

private:
    QString bootId_ = QStringLiteral("00000000-0000-0000-0000-000000000001");
    QDateTime now_;
    qint64 elapsed_ = 0;
};
