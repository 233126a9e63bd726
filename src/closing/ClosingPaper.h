#pragma once
// The slips on paper and the reports' charts need Qt Print Support and Qt Charts. Loading
// and relocating those libraries (and the OpenGL ones Qt Charts brings) cost every start
// about a fifteenth of its work, for windows no start shows. They live in a module of
// their own, loaded when the first slip or report opens; a program that links them in
// (the tests) registers them instead.

#include <QString>
#include <QStringList>

class Prompter;
class QDialog;
class QWidget;
struct Services;
class Slip;

class ClosingPaper {
public:
    // What the module makes: a slip on screen with its printing, and the report window.
    struct Windows {
        QDialog* (*NewSlipDialog)(const Slip& slip, const QString& title, Prompter& prompts,
                                  QWidget* parent);
        QDialog* (*NewReportWindow)(const Services& services, QWidget* parent);
    };

    // The windows linked into this program; the module is then never loaded.
    static bool Register(const Windows* windows);
    // The registered windows, else the module's, loaded from the program's own folder or
    // the installed one on the first call. Null when it cannot be loaded (*error says why,
    // in Chinese).
    static const Windows* Get(QString* error);
    // Loads the module from the first of the folders that has it (for Get, and tests).
    static const Windows* LoadFrom(const QStringList& folders, QString* error);

    // The module's file name, and the C name of its one entry point.
    static QString ModuleFileName() { return QStringLiteral("libqinvar_paper.so"); }
    static constexpr const char* kEntry = "QinvarClosingPaperWindows";
};
