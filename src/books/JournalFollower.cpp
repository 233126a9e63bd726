#include "JournalFollower.h"

#include <optional>

#include "JournalFile.h"

bool JournalFollower::Read(const QString& path, qint64 limit, const std::function<void()>& reset,
                           const std::function<void(const JournalLine&)>& visit, QString* error) {
    bytesRead_ = 0;
    std::optional<JournalReader> reader;
    reader.emplace();
    QString why;
    // Read on from the last line read, which must still be there, as it was.
    bool same = false;
    if (readTo_ > 0 && !lastLine_.isEmpty()) {
        JournalReader::Line last;
        const qint64 at = readTo_ - lastLine_.size() - 1;
        same = reader->Open(path, at, &why, limit) && reader->Next(&last) && last.Complete &&
               last.Offset == at && last.Bytes == lastLine_;
        if (!same) bytesRead_ += reader->BytesRead();
    }
    if (!same) {
        if (readTo_ > 0) reset();
        readTo_ = 0;
        lastLine_.clear();
        reader.emplace();
        if (!reader->Open(path, 0, &why, limit)) {
            if (error) *error = why;
            return false;
        }
    }
    JournalReader::Line raw;
    while (reader->Next(&raw)) {
        if (!raw.Complete) break;  // still being written: read next time
        JournalLine line;
        if (!raw.TooLong && JournalLine::Parse(raw.Bytes, &line, nullptr, nullptr)) visit(line);
        readTo_ = raw.Offset + raw.Bytes.size() + 1;
        // A line too long to keep cannot be compared next time: the journal is read again.
        lastLine_ = raw.TooLong ? QByteArray() : raw.Bytes;
    }
    bytesRead_ += reader->BytesRead();
    if (!reader->Error().isEmpty()) {
        if (error) *error = reader->Error();
        return false;
    }
    if (error) error->clear();
    return true;
}
