#pragma once
// Form1, the main window: the button row, the board frame with the ten table panels and
// the status bar. Captions, status text and the settings buttons follow the login status;
// the panels follow the board. The window owns no state of its own besides its widgets.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>

#include "ClearRow.h"
#include "LoginHandlers.h"
#include "LoginStatus.h"
#include "ResizeRule.h"
#include "Services.h"
#include "TableClick.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QGroupBox;
class CheckoutDialog;
class ClosingButtons;
class UnwrittenBanner;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, run once before the window is first shown: the settings file
    // (asking for the initial password when it is missing), the prices, the status text.
    void MainWindowLoaded();
    // Shows the window centred on the screen.
    void ShowCentred();
    // The program ends by other means than the operator's close (an end signal): the
    // tables in use stay in the state file for the next start.
    void KeepTablesOnClose() { keepTables_ = true; }
    // A second start asked for the program: its front-most window comes forward (the
    // question or message open, else the window the operator was last in: the checkout
    // being typed, a settings dialog), never the main window over it.
    void BringToFront();

    void MainWindowResized();
    // Whether a work area holds the window at its minimum size; when it does not, the
    // window opens at the work area's size and the board scrolls.
    static bool WorkAreaHoldsMinimum(const QRect& area);
    // The table a key of the board clicks (1..9, 0 for 10), 0 for any other key.
    static int TableForKey(int key);
    void AboutButtonClicked();
    void AdminSettingsButtonClicked();
    void CashierSettingsButtonClicked();
    // Command6, shown while someone is logged in: cash put in, taken out, 挂账 repaid.
    void CashButtonClicked();

    // The dialogs open at the moment, if any (each exists at most once).
    QDialog* CheckoutWindow() const;
    QDialog* AboutWindow() const { return about_; }
    QDialog* AdminSettingsWindow() const { return adminSettings_; }
    QDialog* CashierSettingsWindow() const { return cashierSettings_; }
    ClosingButtons* Closing() const { return closing_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLoginState();
    void showTable(int n);
    void showPicture(int n, bool inUse);
    void openCheckout(int n);
    BoardSizes boardSizes() const;
    void placeStatusBar();
    void recordLogin(LoginState current);
    void recordProgramEnd();
    void tellJournalProblems();
    void journalChecked(const QStringList& faults, const QStringList& known, const QString& error,
                        bool asked);
    QString journalNotWritten(const QString& error) const;
    // Records in no file: tried again (both files) after every change, and shown at the
    // top of the window until they are written somewhere.
    void retryUnwritten();
    void showUnwritten();
    QRect workArea() const;
    void enterScrolling();
    void fitWorkArea();

    Services services_;
    LoginHandlers handlers_;
    TableClick click_;
    QPushButton* command_[7] = {};  // Command1..Command6 at 1..6
    ClosingButtons* closing_ = nullptr;
    QGroupBox* board_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    class QScrollArea* scroller_ = nullptr;  // only on a work area below the minimum
    QLabel* statusPanel_ = nullptr;
    UnwrittenBanner* unwritten_ = nullptr;
    bool retryQueued_ = false;
    struct Panel {
        QLabel* Picture = nullptr;
        QLabel* Price = nullptr;
        QLabel* OpenTime = nullptr;
        QLabel* Hours = nullptr;
        QLabel* Minutes = nullptr;
        bool ShowsInUse = false;
        ClearRow PriceRow;
        ClearRow TimeRow;
    };
    std::array<Panel, 11> panels_;  // 1..10
    QPointer<QDialog> checkout_;
    QPointer<QDialog> about_;
    QPointer<QDialog> adminSettings_;
    QPointer<QDialog> cashierSettings_;
    QPointer<QDialog> cash_;
    QPointer<QWidget> lastActive_;  // the program's window the operator was last in
    bool awaitingFrame_ = false;    // shown, but not yet framed by the window manager
    bool panelsLater_ = false;      // during the start-up sequence
    bool keepTables_ = false;
    bool endRecorded_ = false;
};
