// The real waker is a one-shot timerfd on CLOCK_BOOTTIME, armed with an absolute time on
// the same clock as SystemClock::ElapsedMs. An absolute deadline cannot drift however late
// the previous wake-up came, and the kernel fires it on resume when it passed during a
// suspend. Should the timerfd be unavailable (out of descriptors), a precise Qt timer
// takes its place so the tables still tick.

#include "Waker.h"

#include <errno.h>
#include <stdint.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "Clock.h"

BootTimeWaker::BootTimeWaker(QObject* parent) : Waker(parent) {
    fd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        uint64_t expirations = 0;
        ssize_t got = ::read(fd_, &expirations, sizeof expirations);
        // EAGAIN: re-armed or disarmed after the notifier saw the descriptor readable.
        if (got == ssize_t(sizeof expirations) && expirations > 0) emit Fired();
    });
}

BootTimeWaker::~BootTimeWaker() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void BootTimeWaker::ArmAt(qint64 deadlineMs) {
    if (fd_ < 0) {
        QTimer* fallback = findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        if (!fallback) {
            fallback = new QTimer(this);
            fallback->setSingleShot(true);
            fallback->setTimerType(Qt::PreciseTimer);
            connect(fallback, &QTimer::timeout, this, &Waker::Fired);
        }
        const qint64 wait = deadlineMs - SystemClock().ElapsedMs();
        fallback->start(int(std::clamp<qint64>(wait, 0, 24 * 3600 * 1000)));
        return;
    }
    itimerspec when{};
    // An all-zero time would disarm the timer; a past absolute time fires at once.
    if (deadlineMs <= 0) {
        when.it_value.tv_nsec = 1;
    } else {
        when.it_value.tv_sec = time_t(deadlineMs / 1000);
        when.it_value.tv_nsec = long(deadlineMs % 1000) * 1000000L;
    }
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void BootTimeWaker::Disarm() {
    if (fd_ < 0) {
        if (QTimer* fallback = findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            fallback->stop();
        return;
    }
    itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
}
