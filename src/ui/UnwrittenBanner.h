#pragma once
// The strip across the top of the main window while checkout records are in no file at
// all (neither their day file nor the state file could be written): it says so, shows
// their text ready to copy by hand, and stays until they are written somewhere. A
// message box would be gone with the next click; this is not.

#include <QFrame>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

class UnwrittenBanner : public QFrame {
    Q_OBJECT
public:
    explicit UnwrittenBanner(QWidget* parent);

    // records: each under its day file's name; why: what the state file's write met.
    // Hidden when records is empty.
    void ShowRecords(const QStringList& records, const QString& why);
    // Across the parent's width, below top (pixels).
    void Place(int top);

    static QString Headline(int count, const QString& why);

private:
    QLabel* title_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};
