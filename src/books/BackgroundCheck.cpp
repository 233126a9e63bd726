#include "BackgroundCheck.h"

#include <QThread>

#include "Books.h"
#include "JournalFile.h"

BackgroundCheck::BackgroundCheck(Books& books, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), books_(books), now_(std::move(now)) {}

BackgroundCheck::~BackgroundCheck() {
    if (!thread_) return;
    stop_ = true;
    thread_->wait();
    delete thread_;
}

bool BackgroundCheck::Start(bool requested) {
    requested_ = requested_ || requested;
    if (thread_) return false;
    stop_ = false;
    const QString path = books_.Path();
    const JournalMark mark = books_.Mark();
    // Up to the end of the last line known written: a line appended meanwhile is never read
    // half.
    const qint64 limit = mark.Valid() ? mark.Offset + mark.Length : -1;
    // The start's own line went in without waiting for the disk; the wait is done here,
    // off the window's thread.
    const bool sync = books_.TakeOwedSync();
    thread_ = QThread::create([this, path, mark, limit, sync] {
        if (sync) JournalFile(path).Sync();
        result_ = Books::CheckWhole(path, mark, limit, &untold_, &stop_);
    });
    connect(thread_, &QThread::finished, this, &BackgroundCheck::done, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
    return true;
}

void BackgroundCheck::done() {
    if (!thread_) return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    books_.TakeWholeCheck(result_, untold_, now_());
    QStringList faults, known;
    for (const JournalFault& f : result_.Faults) faults << f.What;
    for (const JournalFault& f : result_.Known) known << f.What;
    const bool requested = requested_;
    requested_ = false;
    emit Finished(faults, known, result_.Read || result_.Stopped ? QString() : result_.Error,
                  requested);
}
