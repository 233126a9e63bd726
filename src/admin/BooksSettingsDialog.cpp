/*
 * Loads two settings into text fields and writes them back once both have passed their checks. The
 * constructor builds the window and fills the fields from the settings file, and Command1 runs
 * Save(), which parses both fields before it touches the file. A refused entry therefore leaves
 * the file as it was and the window open for correction. No settings object is kept between the
 * two steps: Save() loads the file anew. The running journal hears of the new start only after the
 * write has succeeded.
 */
#include "BooksSettingsDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTime>

#include "Books.h"
#include "BooksSettings.h"
#include "FixedWindow.h"
#include "Money.h"
#include "Prompter.h"
#include "WindowTable.h"

namespace {

const QString kTitle = QStringLiteral("账本设置");
const QString kBadStart = QStringLiteral("营业日开始时间请写成 时:分，如 06:00。");
const QString kBadLimit = QStringLiteral("差额上限请写金额，如 20 或 0.50。");
const QString kSaved = QStringLiteral("账本设置已保存。");
const QString kNotSaved = QStringLiteral("账本设置没有保存：%1");

const ControlSpec kControls[] = {
    {"Label1", ControlKind::Label, QStringLiteral("营业日开始（时:分）："), 120, 180, 2400, 300,
     nullptr},
    {"Text1", ControlKind::LineEdit, QString(), 2520, 120, 1200, 360, nullptr},
    {"Label2", ControlKind::Label, QStringLiteral("交班差额上限（元）："), 120, 660, 2400, 300,
     nullptr},
    {"Text2", ControlKind::LineEdit, QString(), 2520, 600, 1200, 360, nullptr},
    {"Label3", ControlKind::Label,
     QStringLiteral("差额超过上限时，交班要管理员密码。新的开始时间只算以后写入的账。"), 120, 1080,
     4800, 300, nullptr},
    {"Command1", ControlKind::Button, QStringLiteral("保 存"), 2040, 1560, 1335, 420, nullptr},
    {"Command2", ControlKind::Button, QStringLiteral("取 消"), 3480, 1560, 1335, 420, nullptr},
};

}  // namespace

BooksSettingsDialog::BooksSettingsDialog(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    const auto c = BuildFixedWindow(this, QStringLiteral("Form13"), kTitle, 5040, 2160, kControls);
    // The casts are unchecked, so Text1 and Text2 must stay LineEdit controls in kControls.
    start_ = static_cast<QLineEdit*>(c.value("Text1"));
    limit_ = static_cast<QLineEdit*>(c.value("Text2"));
    start_->setAccessibleName(QStringLiteral("营业日开始"));
    limit_->setAccessibleName(QStringLiteral("交班差额上限"));
    BooksSettings settings;
    QString error;
    // A failed load is reported but does not stop the window: the fields are filled from whatever
    // settings then holds.
    if (!settings.Load(BooksSettings::PathIn(services_.Folder.BooksFolder()), &error)) {
        services_.Prompts->ShowMessage(error, kTitle);
    }
    // Minutes since midnight become a clock time: 390 gives 390 / 60 = 6 and 390 % 60 = 30, shown
    // as 06:30.
    start_->setText(QTime(settings.DayStartMinutes() / 60, settings.DayStartMinutes() % 60)
                        .toString(QStringLiteral("HH:mm")));
    limit_->setText(settings.DifferenceLimit().FixedText());
    auto* save = static_cast<QPushButton*>(c.value("Command1"));
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(static_cast<QPushButton*>(c.value("Command2")), &QPushButton::clicked, this,
            &QDialog::reject);
}

bool BooksSettingsDialog::Save() {
    // A single H takes both 6:00 and 06:00, while the minutes need two digits; 24:00 is invalid.
    const QTime start = QTime::fromString(start_->text().trimmed(), QStringLiteral("H:mm"));
    if (!start.isValid()) {
        services_.Prompts->ShowMessage(kBadStart, kTitle);
        return false;
    }
    const Money::Reading limit = Money::Read(limit_->text());
    // A blank field is refused instead of counting as zero, and so is an amount that had to be
    // rounded. A typed 0 passes, since only negative amounts fail the last test.
    if (limit_->text().trimmed().isEmpty() || !limit.Whole || !limit.InRange || limit.Rounded ||
        limit.Fen < 0) {
        services_.Prompts->ShowMessage(kBadLimit, kTitle);
        return false;
    }
    const QString path = BooksSettings::PathIn(services_.Folder.BooksFolder());
    BooksSettings settings;
    settings.Load(path);
    // The reverse of the constructor's split: 06:30 becomes 6 * 60 + 30 = 390.
    settings.SetDayStartMinutes(start.hour() * 60 + start.minute());
    settings.SetDifferenceLimit(Money::FromFen(limit.Fen));
    QString error;
    if (!settings.Save(path, &error)) {
        services_.Prompts->ShowMessage(kNotSaved.arg(error), kTitle);
        return false;
    }
    if (services_.Journal) services_.Journal->SetBusinessDayStart(settings.DayStartMinutes());
    services_.Prompts->ShowMessage(kSaved, kTitle);
    return true;
}
