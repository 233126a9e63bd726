#include "BackgroundCheck.h"

#include <QThread>

#include "Books.h"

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
    qint64 limit = books_.Size();
    for (const KeptJournalLine& line : books_.Unwritten()) limit -= line.Bytes.size();
    thread_ = QThread::create([this, path, mark, limit] {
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
    QStringList faults;
    for (const JournalFault& f : result_.Faults) faults << f.What;
    const bool requested = requested_;
    requested_ = false;
    emit Finished(faults, result_.Read || result_.Stopped ? QString() : result_.Error, requested);
}
