#pragma once
// One of the hall's append-only files (a day file), opened for the appends the state file
// keeps: made owner-only with its folders when missing, never through a link, a pipe or a
// device, locked against every other writer while it is open, and only ever appended to
// (or cut back to where an append of ours began). Every call reads or writes only the
// bytes asked for, so the work does not grow with the file.

#include <QByteArray>
#include <QString>

class TargetFile {
public:
    // name, folderName: how the operator's messages name the file and its folder
    // ("日志文件", "日志文件夹").
    TargetFile(QString path, QString name, QString folderName);
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Makes the folders (0700) and the file (0600) when missing, opens and locks it.
    bool Open(QString* error);
    qint64 Size() const { return size_; }
    // Up to length bytes at offset (fewer at the end of the file).
    QByteArray ReadAt(qint64 offset, qint64 length) const;
    // Cuts the file back to size (the remains of an append a kill cut short).
    bool CutTo(qint64 size);
    // One write of bytes at the end, flushed with the file (and a new file's folder)
    // before it returns. On failure the file is as it was, or *leftBytes is set and the
    // message says what is left.
    bool Append(const QByteArray& bytes, QString* error, bool* leftBytes);

    // The length of the file at path now: 0 when it does not exist, -1 when that cannot
    // be told (its folder is not one, or cannot be read).
    static qint64 LengthOf(const QString& path);

private:
    bool makeFolder(const QString& folder, QString* error);
    QString describe(const QString& what, const QString& path, int err) const;

    QString path_;
    QString name_;
    QString folderName_;
    int fd_ = -1;
    qint64 size_ = 0;
    bool created_ = false;
};
