#pragma once
// The program's own BootTimeWaker, armed at the real moment a scaled deadline falls on,
// so the compressed run exercises the same timerfd path as the program.

#include "Waker.h"

class ScaledClock;

class ScaledWaker final : public Waker {
    Q_OBJECT
public:
    explicit ScaledWaker(const ScaledClock& clock, QObject* parent = nullptr);
    void ArmAt(qint64 deadlineMs) override;
    void Disarm() override;

    int Firings() const { return firings_; }

private:
    const ScaledClock& clock_;
    BootTimeWaker* inner_;
    int firings_ = 0;
};
