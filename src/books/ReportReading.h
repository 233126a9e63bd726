#pragma once
// The figures of a range of business days read on a thread of its own, so that a year of
// journal never holds the report window: the window shows at once and fills in its figures
// when Done comes. Closing the window stops the read.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

#include "BooksTally.h"
#include "ShiftClose.h"

class QThread;

class ReportReading : public QObject {
    Q_OBJECT
public:
    explicit ReportReading(QObject* parent = nullptr);
    // Stops a read under way and waits for its thread.
    ~ReportReading() override;

    // Starts reading the business days from..to. A read under way is stopped first and
    // its figures are never delivered.
    void Start(const QString& journalPath, const QDate& from, const QDate& to, int dayStartMinutes);
    // Stops a read under way and waits for its thread; Done does not come for it.
    void Stop();
    bool Running() const { return thread_ != nullptr; }

    // The figures of the last read that was done (valid after Done).
    const BooksTally& Tally() const { return tally_; }
    const QList<ShiftTakings>& Shifts() const { return shifts_; }

signals:
    // On the thread that started the read. read false: the journal could not be read
    // (error says why).
    void Done(bool read, const QString& error);

private:
    void finished();

    QThread* thread_ = nullptr;
    std::atomic_bool stop_{false};
    quint64 generation_ = 0;  // a finish queued by a stopped read is not this read's
    bool read_ = false;
    QString error_;
    BooksTally tally_;
    QList<ShiftTakings> shifts_;
};
