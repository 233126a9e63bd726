#pragma once
// Whole-file replacement shared by the settings file and the state file: a temporary copy
// beside the file is written, flushed to disk, renamed over it and its folder flushed, so
// a crash, a kill or a full disk leaves either the old file or the new one, never a mix.

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Replaces path with bytes. creating: the file is new (made owner-only); otherwise a
// symbolic link is written through to its target and the file keeps its permissions and,
// where allowed, its owner. False when anything failed; the old file is then untouched
// and no temporary copy of ours is left behind. *err gets the errno of the first step
// that failed; *atCopy tells whether that was the opening of the copy (whatever stands
// under the copy's name is then to blame, not the file).
bool Replace(const QString& path, const QByteArray& bytes, bool creating, int* err = nullptr,
             bool* atCopy = nullptr);

// Flushes the folder holding filePath, so a rename or a new name in it is durable.
void SyncFolderOf(const QString& filePath);

}  // namespace AtomicFile
