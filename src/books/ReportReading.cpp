/*
 * Reads the report's figures on a worker thread and passes them on by signal. The worker fills
 * locals and moves them into the members only when no stop was asked. A queued finish then joins
 * and deletes the thread and emits Done.
 */
#include "ReportReading.h"

#include <QThread>

ReportReading::ReportReading(QObject* parent) : QObject(parent) {}

ReportReading::~ReportReading() { Stop(); }

void ReportReading::Stop() {
    if (!thread_) return;
    stop_ = true;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

void ReportReading::Start(const QString& journalPath, const QDate& from, const QDate& to,
                          int dayStartMinutes) {
    Stop();
    stop_ = false;
    const quint64 generation = ++generation_;
    thread_ = QThread::create([this, journalPath, from, to, dayStartMinutes] {
        // Into its own figures: those of the last read stay whole until this one is done.
        BooksTally tally;
        QList<ShiftTakings> shifts;
        QString error;
        const bool read =
            ReadDays(journalPath, from, to, dayStartMinutes, &tally, &shifts, &error, &stop_);
        if (stop_) return;
        read_ = read;
        error_ = error;
        tally_ = std::move(tally);
        shifts_ = std::move(shifts);
    });
    connect(
        thread_, &QThread::finished, this,
        [this, generation] {
            // A finish queued before Stop can arrive after a new Start; its older number then
            // keeps it from joining the new thread.
            if (generation == generation_) finished();
        },
        Qt::QueuedConnection);
    thread_->start();
}

void ReportReading::finished() {
    if (!thread_) return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    emit Done(read_, error_);
}
