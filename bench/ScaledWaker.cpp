/*
 * Converts scaled deadlines with the clock's RealMs and relays the inner waker's firings, counting
 * each before emitting it.
 */
#include "ScaledWaker.h"

#include "ScaledClock.h"

ScaledWaker::ScaledWaker(const ScaledClock& clock, QObject* parent)
    : Waker(parent), clock_(clock), inner_(new BootTimeWaker(this)) {
    connect(inner_, &Waker::Fired, this, [this] {
        ++firings_;
        emit Fired();
    });
}

void ScaledWaker::ArmAt(qint64 deadlineMs) { inner_->ArmAt(clock_.RealMs(deadlineMs)); }

void ScaledWaker::Disarm() { inner_->Disarm(); }
