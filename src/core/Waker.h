#pragma once
// Wakes the table board when the next minute of an open table falls due. The real one is
// a timerfd on CLOCK_BOOTTIME (fires on time after a suspend too); tests use a fake that
// only records the deadline and lets the test fire it.

#include <QObject>

class Waker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Fire once when the elapsed clock reaches deadlineMs (a past deadline fires at once).
    virtual void ArmAt(qint64 deadlineMs) = 0;
    virtual void Disarm() = 0;

signals:
    void Fired();
};

class BootTimeWaker final : public Waker {
    Q_OBJECT
public:
    explicit BootTimeWaker(QObject* parent = nullptr);
    ~BootTimeWaker() override;
    void ArmAt(qint64 deadlineMs) override;
    void Disarm() override;

private:
    int fd_ = -1;
    class QSocketNotifier* notifier_ = nullptr;
};

class FakeWaker final : public Waker {
    Q_OBJECT
public:
    using Waker::Waker;
    void ArmAt(qint64 deadlineMs) override { armed_ = true; deadline_ = deadlineMs; }
    void Disarm() override { armed_ = false; }
    bool Armed() const { return armed_; }
    qint64 Deadline() const { return deadline_; }
    // What the real waker does when its deadline passes.
    void Fire() { armed_ = false; emit Fired(); }

private:
    bool armed_ = false;
    qint64 deadline_ = 0;
};
