/*
 * Gives a test its own temporary folder, deleted with its contents when the object goes, and
 * passes the settings file in and out as raw bytes, so the test alone decides encoding and line
 * ends.
 */
#pragma once
// A throw-away program folder with the set and 日志 folders, for one test.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ProgramFolder.h"

class TestFolder {
public:
    explicit TestFolder(bool withSet = true, bool withLog = true) {
        if (withSet) QDir(dir_.path()).mkpath(QStringLiteral("set"));
        if (withLog) QDir(dir_.path()).mkpath(QStringLiteral("日志"));
    }
    ProgramFolder Folder() const { return ProgramFolder(dir_.path()); }
    QString Path() const { return dir_.path(); }

    void WriteSettingsBytes(const QByteArray& bytes) const {
        QFile f(Folder().SettingsFilePath());
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    // A file that can't be opened and an empty one both give an empty array.
    QByteArray SettingsBytes() const {
        QFile f(Folder().SettingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};
