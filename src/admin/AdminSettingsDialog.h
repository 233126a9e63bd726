#pragma once
// Form4, the administrator settings: the administrator password, the five cashier
// accounts and the ten table prices, read from and saved to the settings file.

#include <QDialog>

struct Services;

class AdminSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Runs the opening sequence (roster, prices, save buttons disabled).
    explicit AdminSettingsDialog(const Services& services, QWidget* parent = nullptr);
};
