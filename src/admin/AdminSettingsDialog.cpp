/*
 * Builds the administrator's window from one control table and divides the work behind it:
 * PasswordFrame runs the password boxes, a RosterEditor and a PriceEditor work on the two grids,
 * and the bottom row of buttons opens further dialogs or starts the journal check. The
 * name-to-widget map made from the table links these parts, so control names must stay in step
 * with the code that looks them up. Both editors load before their save buttons are disabled.
 * Settings and Prompts are dereferenced without a test and must therefore be present, while
 * JournalCheck may be null.
 */
#include "AdminSettingsDialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include "DialogKeys.h"
#include "AccountsDialog.h"
#include "BackgroundCheck.h"
#include "Fonts.h"
#include "GoodsCatalogueDialog.h"
#include "LoginStatus.h"
#include "BooksSettingsDialog.h"
#include "PasswordFrame.h"
#include "PriceEditor.h"
#include "RosterEditor.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "VoidDialog.h"
#include "WindowTable.h"

namespace {

const QString kCaption = QStringLiteral("管理员设置");
// The documented frames end at 5055; the books' row of buttons goes below them.
constexpr double kClientW = 6480, kClientH = 6375;
// Applies to the cells of the two grids only, not to the whole window.
constexpr double kGridFontPoints = 10.5;

using K = ControlKind;

// Table order is the focus order: Text1, Command1, Text2, Command2, Command3, the roster
// row by row (name before password), the prices, Command4. The grids' rows are 360 apart
// and their cells 375 high so that neighbouring cells share one border line.
const ControlSpec kForm4[] = {
    {"Frame1", K::Frame, QStringLiteral("修改登录密码"), 120, 120, 3735, 1455, nullptr},
    {"Label1", K::AutoLabel, QStringLiteral("目前的密码："), 120, 360, 1080, 180, "Frame1"},
    {"Label2", K::AutoLabel, QStringLiteral("新密码："), 120, 960, 720, 180, "Frame1"},
    {"Text1", K::PasswordEdit, QString(), 1200, 240, 1335, 375, "Frame1"},
    {"Command1", K::Button, QStringLiteral("验证"), 2640, 240, 975, 375, "Frame1"},
    {"Text2", K::PasswordEdit, QString(), 1200, 840, 1335, 375, "Frame1"},
    {"Command2", K::Button, QStringLiteral("修改"), 2640, 840, 975, 375, "Frame1"},

    {"Frame2", K::Frame, QStringLiteral("收银员管理"), 120, 1680, 3735, 3375, nullptr},
    {"Label3(1)", K::GridLabel, QStringLiteral("名字"), 240, 360, 1575, 375, "Frame2"},
    {"Label3(2)", K::GridLabel, QStringLiteral("密码"), 1800, 360, 1575, 375, "Frame2"},
    {"Command3", K::Button, QStringLiteral("保 存"), 240, 2760, 3135, 495, "Frame2"},
    {"Text3(1)", K::LineEdit, QString(), 240, 720, 1575, 375, "Frame2"},
    {"Text3(2)", K::PasswordEdit, QString(), 1800, 720, 1575, 375, "Frame2"},
    {"Text4(1)", K::LineEdit, QString(), 240, 1080, 1575, 375, "Frame2"},
    {"Text4(2)", K::PasswordEdit, QString(), 1800, 1080, 1575, 375, "Frame2"},
    {"Text5(1)", K::LineEdit, QString(), 240, 1440, 1575, 375, "Frame2"},
    {"Text5(2)", K::PasswordEdit, QString(), 1800, 1440, 1575, 375, "Frame2"},
    {"Text6(1)", K::LineEdit, QString(), 240, 1800, 1575, 375, "Frame2"},
    {"Text6(2)", K::PasswordEdit, QString(), 1800, 1800, 1575, 375, "Frame2"},
    {"Text7(1)", K::LineEdit, QString(), 240, 2160, 1575, 375, "Frame2"},
    {"Text7(2)", K::PasswordEdit, QString(), 1800, 2160, 1575, 375, "Frame2"},

    {"Frame3", K::Frame, QStringLiteral("单价管理"), 3960, 120, 2415, 4935, nullptr},
    {"Label4(0)", K::GridLabel, QStringLiteral("桌号"), 240, 240, 975, 375, "Frame3"},
    {"Label5", K::GridLabel, QStringLiteral("单价"), 1200, 240, 975, 375, "Frame3"},
    {"Label4(1)", K::GridLabel, QStringLiteral("1号桌"), 240, 600, 975, 375, "Frame3"},
    {"Label4(2)", K::GridLabel, QStringLiteral("2号桌"), 240, 960, 975, 375, "Frame3"},
    {"Label4(3)", K::GridLabel, QStringLiteral("3号桌"), 240, 1320, 975, 375, "Frame3"},
    {"Label4(4)", K::GridLabel, QStringLiteral("4号桌"), 240, 1680, 975, 375, "Frame3"},
    {"Label4(5)", K::GridLabel, QStringLiteral("5号桌"), 240, 2040, 975, 375, "Frame3"},
    {"Label4(6)", K::GridLabel, QStringLiteral("6号桌"), 240, 2400, 975, 375, "Frame3"},
    {"Label4(7)", K::GridLabel, QStringLiteral("7号桌"), 240, 2760, 975, 375, "Frame3"},
    {"Label4(8)", K::GridLabel, QStringLiteral("8号桌"), 240, 3120, 975, 375, "Frame3"},
    {"Label4(9)", K::GridLabel, QStringLiteral("9号桌"), 240, 3480, 975, 375, "Frame3"},
    {"Label4(10)", K::GridLabel, QStringLiteral("10号桌"), 240, 3840, 975, 375, "Frame3"},
    {"Text8(0)", K::CentredEdit, QString(), 1200, 600, 975, 375, "Frame3"},
    {"Text8(1)", K::CentredEdit, QString(), 1200, 960, 975, 375, "Frame3"},
    {"Text8(2)", K::CentredEdit, QString(), 1200, 1320, 975, 375, "Frame3"},
    {"Text8(3)", K::CentredEdit, QString(), 1200, 1680, 975, 375, "Frame3"},
    {"Text8(4)", K::CentredEdit, QString(), 1200, 2040, 975, 375, "Frame3"},
    {"Text8(5)", K::CentredEdit, QString(), 1200, 2400, 975, 375, "Frame3"},
    {"Text8(6)", K::CentredEdit, QString(), 1200, 2760, 975, 375, "Frame3"},
    {"Text8(7)", K::CentredEdit, QString(), 1200, 3120, 975, 375, "Frame3"},
    {"Text8(8)", K::CentredEdit, QString(), 1200, 3480, 975, 375, "Frame3"},
    {"Text8(9)", K::CentredEdit, QString(), 1200, 3840, 975, 375, "Frame3"},
    {"Command4", K::Button, QStringLiteral("保存"), 240, 4320, 1935, 495, "Frame3"},

    {"CommandJournal", K::Button, QStringLiteral("检查账本"), 120, 5160, 1455, 495, nullptr},
    {"Command10", K::Button, QStringLiteral("作废结账"), 1680, 5160, 1935, 495, nullptr},
    {"Command11", K::Button, QStringLiteral("挂账查询"), 3720, 5160, 1935, 495, nullptr},
    {"Command12", K::Button, QStringLiteral("账本设置"), 120, 5760, 1455, 495, nullptr},
    {"Command13", K::Button, QStringLiteral("商品管理"), 1680, 5760, 1935, 495, nullptr},
};

}  // namespace

AdminSettingsDialog::AdminSettingsDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const QHash<QString, QWidget*> controls = PasswordFrame::BuildPasswordWindow(
        this, QStringLiteral("Form4"), kCaption, kClientW, kClientH, kForm4);
    // The two grids name their font; the frame captions, the buttons and the password frame
    // keep the window's.
    for (const QString& frame : {QStringLiteral("Frame2"), QStringLiteral("Frame3")}) {
        // Only direct children are visited, so widgets nested inside a cell are not given a font
        // of their own here. Skipping push buttons leaves Command3 and Command4, which sit in the
        // same frames, with the window's font.
        for (QWidget* cell :
             controls.value(frame)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QPushButton*>(cell)) cell->setFont(SongTi(kGridFontPoints));
    }
    auto* command1 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command1")));
    auto* command2 = qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command2")));
    connect(command1, &QPushButton::clicked, this, &AdminSettingsDialog::VerifyAdminPassword);
    connect(command2, &QPushButton::clicked, this, &AdminSettingsDialog::ChangeAdminPassword);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command10"))),
            &QPushButton::clicked, this, &AdminSettingsDialog::ShowVoids);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command11"))),
            &QPushButton::clicked, this, &AdminSettingsDialog::ShowAccounts);
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command12"))),
            &QPushButton::clicked, this, [this] {
                // This dialog lives on the stack and exec() blocks until it is closed, unlike the
                // windows opened through ShowSingle. The lambda reads the member services_ because
                // the constructor's parameter may be gone by the time of a click.
                BooksSettingsDialog dialog(services_, this);
                dialog.exec();
            });
    connect(qobject_cast<QPushButton*>(controls.value(QStringLiteral("Command13"))),
            &QPushButton::clicked, this, &AdminSettingsDialog::ShowGoods);
    // The whole journal is checked on a thread of its own; the main window tells the result.
    auto* checkJournal = qobject_cast<QPushButton*>(controls.value(QStringLiteral("CommandJournal")));
    // Without a background checker the button stays grey. The click handler tests the pointer
    // again before using it.
    checkJournal->setEnabled(services_.JournalCheck != nullptr);
    connect(checkJournal, &QPushButton::clicked, this, [this] {
        if (services_.JournalCheck) services_.JournalCheck->Start(true);
    });

    // In the table each cashier takes one row of two boxes, (1) for the name and (2) for the
    // password, from Text3 for the first to Text7 for the fifth. The editor receives the same map
    // the window was built from, so it has to be created after the controls.
    roster_ = std::make_unique<RosterEditor>(controls, *services_.Settings, *services_.Prompts);
    // The price boxes count from 0 but the table labels from 1: Text8(0) shares top 600 with
    // Label4(1), table 1, and Text8(9) shares top 3840 with Label4(10), table 10. Keep that offset
    // of one in mind when adding or moving a row.
    prices_ = std::make_unique<PriceEditor>(controls, *services_.Settings, *services_.Prompts);

    // Opening sequence. Filling the boxes raises their change notifications, which enable
    // the save buttons, so disabling them comes last.
    roster_->LoadRosterEditor();
    prices_->LoadPriceEditor();
    controls.value(QStringLiteral("Command3"))->setEnabled(false);
    controls.value(QStringLiteral("Command4"))->setEnabled(false);

    // The dialog belongs to the administrator's login; a logout discards unsaved edits.
    connect(services_.Login, &LoginStatus::Changed, this,
            [this](LoginState previous, LoginState current) {
                // Only leaving the administrator state counts. Other changes of login, such as one
                // that starts from a different state, leave the window open.
                if (previous == LoginState::Administrator && current != LoginState::Administrator)
                    close();
            });

    controls.value(QStringLiteral("Text1"))->setFocus();
}

// Defaulted here rather than in the class because RosterEditor and PriceEditor are complete types
// in this file, which a unique_ptr needs in order to delete them.
AdminSettingsDialog::~AdminSettingsDialog() = default;

void AdminSettingsDialog::VerifyAdminPassword() {
    PasswordFrame::VerifyInFrame(
        this,
        [this](const QString& stored) {
            // The candidate is compared in its stored form, with no decoding of the saved one. The
            // setting is read afresh whenever this callback runs, so a password changed in this
            // window counts from the next check on. A saved value too long for kPswBuffer comes
            // back cut and would not match.
            return stored == services_.Settings->ReadSetting(SettingsKeys::kMaster,
                                                             SettingsKeys::kPsw,
                                                             SettingsKeys::kPswBuffer);
        },
        *services_.Prompts);
}

void AdminSettingsDialog::ChangeAdminPassword() {
    using Write = PasswordFrame::PasswordWrite;
    // Writes the same section and key that VerifyAdminPassword reads; change the two together, or
    // the new password would be saved where the check does not look.
    PasswordFrame::ChangeInFrame(
        this,
        [this](const QString& stored, QString* problem) {
            // The list holds a single entry, so the roster and the prices, including unsaved edits
            // to them, are not part of this write.
            const SettingsWriteResult result = services_.Settings->WriteSettings(
                {{SettingsKeys::kMaster, SettingsKeys::kPsw, stored}});
            *problem = result.Problem;
            // The problem text is handed over before the outcome is examined, so the caller has it
            // in either case. Anything other than Ok() is reported as Failed.
            return result.Ok() ? Write::Written : Write::Failed;
        },
        *services_.Prompts);
}

void AdminSettingsDialog::ShowVoids() {
    // ShowSingle is given the member and a factory instead of a finished dialog, so a new
    // VoidDialog is constructed only if it calls the factory.
    ShowSingle(voids_, [this] { return new VoidDialog(services_, this); });
}

void AdminSettingsDialog::ShowGoods() {
    ShowSingle(goods_, [this] { return new GoodsCatalogueDialog(services_, this); });
}

void AdminSettingsDialog::ShowAccounts() {
    // The new dialog gets this window as its Qt parent, so it is destroyed along with it at the
    // latest. It also watches the login itself and closes on the same logout.
    ShowSingle(accounts_, [this] { return new AccountsDialog(services_, this); });
}

void AdminSettingsDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog treats Escape as a rejection and would close the window, losing unsaved roster or
    // price edits. Returning here, before any other handling, prevents that.
    if (event->key() == Qt::Key_Escape) return;
    // A true result ends the handling, so a key already used to press the focused button does not
    // also reach QDialog, where Enter could trigger a default button as well.
    if (PressFocusedButton(this, event)) return;
    QDialog::keyPressEvent(event);
}
