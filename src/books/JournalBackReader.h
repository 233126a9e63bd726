#pragma once
// Reads a journal's lines from its end towards its start, newest first, through a buffer of
// a fixed size: what is looked up near the end costs the lines read, not the journal's
// length.

#include <QByteArray>
#include <QString>

#include "JournalFile.h"

class JournalBackReader {
public:
    JournalBackReader() = default;
    ~JournalBackReader();
    JournalBackReader(const JournalBackReader&) = delete;
    JournalBackReader& operator=(const JournalBackReader&) = delete;

    // limit >= 0: reads nothing beyond that length (a line appended meanwhile is not read
    // half). A last line without its LF is not read.
    bool Open(const QString& path, qint64 limit, QString* error);

    // The line before the last one given (the last whole line first); false at the start
    // of the file or on a read error (Error() says). The header is a line like any other.
    bool Previous(JournalReader::Line* line);
    QString Error() const { return error_; }
    qint64 BytesRead() const { return bytesRead_; }

private:
    bool fill();

    int fd_ = -1;
    qint64 start_ = 0;   // where buffer_ begins in the file
    qint64 end_ = 0;     // lines before this place are still to be given
    QByteArray buffer_;  // the file's bytes from start_ to end_
    QString error_;
    qint64 bytesRead_ = 0;
};
