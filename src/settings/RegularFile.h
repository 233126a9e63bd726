#pragma once
// The program's own files are read and written only as regular files: a named pipe, a
// device or a planted link in a file's place must neither block the program nor receive
// what it writes, and a file of absurd size must not be loaded whole. Every reader and
// writer of the program's files opens them here.

#include <sys/types.h>

#include <QByteArray>
#include <QString>

// Why a file could not be read.
struct FileReadError {
    enum class Kind { None, Missing, NotRegularFile, TooLarge, OutOfMemory, SystemError };
    Kind What = Kind::None;
    int Errno = 0;  // for SystemError
    bool Failed() const { return What != Kind::None; }
};

// The whole file into *bytes when it is a regular file of at most cap bytes. Never blocks
// (the file is opened O_NONBLOCK) and never allocates more than cap + 1 bytes whatever
// size the file claims; a file that grows past cap while it is read counts as too large.
// On failure *bytes is empty and *error says why. followLinks false: a symbolic link in
// the file's own place is no regular file either (for files only the program makes).
bool ReadRegularFile(const QString& path, qint64 cap, QByteArray* bytes, FileReadError* error,
                     bool followLinks = true);

// open(2) for writing, with O_NONBLOCK, O_NOFOLLOW and O_CLOEXEC added, that accepts only a
// regular file: anything else (a named pipe, a device, a symbolic link at the last step of
// the path) gives -1 with errno ENXIO or ELOOP, and nothing is written to it. The
// descriptor is switched back to blocking, as writes of a regular file are anyway.
int OpenRegularFileForWriting(const QByteArray& path, int flags, mode_t mode);

// The reason for a failed file operation, in Chinese, for the operator.
QString FileErrorReason(int err);
QString FileReadErrorReason(const FileReadError& error, qint64 cap);
