#pragma once
// Start-up to idle: after a window's first frame the event loop may still move, resize and
// paint it again (the window manager frames and places it). Settled notes the last such
// event and reports it once nothing has come for a quiet spell, so the figure is the
// moment the window stopped changing, not the end of the wait.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

class Settled : public QObject {
public:
    explicit Settled(const QElapsedTimer& sinceMain) : sinceMain_(sinceMain) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Waits for quietMs without a window event; the ms since main of the last one.
    double Wait(int quietMs) {
        lastMs_ = double(sinceMain_.nsecsElapsed()) / 1e6;
        QEventLoop loop;
        QTimer quiet;
        quiet.setSingleShot(true);
        quiet.setInterval(quietMs);
        connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        restart_ = [&quiet] { quiet.start(); };
        quiet.start();
        loop.exec();
        restart_ = nullptr;
        return lastMs_;
    }

    // No more watching: the events after this cost nothing extra.
    void Stop() { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
            case QEvent::UpdateRequest:
            case QEvent::LayoutRequest:
            case QEvent::WindowActivate:
                lastMs_ = double(sinceMain_.nsecsElapsed()) / 1e6;
                if (restart_) restart_();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& sinceMain_;
    double lastMs_ = 0;
    std::function<void()> restart_;
};
