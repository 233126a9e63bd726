// The program: one per data folder, one of each service for the whole run, then the main
// window. The tables in use and unwritten records are in the state file throughout, so
// every end of the program, signals and a lost display included, leaves them for the
// next start; kept checkout records get one more attempt at their day file at the end.

#include <QApplication>

#include "ProcessGuards.h"
#include "Program.h"

int main(int argc, char** argv) {
    ProcessGuards::Install();
    const int endSignals = Program::BlockEndSignals();
    QApplication app(argc, argv);
    Program program(app, endSignals, Program::FolderFor(QCoreApplication::applicationDirPath()));
    if (!program.Start()) return program.Finish(0);
    return program.Finish(app.exec());
}
