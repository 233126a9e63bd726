// The real waker on CLOCK_BOOTTIME, against the system clock's elapsed milliseconds: it
// must share that clock, fire no earlier than its deadline, and stay silent once disarmed.

#include <QSignalSpy>
#include <QtTest>

#include "Clock.h"
#include "Waker.h"

class TstWaker : public QObject {
    Q_OBJECT
private slots:
    void firesAtDeadline();
    void pastDeadlineFiresAtOnce();
    void disarmedStaysSilent();
    void rearmReplacesDeadline();
};

void TstWaker::firesAtDeadline() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    const qint64 deadline = clock.ElapsedMs() + 40;
    waker.ArmAt(deadline);
    QVERIFY(fired.wait(5000));
    QVERIFY(clock.ElapsedMs() >= deadline);
    QCOMPARE(fired.count(), 1);
    // One-shot: no second wake-up without a new deadline.
    QVERIFY(!fired.wait(150));
}

void TstWaker::pastDeadlineFiresAtOnce() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() - 10000);
    QVERIFY(fired.wait(1000));
    waker.ArmAt(0);
    QVERIFY(fired.wait(1000));
}

void TstWaker::disarmedStaysSilent() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() + 30);
    waker.Disarm();
    QVERIFY(!fired.wait(200));
}

void TstWaker::rearmReplacesDeadline() {
    SystemClock clock;
    BootTimeWaker waker;
    QSignalSpy fired(&waker, &Waker::Fired);
    waker.ArmAt(clock.ElapsedMs() + 30);
    const qint64 later = clock.ElapsedMs() + 250;
    waker.ArmAt(later);
    QVERIFY(fired.wait(5000));
    QVERIFY(clock.ElapsedMs() >= later);
    QCOMPARE(fired.count(), 1);
}

QTEST_GUILESS_MAIN(TstWaker)
#include "tst_waker.moc"
