// The program: one of each service for the whole run, then the main window. Kept checkout
// records get their last chance to reach a file before the program ends.

#include <QApplication>
#include <QStandardPaths>

#include "AppIcon.h"
#include "Clock.h"
#include "DayLog.h"
#include "Fonts.h"
#include "LoginStatus.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "QtPrompter.h"
#include "Services.h"
#include "SettingsFile.h"
#include "TableBoard.h"
#include "Waker.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinvar"));
    QApplication::setApplicationVersion(QStringLiteral("5.8"));
    InstallDefaultFont();
    QApplication::setWindowIcon(AppIcon());

    const ProgramFolder folder(QCoreApplication::applicationDirPath());
    SystemClock clock;
    SettingsFile settings(folder);
    TableBoard board(clock, new BootTimeWaker);
    LoginStatus login;
    QtPrompter prompter;
    // Where checkout records go that could not be written to their day file by the end.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/未写入日志的结账记录.txt");
    DayLog log(folder, clock, fallback);

    Services services;
    services.Folder = folder;
    services.Time = &clock;
    services.Settings = &settings;
    services.Board = &board;
    services.Login = &login;
    services.Prompts = &prompter;
    services.Log = &log;

    int status = 0;
    {
        MainWindow window(services);
        window.MainWindowLoaded();
        prompter.SetParent(&window);
        window.ShowCentred();
        status = app.exec();
    }
    log.Shutdown();
    return status;
}
