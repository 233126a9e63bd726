#pragma once
// Form3, the About box: the version and a note on how tables are charged. Fixed text,
// no behaviour of its own.

#include <QDialog>

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
