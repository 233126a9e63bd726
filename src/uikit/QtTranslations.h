#pragma once
// Qt's own texts (the context menu of an entry field, standard buttons, input dialogs) in
// Simplified Chinese whatever the system's locale: every text the operator meets is Chinese.

class QCoreApplication;

// Loads Qt's Simplified Chinese translations into app; false when they are not installed,
// in which case Qt's texts stay English and everything else works as before.
bool InstallQtTranslations(QCoreApplication& app);
