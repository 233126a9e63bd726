#pragma once
// Where the program keeps its files. A hall folder (the executable beside a `set` folder
// it can write: a portable install, the build tree, a copied hall folder) is used as it
// is, so a hall's existing set.ini and day logs work unchanged. A system install cannot
// write beside its executable, so each user gets a private folder with the same layout
// under the XDG data directory, and the pictures come from the installed data folder.

#include <QString>

#include "ProgramFolder.h"

class DataFolders {
public:
    // exeDir: the executable's folder. xdgDataHome: the user's data directory
    // (~/.local/share); empty or relative means there is none. installedDataDir: the
    // read-only data of a system install (/usr/share/qinvar), holding bmp/.
    // Creates the per-user folder with set and 日志 (0700) when it is the one chosen.
    static ProgramFolder Decide(const QString& exeDir, const QString& xdgDataHome,
                                const QString& installedDataDir);

    // True when dir can be written and holds a `set` folder.
    static bool IsHallFolder(const QString& dir);
    // xdgDataHome + "/qinvar".
    static QString PerUserFolder(const QString& xdgDataHome);
    // <prefix>/share/qinvar for an executable in <prefix>/bin.
    static QString InstalledDataDirFor(const QString& exeDir);
};
