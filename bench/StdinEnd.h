#pragma once
// The bench programs that are watched from outside run until the watcher closes their
// standard input: the end of the run costs them no timer of their own.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

inline void RunUntilStdinCloses(QCoreApplication& app) {
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&app, &notifier] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier.setEnabled(false);
            app.quit();
        }
    });
    app.exec();
}
