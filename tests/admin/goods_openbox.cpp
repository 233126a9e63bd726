// The administrator's goods windows on a real X server with a window manager: the catalogue
// editor reached from 设    置 with three goods typed in, a delivery, the stock-take with a
// difference, the stock list and the goods reports with their chart. Each window on the
// screen, none cut, the editor's focus in its first field and Escape leaving it open. With
// QINVAR_SCREENS set to a folder, each window is saved there as a PNG.

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

#include "AdminSettingsDialog.h"
#include "GoodsAdminHall.h"
#include "GoodsCatalogueDialog.h"
#include "PaymentEvents.h"
#include "ReportChart.h"
#include "ReportWindow.h"
#include "StockCountDialog.h"
#include "StockDeliveryDialog.h"
#include "StockListDialog.h"
#include "TextsFit.h"

// Drives one long working day through a single slot, in which later steps live off earlier ones:
// the editor's three goods give the ids, the ids go into deliveries and sales, and the stock-take
// and reports check what came of them. The windows and direct service calls share one hall, so
// reordering steps changes the expected counts. Two helpers serve the slot, one filling a field,
// the other checking a window's place and texts and photographing it.
class GoodsOpenbox : public QObject {
    Q_OBJECT
private slots:
    void AdministratorsGoods();

private:
    void shoot(const QString& name, QWidget* window);
    void type(QWidget* window, const char* field, const QString& text);

    GoodsAdminHall hall_;
};

// A check that fails here returns from shoot alone; the calling slot goes on with the failure
// recorded.
void GoodsOpenbox::shoot(const QString& name, QWidget* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Exposure does not promise that the window manager has finished framing and placing the
    // window, which frameGeometry depends on.
    QTest::qWait(300);
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 runs off the screen").arg(window->windowTitle())));
    VerifyTextsFit(window);
    const QString dir = qEnvironmentVariable("QINVAR_SCREENS");
    if (dir.isEmpty()) return;
    // The window with its frame, as openbox draws it.
    const QRect frame = window->frameGeometry().adjusted(-8, -8, 8, 8).intersected(screen);
    // Grabbing window 0 takes the screen itself, so the title bar and border come along, which
    // QWidget::grab would leave out.
    const QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QVERIFY(shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Replaces the field's text, since both ways of entering overwrite the selection. An empty text
// sends no key at all and leaves the field as it was, as with the chalk's barcode.
void GoodsOpenbox::type(QWidget* window, const char* field, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(field);
    edit->selectAll();
    // QTest types ASCII keys only; Chinese comes as an input method would give it.
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        edit->insert(text);
    }
}

void GoodsOpenbox::AdministratorsGoods() {
    QVERIFY(hall_.Ok);
    AdminSettingsDialog form4(hall_.Shared);
    form4.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form4));
    // click() returns after its handler has run, so the editor must by then be a child of form4
    // and must not have been opened with a blocking exec().
    form4.findChild<QPushButton*>("Command13")->click();
    auto* editor = form4.findChild<GoodsCatalogueDialog*>("Form20");
    QVERIFY(editor);
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(editor));
    QCOMPARE(QApplication::focusWidget(), editor->findChild<QLineEdit*>("Text1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(editor->isVisible());

    struct Item {
        const char* name;
        const char* category;
        const char* unit;
        const char* price;
        const char* cost;
        const char* barcode;
        const char* level;
    };
    // Three goods in three different categories, so that the report by category later has three
    // values. Their order matters too, as the ids are read back by position.
    const Item items[] = {
        {"可口可乐", "饮料", "瓶", "3.5", "2.1", "6901234567892", "6"},
        {"乐事薯片", "零食", "袋", "7.5", "4.2", "6924743919211", "5"},
        {"巧克粉", "台球用品", "块", "2", "0.8", "", "10"},
    };
    for (const Item& item : items) {
        editor->NewItem();
        type(editor, "Text1", QString::fromUtf8(item.name));
        auto* category = editor->findChild<QComboBox*>("Combo1");
        category->setCurrentText(QString::fromUtf8(item.category));
        type(editor, "Text2", QString::fromUtf8(item.unit));
        type(editor, "Text3", QString::fromUtf8(item.price));
        type(editor, "Text4", QString::fromUtf8(item.cost));
        type(editor, "Text5", QString::fromUtf8(item.barcode));
        type(editor, "Text6", QString::fromUtf8(item.level));
        QVERIFY(editor->SaveItem());
    }
    QCOMPARE(hall_.GoodsService->Catalogue().Items().size(), 3);
    QVERIFY(hall_.GoodsService->Catalogue().Categories().contains("台球用品"));
    const qint64 cola = hall_.GoodsService->Catalogue().Items()[0].Id;
    const qint64 chips = hall_.GoodsService->Catalogue().Items()[1].Id;
    const qint64 chalk = hall_.GoodsService->Catalogue().Items()[2].Id;

    {
        StockDeliveryDialog delivery(hall_.Shared, cola, editor);
        delivery.show();
        type(&delivery, "Text1", "24");
        type(&delivery, "Text3", "整箱");
        // Photographed before Deliver acts, while the typed values still stand in the window.
        shoot("goods-delivery", &delivery);
        QVERIFY(delivery.Deliver());
    }
    QString error;
    QVERIFY(hall_.GoodsService->Deliver(chips, 12, Money::FromText("4.2"), {}, hall_.Clock.Now(),
                                        &error));
    QVERIFY(hall_.GoodsService->Deliver(chalk, 30, Money::FromText("0.8"), {}, hall_.Clock.Now(),
                                        &error));

    // An evening of checkouts with goods and a counter sale.
    const auto line = [&](qint64 id, int n) {
        return GoodsLine::Of(*hall_.GoodsService->Catalogue().Find(id), n);
    };
    // Table charge first, then the goods sold with it. The first checkout has 2 × 3.5 + 7.5 = 14.5
    // of goods beside its charge of 40.
    const QList<QPair<QString, QList<GoodsLine>>> evening = {
        {"40", {line(cola, 2), line(chips, 1)}},
        {"65.5", {line(cola, 4), line(chalk, 2)}},
        {"30", {line(chips, 3)}},
    };
    QDateTime at(QDate(2026, 12, 24), QTime(19, 0));
    int table = 1;
    for (const auto& [charge, goods] : evening) {
        PaymentInput in;
        in.DueText = charge;
        in = OnGrandTotal(in, goods);
        // The clock follows the checkouts at 19:00, 19:30 and 20:00; after the loop, at has moved
        // on to 20:30 for the counter sale.
        hall_.Clock.SetWallClock(at);
        QVERIFY(hall_.Journal.Record(
            CheckoutEvent({"张三", table++, at.addSecs(-3600), 60, "40", charge},
                          std::get<Payment>(Settle(in)), goods),
            at));
        at = at.addSecs(1800);
    }
    {
        const QList<GoodsLine> goods = {line(cola, 1)};
        PaymentInput in;
        in.DueText = GoodsTotal(goods).Text();
        QVERIFY(hall_.GoodsService->CounterSale(goods, std::get<Payment>(Settle(in)), at, &error));
    }
    // The deliveries and sales since the last item was saved went through the services, not
    // through the editor, so it is loaded afresh before its picture.
    editor->Reload();
    editor->SelectItem(cola);
    shoot("goods-editor", editor);

    {
        StockCountDialog count(hall_.Shared, editor);
        count.show();
        // On paper 24 - 2 - 4 - 1 = 17 colas are left, so counting 21 gives a difference of 4; the
        // stock checked after saving is the counted figure.
        QVERIFY(count.SetCounted(cola, "21"));
        QVERIFY(count.SetCounted(chips, "12"));
        shoot("goods-stock-take", &count);
        QVERIFY(count.SaveCount());
    }
    QCOMPARE(hall_.GoodsService->Stock(cola), 21);
    {
        StockListDialog stock(hall_.Shared, editor);
        stock.show();
        shoot("goods-stock", &stock);
    }

    hall_.Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(23, 0)));
    ReportWindow report(hall_.Shared);
    report.show();
    report.SetRange(QDate(2026, 12, 24), QDate(2026, 12, 24));
    report.SetKind(ReportKind::GoodsByItem);
    QVERIFY(report.Refresh());
    // One row for each of the goods sold: 7 colas, 4 chips and 2 chalks, the counter sale's cola
    // included.
    QCOMPARE(report.Table().Rows.size(), 3);
    shoot("goods-report", &report);
    report.SetKind(ReportKind::GoodsByCategory);
    // There is no Refresh after this change of kind, so SetKind itself must bring the chart up to
    // date.
    QCOMPARE(report.Chart()->Values().size(), 3);
    shoot("goods-report-categories", &report);
    report.SetKind(ReportKind::Stock);
    shoot("goods-report-stock", &report);
}

QTEST_MAIN(GoodsOpenbox)
#include "goods_openbox.moc"
