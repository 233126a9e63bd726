#pragma once
// Follows the journal as it grows: each Read visits the lines appended since the one before,
// so a figure kept over the whole journal costs the new lines only. A journal that is not
// the one read before (shorter, or another line where the last one read was) is read again
// from its start, after reset.

#include <QByteArray>
#include <QString>
#include <functional>

#include "JournalLine.h"

class JournalFollower {
public:
    // limit >= 0: reads nothing beyond that length. A last line without its LF is read
    // next time. Lines that do not parse are skipped (the check names them). False with
    // *error when the journal cannot be read; what was visited stays visited.
    bool Read(const QString& path, qint64 limit, const std::function<void()>& reset,
              const std::function<void(const JournalLine&)>& visit, QString* error = nullptr);
    // Bytes of the journal read by the last Read (the tests count them).
    qint64 BytesRead() const { return bytesRead_; }

private:
    qint64 readTo_ = 0;    // the whole lines visited end here
    QByteArray lastLine_;  // the last of them, without its LF
    qint64 bytesRead_ = 0;
};
