#pragma once
// Frame2 of Form4: the five cashier slots, name and plain password in one grid row each,
// saved all together after one question.

#include <QHash>
#include <QString>
#include <array>

class Prompter;
class QLineEdit;
class QPushButton;
class QWidget;
class SettingsFile;

class RosterEditor {
public:
    static constexpr int kSlots = 5;

    // controls: the window's widgets by objectName (Text3(1) ... Text7(2), Command3).
    RosterEditor(const QHash<QString, QWidget*>& controls, SettingsFile& settings,
                 Prompter& prompts);

    void LoadRosterEditor();
    void SaveRosterEditor();  // Command3

    // Slot 1..5 is shown by the control array Text3 ... Text7.
    static QString NameBoxName(int slot);
    static QString PasswordBoxName(int slot);

private:
    SettingsFile& settings_;
    Prompter& prompts_;
    std::array<QLineEdit*, kSlots> names_{};
    std::array<QLineEdit*, kSlots> passwords_{};
    QPushButton* save_ = nullptr;
};
