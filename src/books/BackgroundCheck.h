#pragma once
// The whole journal checked on a thread of its own, so a journal of years never holds the
// board: the check reads a snapshot (the length and the mark at its start; lines appended
// meanwhile are left to the next check), and what it found is recorded on the program's
// thread when it is done.

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>

#include "JournalCheck.h"

class Books;
class QThread;

class BackgroundCheck : public QObject {
    Q_OBJECT
public:
    // now: the clock the lines it records are dated by.
    BackgroundCheck(Books& books, std::function<QDateTime()> now, QObject* parent = nullptr);
    // Stops a check under way and waits for its thread.
    ~BackgroundCheck() override;

    // requested: the administrator asked (Finished says so; a check under way is then
    // marked as asked for). False when a check was under way already.
    bool Start(bool requested = false);
    bool Running() const { return thread_ != nullptr; }

signals:
    // The check is done and its faults are recorded: the faults found (empty: whole), or
    // why the journal could not be read.
    void Finished(const QStringList& faults, const QString& error, bool requested);

private:
    void done();

    Books& books_;
    std::function<QDateTime()> now_;
    QThread* thread_ = nullptr;
    std::atomic_bool stop_{false};
    bool requested_ = false;
    JournalCheckResult result_;
    QList<QPair<qint64, QString>> untold_;
};
