// The administrator's goods windows: the catalogue editor saves only what reads (with the
// refusal in Chinese and what was typed kept), says "saved" only once the file is written,
// keeps an item's number, asks before it drops edits; deliveries and stock-takes refuse bad
// counts and book the rest as journal lines that move the stock.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTableWidget>
#include <QtTest>

#include "AdminSettingsDialog.h"
#include "GoodsAdminHall.h"
#include "GoodsCatalogueDialog.h"
#include "JournalFile.h"
#include "StockCountDialog.h"
#include "StockDeliveryDialog.h"

namespace {

// The list's order is name, category, price, unit, cost, barcode, counts stock, level, and it does
// not follow the boxes' numbers: price goes to Text3 and unit to Text2. A list shorter than eight
// is allowed, since value() gives an empty string past the end, which empties the box.
void Fill(GoodsCatalogueDialog* d, const QStringList& f) {
    TestHall::Type(d, "Text1", f.value(0));
    d->findChild<QComboBox*>("Combo1")->setCurrentText(f.value(1));
    TestHall::Type(d, "Text3", f.value(2));
    TestHall::Type(d, "Text2", f.value(3));
    TestHall::Type(d, "Text4", f.value(4));
    TestHall::Type(d, "Text5", f.value(5));
    // Only 否 clears the tick. An entry left out is an empty string and so leaves the item counting
    // stock.
    d->findChild<QCheckBox*>("Check1")->setChecked(f.value(6) != "否");
    TestHall::Type(d, "Text6", f.value(7));
}

// The name must be that of a line edit somewhere below w, because the found pointer is used
// directly.
QString Text(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name)->text(); }

// The journal's lines of one kind, read from the file.
QList<JournalLine> LinesOf(const QString& path, const QString& kind) {
    // The result keeps the file's order, so a test may compare lines[0] with the first line
    // booked.
    QList<JournalLine> out;
    JournalReader reader;
    QString error;
    // A journal that cannot be opened gives an empty list, just like one without a line of this
    // kind. The error text is dropped, so tests that expect lines must check the list's size
    // before they index it.
    if (!reader.Open(path, 0, &error)) return out;
    JournalReader::Line raw;
    while (reader.Next(&raw)) {
        JournalLine line;
        // Lines that do not parse are passed over as well as those of other kinds, so a test sees
        // only whole, readable entries.
        if (JournalLine::Parse(raw.Bytes, &line, nullptr, nullptr) && line.Kind == kind) {
            out.append(line);
        }
    }
    return out;
}

}  // namespace

// The tests share no state: each one builds its own GoodsAdminHall, puts in the items it needs and
// opens dialogs on hall.Shared, so they may run alone or in any order. Results are checked in
// three places, which a change must keep in step: the dialog's boxes, the service's memory, and
// what is read back from the catalogue or journal file.
class TestGoodsCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name: the one ending in _data must carry the other's
    // exact name, or the rows are not found and QFETCH has nothing to fetch.
    void SavesOnlyWhatReads_data();
    void SavesOnlyWhatReads();
    void BarcodeMustBeUnique();
    void FailedWriteIsNotSaved();
    void EditKeepsTheNumberAndAsksBeforeDroppingEdits();
    void RemovedNumberIsNotGivenAgain();
    void StoppedItemIsKeptButNotOffered();
    void ReachedFromTheAdministratorSettings();
    void DeliveryCountsMustRead_data();
    void DeliveryCountsMustRead();
    void StockTakeRecordsTheDifference();
};

// Each row is one filled form in the order Fill takes. The refused rows differ from a good form in
// one field, so that field alone can be the cause of the refusal.
void TestGoodsCatalogue::SavesOnlyWhatReads_data() {
    // name, category, price, unit, cost, barcode, counts stock, level
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("said");  // part of the message

    QTest::newRow("plain") << QStringList{"可乐", "饮料", "3.5", "瓶", "2.1", "6901", "是", "5"}
                           << true << "已保存";
    QTest::newRow("no cost, no barcode, no stock")
        << QStringList{"花生", "零食", "6", "包", "", "", "否", ""} << true << "已保存";
    // Zero is a price, while the empty text of the row "no price" further down is not: giving
    // something away has to be typed.
    QTest::newRow("price zero") << QStringList{"白开水", "其他", "0", "杯", "", "", "否", ""}
                                << true << "已保存";
    // The category box takes typed text too. The test later looks for 台球用品 among the categories of
    // the catalogue read back.
    QTest::newRow("the hall's own category")
        << QStringList{"巧克粉", "台球用品", "5", "块", "", "", "是", "10"} << true << "已保存";
    // The name is compared after a round through the file, so a character that needs two QChars
    // must survive both writing and reading.
    QTest::newRow("emoji in the name")
        << QStringList{"🍺 啤酒", "饮料", "8", "瓶", "", "", "是", "0"} << true << "已保存";
    // Two blanks count as no name: a check for an empty string alone would let them through.
    QTest::newRow("no name") << QStringList{"  ", "饮料", "3", "瓶", "", "", "是", "0"} << false
                             << "没有保存";
    // 3.505 must be refused, not rounded to 3.50 or 3.51, as the amount booked would then differ
    // from the one typed.
    QTest::newRow("price with three decimals")
        << QStringList{"可乐", "饮料", "3.505", "瓶", "", "", "是", "0"} << false << "没有保存";
    QTest::newRow("price below zero")
        << QStringList{"可乐", "饮料", "-1", "瓶", "", "", "是", "0"} << false << "没有保存";
    QTest::newRow("price in words")
        << QStringList{"可乐", "饮料", "三块", "瓶", "", "", "是", "0"} << false << "没有保存";
    QTest::newRow("no price") << QStringList{"可乐", "饮料", "", "瓶", "", "", "是", "0"} << false
                              << "没有保存";
    QTest::newRow("cost with three decimals")
        << QStringList{"可乐", "饮料", "3", "瓶", "2.125", "", "是", "0"} << false << "没有保存";
    // A level is a whole number from 0 up: 0 and 10 pass in the rows above, 2.5 and -1 do not.
    QTest::newRow("level not whole")
        << QStringList{"可乐", "饮料", "3", "瓶", "", "", "是", "2.5"} << false << "没有保存";
    QTest::newRow("level below zero")
        << QStringList{"可乐", "饮料", "3", "瓶", "", "", "是", "-1"} << false << "没有保存";
}

// Runs once for each row: fills the form, saves, then loads the catalogue file into a separate
// object. Checking that object and not the service's own catalogue shows what really reached the
// disk.
void TestGoodsCatalogue::SavesOnlyWhatReads() {
    QFETCH(QStringList, fields);
    QFETCH(bool, saved);
    QFETCH(QString, said);
    GoodsAdminHall hall;
    QVERIFY(hall.Ok);
    GoodsCatalogueDialog dialog(hall.Shared);
    // The starting state is checked first, so that Edited() being true after Fill is known to come
    // from the typing.
    QVERIFY(!dialog.Edited());
    Fill(&dialog, fields);
    QVERIFY(dialog.Edited());
    QCOMPARE(dialog.SaveItem(), saved);
    // One message for each save, whether it worked or not: a refusal followed by a "saved" would
    // count two and fail here.
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    QVERIFY2(hall.Prompts.Messages().first().contains(said),
             qPrintable(hall.Prompts.Messages().first()));

    // What the next start reads.
    GoodsCatalogue read;
    QString error;
    // The load has to succeed after a refused save as well, and then gives no items: a refusal
    // must not leave a half-written file behind.
    QVERIFY2(read.Load(hall.GoodsService->CataloguePath(), &error), qPrintable(error));
    QCOMPARE(read.Items().size(), saved ? 1 : 0);
    if (!saved) {
        // The refusal keeps every field as typed, to be corrected.
        QCOMPARE(Text(&dialog, "Text1"), fields[0]);
        QCOMPARE(Text(&dialog, "Text3"), fields[2]);
        QVERIFY(dialog.Edited());
        return;
    }
    const GoodsItem& item = read.Items().first();
    QCOMPARE(item.Name, fields[0].trimmed());
    QCOMPARE(item.Category, fields[1]);
    // Both sides are Money values, so "3.5" need not be stored in the form it was typed.
    // FromText's result may be used directly because this part is reached only by rows whose price
    // reads.
    QCOMPARE(item.Price, *Money::FromText(fields[2]));
    // A cost left empty is stored as no cost, which is not the same as a cost of 0.
    QCOMPARE(item.Cost.has_value(), !fields[4].isEmpty());
    QCOMPARE(item.CountsStock, fields[6] == "是");
    QVERIFY(read.Categories().contains(fields[1]));
    // Only the owner may read or write the file. The mask keeps the four group and other bits:
    // mode 0600 leaves none of them and passes, 0644 leaves the two read bits and fails.
    QCOMPARE(QFile::permissions(hall.GoodsService->CataloguePath()) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // After a save the dialog stands on the stored item with nothing left to save, so a further
    // save would change this item and not add a second one.
    QVERIFY(!dialog.Edited());
    QCOMPARE(dialog.EditedId(), item.Id);
    QCOMPARE(dialog.findChild<QTableWidget*>("List1")->rowCount(), 1);
}

// Two items with one barcode would leave a scan without a clear answer, so the second is refused.
void TestGoodsCatalogue::BarcodeMustBeUnique() {
    GoodsAdminHall hall;
    hall.AddItem("可乐", "饮料", "3.5", "瓶", "", 0, "6901234567892");
    GoodsCatalogueDialog dialog(hall.Shared);
    // The blanks around the code matter: they must be taken off before the comparison, or the same
    // barcode would pass as a different one.
    Fill(&dialog, {"雪碧", "饮料", "3.5", "瓶", "", " 6901234567892 ", "是", "0"});
    QVERIFY(!dialog.SaveItem());
    QVERIFY2(hall.Prompts.Messages().first().contains("条码"),
             qPrintable(hall.Prompts.Messages().first()));
    QCOMPARE(hall.GoodsService->Catalogue().Items().size(), 1);
    // Only the last digit changes, from 2 to 3. The other fields are still there from the refused
    // save, which is why this one box is enough for the next save to succeed.
    TestHall::Type(&dialog, "Text5", "6901234567893");
    QVERIFY(dialog.SaveItem());
    QCOMPARE(hall.GoodsService->Catalogue().Items().size(), 2);
}

void TestGoodsCatalogue::FailedWriteIsNotSaved() {
    GoodsAdminHall hall;
    const qint64 cola = hall.AddItem("可乐", "饮料", "3.5", "瓶");
    GoodsCatalogueDialog dialog(hall.Shared);
    // The file's place taken by a folder: the rename over it fails, whoever runs the test.
    const QString path = hall.GoodsService->CataloguePath();
    // The file has to go first, as no folder can be made while a file holds the name.
    QVERIFY(QFile::remove(path));
    // mkpath makes the folder at the file's path together with a child inside it. With the child
    // there it is not empty, so a plain removal of the folder would fail too.
    QVERIFY(QDir().mkpath(path + "/占位"));
    Fill(&dialog, {"花生", "零食", "6", "包", "", "", "是", "0"});
    QVERIFY(!dialog.SaveItem());
    const QStringList said = hall.Prompts.Messages();
    QCOMPARE(said.size(), 1);
    // Both halves are needed: the first wants the failure told, the second rules out a message
    // that also claims success.
    QVERIFY2(said.first().contains("没有保存"), qPrintable(said.first()));
    QVERIFY(!said.first().contains("已保存"));
    // The service keeps the catalogue the file held; the dialog keeps what was typed.
    QCOMPARE(hall.GoodsService->Catalogue().Items().size(), 1);
    QVERIFY(hall.GoodsService->Catalogue().Find(cola));
    QCOMPARE(dialog.findChild<QTableWidget*>("List1")->rowCount(), 1);
    QCOMPARE(Text(&dialog, "Text1"), QStringLiteral("花生"));
    QVERIFY(dialog.Edited());
}

// Follows one edit through both answers: kept after No and then saved, dropped after Yes. The
// price goes from 3.5 to 4 by the save and must stay 4 when the later 9 is dropped.
void TestGoodsCatalogue::EditKeepsTheNumberAndAsksBeforeDroppingEdits() {
    GoodsAdminHall hall;
    const qint64 cola = hall.AddItem("可乐", "饮料", "3.5", "瓶");
    const qint64 peanuts = hall.AddItem("花生", "零食", "6", "包");
    GoodsCatalogueDialog dialog(hall.Shared);
    dialog.SelectItem(cola);
    QCOMPARE(Text(&dialog, "Text1"), QStringLiteral("可乐"));
    // Filling the boxes from the chosen item must not count as typing, or every change of row
    // would ask.
    QVERIFY(!dialog.Edited());
    TestHall::Type(&dialog, "Text3", "4");
    auto* list = dialog.findChild<QTableWidget*>("List1");

    // Choosing another row with the edit not saved: No keeps it.
    hall.Prompts.yesNo << false;
    list->selectRow(1);
    QCOMPARE(hall.Prompts.asked.size(), 1);
    QCOMPARE(dialog.EditedId(), cola);
    QCOMPARE(Text(&dialog, "Text3"), QStringLiteral("4"));
    // The save goes to cola, not to the row just clicked: its price becomes 4 and the catalogue
    // still has two items.
    QVERIFY(dialog.SaveItem());
    QCOMPARE(hall.GoodsService->Catalogue().Find(cola)->Price, *Money::FromText("4"));
    QCOMPARE(hall.GoodsService->Catalogue().Items().size(), 2);

    // Yes drops it.
    TestHall::Type(&dialog, "Text3", "9");
    hall.Prompts.yesNo << true;
    // By now row 1 must no longer be the chosen row, or choosing it would change nothing and no
    // question would come.
    list->selectRow(1);
    QCOMPARE(hall.Prompts.asked.size(), 3);  // the question, "saved", the question
    QCOMPARE(dialog.EditedId(), peanuts);
    QCOMPARE(Text(&dialog, "Text1"), QStringLiteral("花生"));
    QCOMPARE(hall.GoodsService->Catalogue().Find(cola)->Price, *Money::FromText("4"));
}

// Journal lines name goods by number, so a number used again would give the new item the old one's
// past. Removing the highest number is the telling case: with 1 and 2 in the list and 2 removed,
// "highest left plus one" would give 2 again, while 3 is wanted.
void TestGoodsCatalogue::RemovedNumberIsNotGivenAgain() {
    GoodsAdminHall hall;
    hall.AddItem("可乐", "饮料", "3.5", "瓶");
    const qint64 peanuts = hall.AddItem("花生", "零食", "6", "包");
    GoodsCatalogueDialog dialog(hall.Shared);
    dialog.SelectItem(peanuts);
    // With No the item has to stay. The same call with Yes then removes it, so the answer alone
    // makes the difference.
    hall.Prompts.yesNo << false;
    dialog.RemoveItem();
    QVERIFY(hall.GoodsService->Catalogue().Find(peanuts));
    hall.Prompts.yesNo << true;
    dialog.RemoveItem();
    QVERIFY(!hall.GoodsService->Catalogue().Find(peanuts));
    dialog.NewItem();
    Fill(&dialog, {"瓜子", "零食", "5", "包", "", "", "是", "0"});
    QVERIFY(dialog.SaveItem());
    QCOMPARE(dialog.EditedId(), peanuts + 1);
    // Opened again, the goods come from the file: the removal and the new number must both hold
    // there.
    hall.OpenGoods();
    QVERIFY(!hall.GoodsService->Catalogue().Find(peanuts));
    QCOMPARE(hall.GoodsService->Catalogue().Find(peanuts + 1)->Name, QStringLiteral("瓜子"));
}

void TestGoodsCatalogue::StoppedItemIsKeptButNotOffered() {
    GoodsAdminHall hall;
    const qint64 cola = hall.AddItem("可乐", "饮料", "3.5", "瓶", "", 5, "6901");
    QString error;
    // The 12 in stock give the refusal of a sale further down only one possible reason, that the
    // item is stopped.
    QVERIFY(hall.GoodsService->Deliver(cola, 12, std::nullopt, {}, hall.Clock.Now(), &error));
    GoodsCatalogueDialog dialog(hall.Shared);
    dialog.SelectItem(cola);
    dialog.findChild<QCheckBox*>("Check2")->setChecked(true);
    QVERIFY(dialog.SaveItem());
    // Kept with its number and stock, named as stopped; no longer offered for sale.
    hall.OpenGoods();
    // Taken after OpenGoods, so that the checks read the catalogue as opened again.
    const GoodsCatalogue& c = hall.GoodsService->Catalogue();
    QVERIFY(c.Find(cola) && c.Find(cola)->Stopped);
    QCOMPARE(hall.GoodsService->Stock(cola), 12);
    QVERIFY(c.Search(QString()).isEmpty());
    // "kl" are the first letters of ke le, the pinyin of 可乐. The same search finds the item once
    // it is back on sale, which shows that the stop hid it here.
    QVERIFY(c.Search("kl").isEmpty());
    QVERIFY(!c.FindBarcode("6901"));
    // A sale is refused by number too, not just hidden from the searches, so a caller that still
    // holds the number cannot sell it.
    QVERIFY(!hall.GoodsService->LineFor(cola, 1, &error));
    QVERIFY2(error.contains("停售"), qPrintable(error));
    // Back on sale.
    GoodsCatalogueDialog again(hall.Shared);
    again.SelectItem(cola);
    // A new dialog gets the tick from the stored item, not from the state of the first dialog,
    // which is still open.
    QVERIFY(again.findChild<QCheckBox*>("Check2")->isChecked());
    again.findChild<QCheckBox*>("Check2")->setChecked(false);
    QVERIFY(again.SaveItem());
    QCOMPARE(hall.GoodsService->Catalogue().Search("kl").size(), 1);
    QVERIFY(hall.GoodsService->LineFor(cola, 1, &error));

    // A file written before items could be stopped (one field less) reads as on sale.
    GoodsCatalogue old;
    // The item line ends with the level, 5, and has no field after it for the stop. The two empty
    // fields before 是 are cost and barcode. The missing last field must read as not stopped, or
    // every item of an older file would vanish from sale.
    QVERIFY2(GoodsCatalogue::Parse("QinvarGoods\t1\t2\n商品\t1\t可乐\t饮料\t3.5\t瓶\t\t\t是\t5\n",
                                   &old, &error),
             qPrintable(error));
    QVERIFY(!old.Items().first().Stopped);
}

void TestGoodsCatalogue::ReachedFromTheAdministratorSettings() {
    GoodsAdminHall hall;
    AdminSettingsDialog form4(hall.Shared);
    QPushButton* button = form4.findChild<QPushButton*>("Command13");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("商品管理"));
    // Below the documented frames, beside 账本设置.
    QVERIFY(button->y() >= form4.findChild<QWidget*>("Frame2")->geometry().bottom());
    button->click();
    // The editor is looked up below form4, so it has to be made as the settings dialog's child and
    // carry this object name.
    auto* editor = form4.findChild<GoodsCatalogueDialog*>("Form20");
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("商品管理"));
    // Once only: the same window again.
    button->click();
    QCOMPARE(form4.findChildren<GoodsCatalogueDialog*>().size(), 1);
    // The administrator's logout closes it.
    QPointer<GoodsCatalogueDialog> open(editor);
    hall.Login.LogOut();
    // The closing may need the event loop, so this keeps events running and asks again until it
    // holds or the time is up.
    QTRY_VERIFY(!open || !open->isVisible());
}

// A delivery needs a whole quantity from 1 up. The cost may be left empty, but if typed it has to
// read as an amount.
void TestGoodsCatalogue::DeliveryCountsMustRead_data() {
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("booked");
    QTest::newRow("a case of 24") << "24"
                                  << "2.1" << true;
    QTest::newRow("no cost") << "6"
                             << "" << true;
    // Blanks around the count are forgiven. The test trims them itself before it compares the
    // stock and the journal's text with 6.
    QTest::newRow("padded") << " 6 "
                            << "" << true;
    QTest::newRow("zero") << "0"
                          << "" << false;
    QTest::newRow("not whole") << "1.5"
                               << "" << false;
    QTest::newRow("below zero") << "-3"
                                << "" << false;
    QTest::newRow("in words") << "十"
                              << "" << false;
    QTest::newRow("cost with three decimals") << "6"
                                              << "2.125" << false;
}

void TestGoodsCatalogue::DeliveryCountsMustRead() {
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(bool, booked);
    GoodsAdminHall hall;
    const qint64 cola = hall.AddItem("可乐", "饮料", "3.5", "瓶");
    StockDeliveryDialog dialog(hall.Shared, cola);
    TestHall::Type(&dialog, "Text1", quantity);
    TestHall::Type(&dialog, "Text2", cost);
    QCOMPARE(dialog.Deliver(), booked);
    // Read from the journal file itself, so the check does not lean on the service's count of the
    // stock.
    const QList<JournalLine> lines = LinesOf(hall.Journal.Path(), JournalKinds::kDelivery);
    QCOMPARE(lines.size(), booked ? 1 : 0);
    QCOMPARE(hall.GoodsService->Stock(cola), booked ? quantity.trimmed().toLongLong() : 0);
    QCOMPARE(hall.Prompts.Messages().size(), 1);
    // 入库 is part of 已入库, so finding it proves nothing about a refusal. The second condition
    // therefore asks that a refusal does not contain 已入库.
    QVERIFY2(hall.Prompts.Messages().first().contains(booked ? "已入库" : "入库") &&
                 (booked || !hall.Prompts.Messages().first().contains("已入库")),
             qPrintable(hall.Prompts.Messages().first()));
    // Guarded by booked, because after a refusal the list is empty and has no first line.
    if (booked) QCOMPARE(lines.first().Detail(GoodsDetails::kQuantity), quantity.trimmed());
}

// Chips get no delivery, so their stock is 0, and their row is never typed: it stands for goods
// nobody counted, which must not be booked as a count of 0.
void TestGoodsCatalogue::StockTakeRecordsTheDifference() {
    GoodsAdminHall hall;
    const qint64 cola = hall.AddItem("可乐", "饮料", "3.5", "瓶");
    const qint64 peanuts = hall.AddItem("花生", "零食", "6", "包");
    const qint64 chips = hall.AddItem("薯片", "零食", "7", "袋");
    QString error;
    QVERIFY(hall.GoodsService->Deliver(cola, 12, std::nullopt, {}, hall.Clock.Now(), &error));
    QVERIFY(hall.GoodsService->Deliver(peanuts, 5, std::nullopt, {}, hall.Clock.Now(), &error));
    StockCountDialog dialog(hall.Shared);

    // One row that does not read: nothing saved at all.
    QVERIFY(dialog.SetCounted(cola, "10"));
    // The row takes any text. Whether it reads is decided only by SaveCount, for all rows
    // together, so the good 10 of cola must not be booked either.
    QVERIFY(dialog.SetCounted(peanuts, "四"));
    QVERIFY(!dialog.SaveCount());
    QVERIFY(LinesOf(hall.Journal.Path(), JournalKinds::kStockTake).isEmpty());
    QCOMPARE(hall.GoodsService->Stock(cola), 12);

    // Counted 10 of 12 booked, 7 of 5; the untyped row is not counted.
    QVERIFY(dialog.SetCounted(peanuts, "7"));
    auto* list = dialog.findChild<QTableWidget*>("List1");
    // The difference is counted minus booked, 10 - 12 = -2 and 7 - 5 = +2, with the plus sign
    // written out. Rows stand in the order the items were added.
    QCOMPARE(list->item(0, StockCountDialog::kDifferenceColumn)->text(), QStringLiteral("-2"));
    QCOMPARE(list->item(1, StockCountDialog::kDifferenceColumn)->text(), QStringLiteral("+2"));
    QVERIFY(dialog.SaveCount());
    QCOMPARE(hall.GoodsService->Stock(cola), 10);
    QCOMPARE(hall.GoodsService->Stock(peanuts), 7);
    QCOMPARE(hall.GoodsService->Stock(chips), 0);
    const QList<JournalLine> lines = LinesOf(hall.Journal.Path(), JournalKinds::kStockTake);
    // Two lines for three items: the row left empty writes none.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].Detail(GoodsDetails::kBooked), QStringLiteral("12"));
    QCOMPARE(lines[0].Detail(GoodsDetails::kCounted), QStringLiteral("10"));
    QCOMPARE(lines[0].Detail(GoodsDetails::kDifference), QStringLiteral("-2"));
    // The differences are added with their signs, -2 + 2 = 0, so a total of 0 does not mean that
    // nothing was off.
    QVERIFY2(hall.Prompts.Messages().last().contains("2 个商品，差异合计 0"),
             qPrintable(hall.Prompts.Messages().last()));
    // Saved rows are booked anew and cleared.
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("10"));
    QVERIFY(list->item(0, StockCountDialog::kCountedColumn)->text().isEmpty());

    // The stock follows from the journal at the next start too.
    hall.OpenGoods();
    // 12 delivered and -2 from the stock-take give 10 again when the journal is read through.
    QCOMPARE(hall.GoodsService->Stock(cola), 10);
    QCOMPARE(hall.GoodsService->Stock(peanuts), 7);
}

QTEST_MAIN(TestGoodsCatalogue)
#include "tst_goodscatalogue.moc"
