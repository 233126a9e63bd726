#pragma once
// A hall folder shared by a group on purpose (group-writable, not writable by all: the
// hall set it up so that several accounts take the desk in turn). What the program makes
// there belongs to the group too, or the next member's copy could not read the state file
// or append to the day's file and the journal the previous member's copy made. Everywhere
// else what the program makes stays its owner's alone.

#include <sys/types.h>

#include <QString>

namespace SharedFolder {

// Whether folder is shared by its group on purpose.
bool Shared(const QString& folder);
// The mode of a new file in folder: 0660 in a shared folder, else 0600.
mode_t FileMode(const QString& folder);
// The mode of a new folder made in parent: 02770 in a shared folder, else 0700.
mode_t FolderMode(const QString& parent);
// A file the program has just made in folder: in a shared folder, its exact mode (the
// umask may have narrowed it) and the folder's group. Nothing elsewhere.
void ShareFile(int fd, const QString& folder);
// The same for a folder just made in parent.
void ShareFolder(const QString& path, const QString& parent);

}  // namespace SharedFolder
