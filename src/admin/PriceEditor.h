#pragma once
// Frame3 of Form4: the price per hour of each table, as typed, saved all together after
// one question. Saved prices count from the next start: the running board is not touched.

#include <QHash>
#include <QString>
#include <array>

class Prompter;
class QLineEdit;
class QPushButton;
class QWidget;
class SettingsFile;

class PriceEditor {
public:
    static constexpr int kTables = 10;

    // controls: the window's widgets by objectName (Text8(0) ... Text8(9), Command4).
    PriceEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                Prompter& prompts);

    void LoadPriceEditor();
    void SavePriceEditor();  // Command4

    // Table n (1..10) is edited in Text8(n - 1).
    static QString PriceBoxName(int table);

private:
    SettingsFile& settings_;
    Prompter& prompts_;
    std::array<QLineEdit*, kTables> boxes_{};
    QPushButton* save_ = nullptr;
};
