/*
 * Finds the functions that make the slip and report windows, either registered by the program
 * itself or loaded from a shared module on first need. Get prefers the registered table, then the
 * one already loaded, and only then searches the folders through LoadFrom.
 */
#include "ClosingPaper.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const ClosingPaper::Windows* registered = nullptr;
const ClosingPaper::Windows* loaded = nullptr;

const QString kNotLoaded = QStringLiteral("打印和报表部分（%1）无法载入：%2");

}  // namespace

bool ClosingPaper::Register(const Windows* windows) {
    registered = windows;
    return true;
}

const ClosingPaper::Windows* ClosingPaper::LoadFrom(const QStringList& folders, QString* error) {
    // Holds the reason from the last file tried; a folder without the file leaves an earlier
    // reason standing.
    QString why = QStringLiteral("找不到这个文件");
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(ModuleFileName());
        if (!QFileInfo(path).isFile()) continue;
        // Kept for the rest of the run: its windows' code lives there.
        void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW resolves every symbol at once, so a missing library shows up here and not when
        // a window opens.
        if (!module) {
            why = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        using Entry = const Windows* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(module, kEntry));
        const Windows* windows = entry ? entry() : nullptr;
        if (windows && windows->NewSlipDialog && windows->NewReportWindow) return windows;
        why = QStringLiteral("%1 不是本程序的打印和报表部分").arg(QDir::toNativeSeparators(path));
        ::dlclose(module);
    }
    if (error) *error = kNotLoaded.arg(ModuleFileName(), why);
    return nullptr;
}

const ClosingPaper::Windows* ClosingPaper::Get(QString* error) {
    if (registered) return registered;
    // A failed load leaves this null, so the next call tries again.
    if (!loaded) {
        // Beside the executable (the build tree, a hall's own copy), else where the
        // package installs it.
        const QString exeDir = QCoreApplication::applicationDirPath();
        loaded =
            LoadFrom({exeDir, QDir(exeDir).filePath(QStringLiteral(QINVAR_PAPER_FROM_BIN))}, error);
    }
    return loaded;
}
