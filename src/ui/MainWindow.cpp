// The main window only shows what the board and the login status hold and passes clicks
// on: the logic lives in TableBoard, TableClick, LoginHandlers and ResizeRule. A picture
// file that cannot be read is replaced by the built-in drawing of the same state, so an
// open table always looks open and never stops.

#include "MainWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "AboutBox.h"
#include "AdminSettingsDialog.h"
#include "AmountSoFar.h"
#include "AppIcon.h"
#include "BackgroundCheck.h"
#include "Books.h"
#include "CashDialog.h"
#include "Goods.h"
#include "CashierPasswordDialog.h"
#include "Centring.h"
#include "CheckoutDialog.h"
#include "Clock.h"
#include "ClosingButtons.h"
#include "CounterSaleDialog.h"
#include "DayLog.h"
#include "FirstStart.h"
#include "GoodsPicker.h"
#include "JournalEvents.h"
#include "LoginStatus.h"
#include "Prompter.h"
#include "RegularFile.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "TextLabel.h"
#include "UnwrittenBanner.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("Qinvar台球计费系统");
const QString kCashierLogin = QStringLiteral("收银员登录");
const QString kAdministratorLogin = QStringLiteral("管理员登录");
const QString kLogOut = QStringLiteral("注    销");
const QString kSettings = QStringLiteral("设    置");

constexpr double kClientWidth = 15975;
constexpr double kClientHeight = 9225;
constexpr double kStatusBarHeight = 375;
constexpr double kStatusPanelWidth = 3000;
const char* const kTableProperty = "qinvarTable";
const QString kJournalTitle = QStringLiteral("账本");

// The window's own controls, in focus order.
const ControlSpec kForm1[] = {
    {"Command1", ControlKind::Button, kCashierLogin, 0, 0, 1335, 615, nullptr},
    {"Command2", ControlKind::Button, kAdministratorLogin, 1320, 0, 1335, 615, nullptr},
    {"Command3", ControlKind::Button, QStringLiteral("关于软件"), 2640, 0, 1335, 615, nullptr},
    {"Command4", ControlKind::Button, kSettings, 3960, 0, 1335, 615, nullptr},
    {"Command5", ControlKind::Button, kSettings, 3960, 0, 1335, 615, nullptr},
    // Right of the documented row, same size and overlap: money in and out of the drawer.
    {"Command6", ControlKind::Button, QStringLiteral("收支登记"), 5280, 0, 1335, 615, nullptr},
    {"Frame100", ControlKind::Frame, QStringLiteral("球桌"), 120, 720, 15735, 8055, nullptr},
};

// Right of the closing buttons, same size and overlap: a sale at the counter, no table.
const ControlSpec kCounterSaleButton[] = {
    {"Command11", ControlKind::Button, QStringLiteral("零售(&S)"), 11880, 0, 1335, 615, nullptr},
};
const QString kGoodsTitle = QStringLiteral("加商品");
const QString kGoodsEntry = QStringLiteral("加商品(&G)…");
const QString kOpenEntry = QStringLiteral("开桌(&O)…");
const QString kCheckoutEntry = QStringLiteral("结账(&C)…");
const QString kLogInFirst = QStringLiteral("请先登录。");
const QString kTableIdle = QStringLiteral("%1号桌没有在使用：请先开桌，再加商品。");
const QString kNoGoods = QStringLiteral("商品功能不可用：账本没有打开。");

// Where panel n stands inside Frame100.
const double kPanelAt[TableBoard::kTables][2] = {
    {240, 240},   {3360, 240},   {6480, 240},   {9600, 240},   {12720, 240},
    {240, 4080},  {3360, 4080},  {6480, 4080},  {9600, 4080},  {12720, 4080},
};
constexpr double kPanelWidth = 2775;
constexpr double kPanelHeight = 3735;

// The controls of one panel, inside it; the base names take the table number as index.
const ControlSpec kPanel[] = {
    {"Picture1", ControlKind::Picture, QString(), 240, 240, 2280, 2280, nullptr},
    {"Label8", ControlKind::AutoLabel, QStringLiteral("单    价："), 240, 2640, 900, 180, nullptr},
    {"Label9", ControlKind::AutoLabel, QString(), 1200, 2640, 90, 180, nullptr},
    {"Label10", ControlKind::AutoLabel, QStringLiteral("元/小时"), 1560, 2640, 630, 180, nullptr},
    {"Label1", ControlKind::AutoLabel, QStringLiteral("开桌时间："), 240, 3000, 900, 180, nullptr},
    {"Label2", ControlKind::AutoLabel, QStringLiteral("00:00:00"), 1200, 3000, 720, 180, nullptr},
    {"Label3", ControlKind::AutoLabel, QStringLiteral("已经运行："), 240, 3360, 900, 180, nullptr},
    {"Label4", ControlKind::AutoLabel, QStringLiteral("0"), 1200, 3360, 90, 180, nullptr},
    {"Label5", ControlKind::AutoLabel, QStringLiteral("时"), 1440, 3360, 180, 180, nullptr},
    {"Label6", ControlKind::AutoLabel, QStringLiteral("0"), 1680, 3360, 90, 180, nullptr},
    {"Label7", ControlKind::AutoLabel, QStringLiteral("分"), 1920, 3360, 180, 180, nullptr},
};

QByteArray Indexed(const char* base, int n) {
    return QByteArray(base) + '(' + QByteArray::number(n) + ')';
}

// The whole window as one table: the row and the frame, then each panel and its controls.
QHash<QString, QWidget*> BuildForm1(QWidget* root) {
    std::vector<QByteArray> names;  // keeps the generated names alive while building
    names.reserve(TableBoard::kTables * (1 + std::size(kPanel)) * 2);
    std::vector<ControlSpec> rows(std::begin(kForm1), std::end(kForm1));
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        names.push_back(Indexed("Frame1", n));
        const char* frameName = names.back().constData();
        rows.push_back({frameName, ControlKind::Frame, QString::number(n) + QStringLiteral("号桌"),
                         kPanelAt[n - 1][0], kPanelAt[n - 1][1], kPanelWidth, kPanelHeight,
                         "Frame100"});
        for (const ControlSpec& control : kPanel) {
            names.push_back(Indexed(control.Name, n));
            ControlSpec row = control;
            row.Name = names.back().constData();
            row.Parent = frameName;
            rows.push_back(row);
        }
    }
    return BuildControls(root, rows);
}

QPixmap ReadPicture(const QString& path, bool inUse) {
    // Read afresh each time, bypassing the pixmap cache: the file is data beside the program.
    // Only a regular file of a picture's size is read: a named pipe or a device in its
    // place would hold the board, and the table must open at once whatever stands there.
    constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
    QByteArray bytes;
    FileReadError error;
    QImage image;
    if (ReadRegularFile(path, kMaxPictureBytes, &bytes, &error)) image = QImage::fromData(bytes);
    if (!image.isNull()) return QPixmap::fromImage(image);
    return inUse ? BuiltInInUsePicture() : BuiltInIdlePicture();
}


// What assistive technology says for a table's picture.
QString PictureName(int n, bool inUse) {
    return QStringLiteral("%1号桌，%2").arg(n).arg(inUse ? QStringLiteral("使用中") : QStringLiteral("空闲"));
}

// Told to assistive technology as a window (a frame), not as a plain client area.
QAccessibleInterface* AccessibleMainWindow(const QString& className, QObject* object) {
    if (className != QLatin1String("MainWindow") || !object || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

MainWindow::MainWindow(const Services& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      handlers_(*services.Login, *services.Settings, *services.Prompts),
      click_(*services.Board, *services.Prompts,
             [login = services.Login] { return login->State() != LoginState::NotLoggedIn; },
             [this](int n) { openCheckout(n); }) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(AccessibleMainWindow);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));

    const auto controls = BuildForm1(this);
    for (int i = 1; i <= 6; ++i)
        command_[i] = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command%1").arg(i)));
    board_ = qobject_cast<QGroupBox*>(controls.value(QStringLiteral("Frame100")));
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        auto label = [&](const char* base) {
            return qobject_cast<QLabel*>(controls.value(QString::fromLatin1(Indexed(base, n))));
        };
        Panel& panel = panels_[n];
        panel.Picture = label("Picture1");
        panel.Price = label("Label9");
        panel.OpenTime = label("Label2");
        panel.Hours = label("Label4");
        panel.Minutes = label("Label6");
        // A figure that grows pushes the unit after it (and what follows) to the right.
        panel.PriceRow = {panel.Price, label("Label10")};
        panel.TimeRow = {panel.Hours, label("Label5"), panel.Minutes, label("Label7")};
        panel.Picture->setProperty(kTableProperty, n);
        if (auto* picture = qobject_cast<TextLabel*>(panel.Picture)) {
            picture->SetClickable(true);
            connect(picture, &TextLabel::Clicked, this, [this, n] { click_.ClickTable(n); });
        }
        SetPicture(panel.Picture, BuiltInIdlePicture());
        panel.Picture->setAccessibleName(PictureName(n, false));
    }
    command_[4]->hide();
    command_[5]->hide();
    command_[6]->hide();
    // The pictures follow the button row in Tab order, table 1 to 10.
    QWidget* previous = command_[6];
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        QWidget::setTabOrder(previous, panels_[n].Picture);
        previous = panels_[n].Picture;
    }
    // The shift and day close and the reports, right of the documented row.
    closing_ = new ClosingButtons(services_, this);
    counterSale_ = qobject_cast<QPushButton*>(
        BuildControls(this, kCounterSaleButton).value(QStringLiteral("Command11")));
    counterSale_->hide();
    connect(counterSale_, &QPushButton::clicked, this, &MainWindow::CounterSaleClicked);
    // Each panel's menu: what a click does, and the table's goods.
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        for (QWidget* target :
             {static_cast<QWidget*>(panels_[n].Picture), panels_[n].Picture->parentWidget()}) {
            target->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(
                target, &QWidget::customContextMenuRequested, this,
                [this, n, target](const QPoint& at) { showTableMenu(n, target->mapToGlobal(at)); });
        }
    }

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(statusBar_);
    statusPanel_->setObjectName(QStringLiteral("StatusBar1Panel1"));
    statusBar_->addWidget(statusPanel_);
    placeStatusBar();

    // A cancelled first start is offered again at a login; the prices then come from the
    // new file at once, since there was none to start with.
    handlers_.SetFirstStart([this] {
        if (!FirstStart(*services_.Settings, *services_.Prompts).Run()) return;
        services_.Board->LoadPrices(*services_.Settings);
        for (int n = 1; n <= TableBoard::kTables; ++n) showTable(n);
    });
    connect(command_[1], &QPushButton::clicked, this, [this] { handlers_.CashierButtonClicked(); });
    connect(command_[2], &QPushButton::clicked, this, [this] { handlers_.AdministratorButtonClicked(); });
    connect(command_[3], &QPushButton::clicked, this, &MainWindow::AboutButtonClicked);
    connect(command_[4], &QPushButton::clicked, this, &MainWindow::AdminSettingsButtonClicked);
    connect(command_[5], &QPushButton::clicked, this, &MainWindow::CashierSettingsButtonClicked);
    connect(command_[6], &QPushButton::clicked, this, &MainWindow::CashButtonClicked);
    connect(services_.Login, &LoginStatus::Changed, this, [this](LoginState, LoginState current) {
        recordLogin(current);
        showLoginState();
        if (current == LoginState::Administrator) tellJournalProblems();
    });
    if (services_.JournalCheck) {
        connect(services_.JournalCheck, &BackgroundCheck::Finished, this,
                [this](const QStringList& faults, const QStringList& known, const QString& error,
                       bool requested) { journalChecked(faults, known, error, requested); });
    }
    connect(services_.Board, &TableBoard::JournalNotWritten, this, [this](const QString& error) {
        services_.Prompts->ShowMessage(journalNotWritten(error), kJournalTitle);
    });
    connect(services_.Board, &TableBoard::TableChanged, this, &MainWindow::showTable);
    // Queued: a change may come in the middle of a checkout's own write.
    connect(services_.Board, &TableBoard::TableChanged, this, [this] {
        if (retryQueued_ || !services_.Log->AnyPending()) return;
        retryQueued_ = true;
        QMetaObject::invokeMethod(this, &MainWindow::retryUnwritten, Qt::QueuedConnection);
    });
    // Which window was in front when the program last had the operator, for a second start.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window()->isVisible()) lastActive_ = now->window();
    });
    connect(services_.Board, &TableBoard::StateNotSaved, this, [this](const QString& error) {
        services_.Prompts->ShowMessage(
            error + QStringLiteral("\n\n球桌照常计时，但这一变化没有保存到磁盘：程序若意外结束，"
                                   "下次启动时将无法恢复它。请尽快按上面所说的原因处理。"),
            QStringLiteral("球桌状态"));
    });
}

MainWindow::~MainWindow() {
    // The dialogs are children of the window; they go with it, before the services.
    for (QDialog* dialog :
         {checkout_.data(), about_.data(), adminSettings_.data(), cashierSettings_.data(),
          cash_.data(), counterSaleWindow_.data(), static_cast<QDialog*>(GoodsPicker::Open())})
        delete dialog;
}

void MainWindow::MainWindowLoaded() {
    // The prices and the tables resumed change every panel; each is shown once, after.
    panelsLater_ = true;
    FirstStart(*services_.Settings, *services_.Prompts).Run();
    services_.Board->LoadPrices(*services_.Settings);
    if (services_.State) {
        StartRecovery recovery(*services_.State, *services_.Board, *services_.Log, *services_.Prompts,
                               *services_.Time, [this] { return keepTables_; });
        recovery.SetBooks(services_.Journal);
        recovery.SetGoods(services_.Goods);
        recovery.Run();
    }
    panelsLater_ = false;
    for (int n = 1; n <= TableBoard::kTables; ++n) showTable(n);
    showUnwritten();
    // The panel starts 3000 twips wide and grows with its text, which is never cut.
    statusPanel_->setMinimumWidth(TwipsToPixels(kStatusPanelWidth));
    showLoginState();
}

void MainWindow::ShowCentred() {
    // Until the window manager has framed the window its outer size is not known, and the
    // rule would hold the client area, not the window, at the minimum.
    awaitingFrame_ = true;
    if (!WorkAreaHoldsMinimum(workArea())) enterScrolling();
    CentreWithFrame(this);
    CentreAgainWhenFramed(this, [](QWidget* window) {
        auto* self = static_cast<MainWindow*>(window);
        self->awaitingFrame_ = false;
        if (self->scroller_) self->fitWorkArea();
        self->MainWindowResized();
    });
    show();
    // The whole journal is checked once the board is up, on a thread of its own.
    if (services_.JournalCheck)
        QTimer::singleShot(0, services_.JournalCheck, [check = services_.JournalCheck] { check->Start(); });
}

bool MainWindow::WorkAreaHoldsMinimum(const QRect& area) {
    return area.width() >= TwipsToPixels(ResizeRule::kMinOuterWidth) &&
           area.height() >= TwipsToPixels(ResizeRule::kMinOuterHeight);
}

QRect MainWindow::workArea() const {
    QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    return shownOn ? shownOn->availableGeometry() : QRect();
}

// A work area smaller than the window's minimum (a small screen at a large scale): the
// button row and the board go into a scrolling area, and the window takes the work area's
// size, inside it, instead of hanging off the screen with its title bar out of reach.
void MainWindow::enterScrolling() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Form1Content"));
    const int margin = TwipsToPixels(120);
    content->setFixedSize(board_->x() + board_->width() + margin,
                          board_->y() + board_->height() + margin);
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child == statusBar_) continue;
        const QRect place = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(content);
        child->setGeometry(place);
        child->setVisible(!hidden);
    }
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("Form1Scroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(content);
    statusBar_->raise();
    fitWorkArea();
}

void MainWindow::fitWorkArea() {
    const QRect area = workArea();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(area.size().shrunkBy(frame));
    move(area.topLeft());
}


void MainWindow::recordLogin(LoginState current) {
    Books* books = services_.Journal;
    if (!books) return;
    const QDateTime now = services_.Time->Now();
    QString error;
    bool written = true;
    if (books->Operator() != JournalKinds::kNobody) {
        written = books->Record(JournalEvents::Logout(books->Operator()), now, &error) && written;
        books->SetOperator(QString());
    }
    if (current != LoginState::NotLoggedIn) {
        books->SetOperator(services_.Login->OperatorName());
        written = books->Record(JournalEvents::Login(current == LoginState::Administrator,
                                                     services_.Login->OperatorName()),
                                now, &error) &&
                  written;
    }
    if (!books->LastInJournal() && !error.isEmpty())
        services_.Prompts->ShowMessage(journalNotWritten(error), kJournalTitle);
}

QString MainWindow::journalNotWritten(const QString& error) const {
    const bool kept = services_.State && services_.State->Current();
    return QStringLiteral("账本无法写入：%1\n\n%2")
        .arg(error, kept ? QStringLiteral("这一行账本已保存在球桌状态文件中，将在下一次记账之前和下次启动时再次写入。")
                         : QStringLiteral("球桌状态文件也无法写入：程序仍保留这一行，将在下一次记账之前再次写入；"
                                          "程序若在此之前结束，它将丢失。请尽快检查磁盘。"));
}

void MainWindow::tellJournalProblems() {
    Books* books = services_.Journal;
    if (!books || !books->HasUntold()) return;
    const QStringList problems = books->TakeUntold(services_.Login->OperatorName(), services_.Time->Now());
    services_.Prompts->ShowMessage(
        QStringLiteral("检查账本时发现以下问题（已记入账本，账本本身没有被修改）：\n\n%1\n\n"
                       "账本记录的是程序写入的每一笔，被改动、删除、插入、调换顺序或截短的地方都会被发现。"
                       "请与保存的交班单、日结单或其他记录核对。")
            .arg(problems.join(QStringLiteral("\n"))),
        kJournalTitle);
}

void MainWindow::journalChecked(const QStringList& faults, const QStringList& known, const QString& error,
                                bool asked) {
    const bool administrator = services_.Login->State() == LoginState::Administrator;
    if (!asked) {
        if (!faults.isEmpty() && administrator) tellJournalProblems();
        return;
    }
    // The answer below names them: told.
    if (services_.Journal && administrator)
        services_.Journal->TakeUntold(services_.Login->OperatorName(), services_.Time->Now());
    const qint64 lines = services_.Journal ? services_.Journal->LastSeq() : 0;
    QString text;
    if (!error.isEmpty()) {
        text = QStringLiteral("账本无法检查：%1").arg(error);
    } else if (faults.isEmpty() && known.isEmpty()) {
        text = QStringLiteral("账本检查完毕：共%1条记录，编号连续，校验值全部相符。").arg(lines);
    } else {
        // Faults recorded before are faults still: the journal is not whole.
        text = QStringLiteral("账本检查完毕：共%1条记录，账本不完整。").arg(lines);
        if (!faults.isEmpty())
            text += QStringLiteral("\n\n这次发现的问题：\n%1").arg(faults.join(QStringLiteral("\n")));
        if (!known.isEmpty())
            text += QStringLiteral("\n\n以前已发现并记入账本的问题：\n%1").arg(known.join(QStringLiteral("\n")));
    }
    services_.Prompts->ShowMessage(text, kJournalTitle);
}


void MainWindow::BringToFront() {
    // A minimised board comes back first, under whatever is in front of it. Before the
    // window is shown (a start-up question is open) only the question comes forward; the
    // window shows when the start-up is done.
    if (isVisible() && (windowState() & Qt::WindowMinimized)) setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget* front = QApplication::activeModalWidget();
    if (!front && lastActive_ && lastActive_->isVisible()) front = lastActive_;
    if (!front) front = isVisible() ? this : nullptr;
    if (!front) return;
    if (front->windowState() & Qt::WindowMinimized)
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}

void MainWindow::showLoginState() {
    const LoginState state = services_.Login->State();
    command_[1]->setText(state == LoginState::Cashier ? kLogOut : kCashierLogin);
    command_[2]->setText(state == LoginState::Administrator ? kLogOut : kAdministratorLogin);
    statusPanel_->setText(services_.Login->StatusText());
    command_[4]->setVisible(state == LoginState::Administrator);
    command_[5]->setVisible(state == LoginState::Cashier);
    command_[6]->setVisible(state != LoginState::NotLoggedIn);
    counterSale_->setVisible(state != LoginState::NotLoggedIn && services_.Goods);
}

void MainWindow::showTable(int n) {
    if (panelsLater_ || n < 1 || n > TableBoard::kTables) return;
    const TableState& table = services_.Board->Table(n);
    Panel& panel = panels_[n];
    if (table.IsInUse() != panel.ShowsInUse) showPicture(n, table.IsInUse());
    SetLabelText(panel.Price, table.UnitPrice);
    SetLabelText(panel.OpenTime, table.OpenTime);
    SetLabelText(panel.Hours, table.Hours);
    SetLabelText(panel.Minutes, table.Minutes);
    panel.PriceRow.Keep();
    panel.TimeRow.Keep();
    panel.Picture->setToolTip(AmountSoFarText(table));
}

void MainWindow::showPicture(int n, bool inUse) {
    Panel& panel = panels_[n];
    const ProgramFolder& folder = services_.Folder;
    SetPicture(panel.Picture, ReadPicture(inUse ? folder.InUsePicture() : folder.IdlePicture(), inUse));
    panel.ShowsInUse = inUse;
    panel.Picture->setAccessibleName(PictureName(n, inUse));
}

int MainWindow::TableForKey(int key) {
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_0;
    if (key == Qt::Key_0) return 10;
    return 0;
}

int MainWindow::GoodsTableForKey(int key, Qt::KeyboardModifiers modifiers, int focusedTable) {
    const Qt::KeyboardModifiers pressed = modifiers & ~Qt::KeypadModifier;
    if (pressed == Qt::ControlModifier) return TableForKey(key);
    if (key == Qt::Key_Plus && (pressed & ~Qt::ShiftModifier) == Qt::NoModifier)
        return focusedTable;
    return 0;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Keys 1 to 9 and 0 click tables 1 to 10, here only and never while an entry field
    // would take the digit.
    const bool typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const int n = TableForKey(event->key());
    if (n > 0 && !(event->modifiers() & ~Qt::KeypadModifier) && !typing) {
        event->accept();
        click_.ClickTable(n);
        return;
    }
    // Ctrl with the table's key, or + on the table chosen, opens its goods.
    const QWidget* focus = QApplication::focusWidget();
    const int focused = focus ? focus->property(kTableProperty).toInt() : 0;
    if (const int goods = GoodsTableForKey(event->key(), event->modifiers(), focused);
        goods > 0 && !typing) {
        event->accept();
        OpenGoods(goods);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::showTableMenu(int n, const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TableMenu"));
    const bool inUse = services_.Board->Table(n).IsInUse();
    QAction* click = menu.addAction(inUse ? kCheckoutEntry : kOpenEntry);
    QAction* goods = menu.addAction(kGoodsEntry + QStringLiteral("\tCtrl+%1").arg(n % 10));
    goods->setEnabled(inUse && services_.Goods);
    QAction* chosen = menu.exec(at);
    if (chosen == click) click_.ClickTable(n);
    if (chosen == goods) OpenGoods(n);
}

void MainWindow::OpenGoods(int n) {
    if (n < 1 || n > TableBoard::kTables) return;
    if (services_.Login->State() == LoginState::NotLoggedIn) {
        services_.Prompts->ShowMessage(kLogInFirst, kGoodsTitle);
        return;
    }
    if (!services_.Goods) {
        services_.Prompts->ShowMessage(kNoGoods, kGoodsTitle);
        return;
    }
    if (!services_.Board->Table(n).IsInUse()) {
        services_.Prompts->ShowMessage(kTableIdle.arg(n), kGoodsTitle);
        return;
    }
    GoodsPicker::ShowFor(services_, n, this);
}

void MainWindow::CounterSaleClicked() {
    if (services_.Login->State() == LoginState::NotLoggedIn || !services_.Goods) return;
    ShowSingle(counterSaleWindow_, [this] { return new CounterSaleDialog(services_, this); });
}

void MainWindow::openCheckout(int n) {
    QPointer<CheckoutDialog> dialog = qobject_cast<CheckoutDialog*>(checkout_.data());
    ShowSingle(dialog, [this] { return new CheckoutDialog(services_, this); });
    checkout_ = dialog.data();
    dialog->OpenCheckout(n);
}

QDialog* MainWindow::CheckoutWindow() const { return checkout_; }

void MainWindow::AboutButtonClicked() {
    ShowSingle(about_, [this] { return new AboutBox(this); });
}

void MainWindow::CashButtonClicked() {
    if (services_.Login->State() == LoginState::NotLoggedIn) return;
    ShowSingle(cash_, [this] { return new CashDialog(services_, this); });
}

void MainWindow::AdminSettingsButtonClicked() {
    ShowSingle(adminSettings_, [this] { return new AdminSettingsDialog(services_, this); });
}

void MainWindow::CashierSettingsButtonClicked() {
    ShowSingle(cashierSettings_, [this] { return new CashierPasswordDialog(services_, this); });
}

BoardSizes MainWindow::boardSizes() const {
    BoardSizes sizes;
    sizes.FrameWidth = float(board_->width() * 15);
    sizes.FrameHeight = float(board_->height() * 15);
    sizes.ButtonHeight = float(command_[1]->height() * 15);
    sizes.StatusHeight = float(statusBar_->height() * 15);
    return sizes;
}

void MainWindow::MainWindowResized() {
    placeStatusBar();
    if (scroller_) {
        // The board scrolls inside whatever size the window has; no minimum to hold.
        scroller_->setGeometry(0, 0, width(), height() - statusBar_->height());
        return;
    }
    if (awaitingFrame_ || (windowState() & Qt::WindowMinimized)) return;
    const QRect outer = frameGeometry();
    const int extraWidth = outer.width() - width();
    const int extraHeight = outer.height() - height();
    // A maximized or full-screen window keeps the size the window manager gave it.
    const bool fixed = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const ResizeRule::Achievable achievable = [fixed](float wanted, float current) {
        return fixed ? current : ResizeRule::WholePixels(wanted, current);
    };
    const ResizeOutcome outcome = ResizeRule::Apply(float(outer.width() * 15), float(outer.height() * 15),
                                                    boardSizes(), achievable);
    const QSize wanted(TwipsToPixels(outcome.OuterWidth) - extraWidth,
                       TwipsToPixels(outcome.OuterHeight) - extraHeight);
    if (wanted != size()) {
        resize(wanted);
        // While the window is being shown the new size raises no event of its own.
        placeStatusBar();
    }
    board_->move(TwipsToPixels(outcome.FrameLeft), TwipsToPixels(outcome.FrameTop));
    if (unwritten_) unwritten_->Place(command_[1]->geometry().bottom() + 1);
}

void MainWindow::retryUnwritten() {
    retryQueued_ = false;
    if (services_.Log->AnyPending()) services_.Log->RetryPending();
    showUnwritten();
}

void MainWindow::showUnwritten() {
    const QStringList nowhere = services_.Log->RecordsInNoFile();
    // Made at the first record in no file, which most halls never see.
    if (!unwritten_) {
        if (nowhere.isEmpty()) return;
        unwritten_ = new UnwrittenBanner(this);
    }
    unwritten_->ShowRecords(nowhere, services_.State ? services_.State->LastError() : QString());
    unwritten_->Place(command_[1]->geometry().bottom() + 1);
}

void MainWindow::placeStatusBar() {
    const int height = TwipsToPixels(kStatusBarHeight);
    statusBar_->setGeometry(0, this->height() - height, width(), height);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    MainWindowResized();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) MainWindowResized();
}

void MainWindow::recordProgramEnd() {
    Books* books = services_.Journal;
    if (!books || endRecorded_) return;
    endRecorded_ = true;
    const QDateTime now = services_.Time->Now();
    TableBoard& board = *services_.Board;
    board.CatchUp();
    int inUse = 0;
    for (int n = 1; n <= TableBoard::kTables; ++n) {
        const TableState& t = board.Table(n);
        if (!t.IsInUse()) continue;
        ++inUse;
        const qint64 minutes = qint64(t.Hours.toUInt()) * 60 + t.Minutes.toUInt();
        const QList<GoodsLine> goods = services_.Goods ? services_.Goods->OnTable(n) : QList<GoodsLine>();
        books->Record(JournalEvents::EndedInUse(n, QDateTime::fromMSecsSinceEpoch(board.Entry(n).WallMs), minutes,
                                                t.UnitPrice, keepTables_, goods),
                      now);
    }
    books->Record(JournalEvents::ProgramEnd(inUse, keepTables_ ? JournalEvents::kEndedBySignal
                                                               : JournalEvents::kClosedByOperator),
                  now);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program: every other window goes with it, and the
    // operator's close ends every table, as it always has. Records not yet in their day
    // file stay kept. A counter sale not paid sells nothing, unasked: nothing may hold the
    // program open without its board.
    if (auto* sale = qobject_cast<CounterSaleDialog*>(counterSaleWindow_.data())) sale->Discard();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible()) window->close();
    recordProgramEnd();
    if (!keepTables_) services_.Board->EndAllTables();
    event->accept();
}
