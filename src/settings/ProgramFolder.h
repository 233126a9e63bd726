#pragma once
// Every data path of the program is built from one folder value: the app passes the
// executable's folder (or the per-user data folder of a system install), tests pass a
// temporary folder. Nothing else in the program builds paths by itself.

#include <QString>

class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(QString path) : path_(std::move(path)) {}

    QString Path() const { return path_; }
    QString SettingsFolder() const { return path_ + QStringLiteral("/set"); }
    QString SettingsFilePath() const { return path_ + QStringLiteral("/set/set.ini"); }
    // Orders the saves of the settings file: beside set/, so the set folder holds only what
    // a hall's own copy has there.
    QString SettingsLockPath() const { return path_ + QStringLiteral("/set.lock"); }
    // Pictures are read-only data; a system install reads them from its data folder.
    QString IdlePicture() const { return picturesPath() + QStringLiteral("/bmp/1.bmp"); }
    QString InUsePicture() const { return picturesPath() + QStringLiteral("/bmp/2.bmp"); }
    QString LogFolder() const { return path_ + QStringLiteral("/日志"); }
    // The hall's books: the journal of every event that concerns the takings.
    QString BooksFolder() const { return path_ + QStringLiteral("/账本"); }
    QString JournalPath() const { return path_ + QStringLiteral("/账本/流水.txt"); }
    // The tables in use and the records not yet in their day file.
    QString StateFilePath() const { return path_ + QStringLiteral("/球桌状态.txt"); }
    // Held by the running program, so a second copy on the same folder does not start.
    QString LockFilePath() const { return path_ + QStringLiteral("/球桌状态.lock"); }

    void SetPicturesFolder(QString path) { pictures_ = std::move(path); }

private:
    QString picturesPath() const { return pictures_.isEmpty() ? path_ : pictures_; }
    QString path_;
    QString pictures_;
};
