#pragma once
// The journal file on disk: made owner-only with its header, appended one whole batch of
// lines per write under a lock, flushed before the call returns, and read back as a stream
// of lines, never whole. Opened without following a link and without blocking: a pipe, a
// device or a link in its place is refused with a message, and nothing is written to it.

#include <QByteArray>
#include <QString>

class JournalFile {
public:
    explicit JournalFile(QString path);
    QString Path() const { return path_; }

    // The folder (0700) and the file (0600) with its header line, when the file is absent
    // or empty. *startChain gets the header's start value (of the file as it is, when
    // there was one). False with *error when the file cannot be made or read.
    // presetStart: the start value a new file gets (lines were chained from it before the
    // file could be made); empty: a new random one.
    bool Ensure(QByteArray* startChain, qint64* size, QString* error,
                const QByteArray& presetStart = QByteArray());

    enum class Outcome { Written, AlreadyThere, Failed };
    // Appends bytes (whole lines) in one write. at: the file's length when the lines were
    // made (-1: unknown). When the file is longer and holds exactly these bytes at `at`, an
    // earlier run wrote them: nothing is written again. When it ends with the first part of
    // them at `at` (a write cut short), that part is replaced. *start gets where the bytes
    // begin in the file. A failed write cuts its own bytes back.
    // flush false: written, but not waited for on the disk (Sync does that later).
    Outcome Append(const QByteArray& bytes, qint64 at, qint64* start, QString* error,
                   bool flush = true);
    // Waits until what was written is on the disk. False when the file cannot be opened or
    // the disk reports an error.
    bool Sync() const;

    // The current size, or -1 when the file cannot be opened as a regular file.
    qint64 Size(QString* error = nullptr) const;

    // The file opened to be read (a regular file, no link followed, never blocking), with
    // its size; -1 with *error when it cannot be.
    static int OpenToRead(const QString& path, qint64* size, QString* error);

private:
    QString path_;
};

// Reads a journal line by line from an offset in a fixed buffer: a file of any size costs
// the same memory.
class JournalReader {
public:
    JournalReader() = default;
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // limit >= 0: reads no further than that length (what a concurrent append adds is not
    // read half).
    bool Open(const QString& path, qint64 from, QString* error, qint64 limit = -1);
    qint64 FileSize() const { return size_; }

    struct Line {
        QByteArray Bytes;      // without its LF
        qint64 Offset = 0;     // where it starts
        bool Complete = true;  // ended with LF (false: the file ends inside it)
        bool TooLong = false;  // longer than JournalLine::kMaxBytes; Bytes holds its start
    };
    // The next line; false at the end of the file or on a read error (Error() says).
    bool Next(Line* line);
    // The next line without consuming it.
    bool Peek(Line* line);
    QString Error() const { return error_; }
    // Bytes read so far (the tests count them).
    qint64 BytesRead() const { return bytesRead_; }

private:
    bool fill();
    bool readLine(Line* line);

    int fd_ = -1;
    qint64 size_ = 0;
    qint64 fileOffset_ = 0;  // of buffer_[0]
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool eof_ = false;
    bool peeked_ = false;
    Line peek_;
    QString error_;
    qint64 bytesRead_ = 0;
};
