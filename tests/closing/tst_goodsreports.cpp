// The goods reports from a hall's journal and catalogue: goods sold by item and by
// category with their takings, and the stock list with its value at 进价 after deliveries,
// a counter sale and a stock-take difference. Each CSV is read back by Python's csv module
// and by sqlite3's .import, names with a comma, a quote and a leading "=" intact (the last
// never run as a formula), the totals equal to the report's; the charts show the report's
// figures. And the slips: table time and goods apart and together, goods taken off a table
// before its checkout with their reason, goods of tables ended or discarded.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ClosingButtons.h"
#include "ClosingSlips.h"
#include "GoodsAdminHall.h"
#include "GoodsEvening.h"
#include "PaymentEvents.h"
#include "ReportChart.h"
#include "ReportWindow.h"

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Python's csv module: the first column of every row and the fen sum of the named columns.
QJsonObject ReadCsv(const QString& path, const QStringList& columns) {
    const QString script = QStringLiteral(
        "import csv,sys,json,decimal\n"
        "rows=list(csv.DictReader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
        "first=list(rows[0].keys())[0] if rows else ''\n"
        "out={'names':[r[first] for r in rows]}\n"
        "for c in sys.argv[2:]:\n"
        "  out[c]=sum(int(decimal.Decimal(r[c] or '0')*100) for r in rows)\n"
        "print(json.dumps(out,ensure_ascii=False))\n");
    const QString out =
        Run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script, path} + columns);
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

qint64 Fen(const QString& yuan) { return Money::FromText(yuan)->Fen(); }

}  // namespace

class TestGoodsReports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void GoodsByItemReadBack();
    void GoodsByCategoryAndItsChart();
    void StockListWithItsValue();
    void SlipsCountGoodsApartAndTogether();
    void LowStockNamedAtLogin();

private:
    void sell(const QString& when, int table, const QString& charge,
              const QList<QPair<qint64, int>>& goods);

    GoodsAdminHall* hall_ = nullptr;
    qint64 cola_ = 0, quote_ = 0, formula_ = 0, beer_ = 0, chalk_ = 0;
    QTemporaryDir dir_;
};

void TestGoodsReports::init() {
    hall_ = new GoodsAdminHall;
    QVERIFY(hall_->Ok);
    cola_ = hall_->AddItem("可乐,大瓶", "饮料", "5.5", "瓶", "2.1", 5);
    quote_ = hall_->AddItem("他说\"好\"茶", "饮料", "8", "瓶", "", 0);
    formula_ = hall_->AddItem("=HYPERLINK(\"http://x\")", "零食", "3.3", "包", "1.25", 0);
    beer_ = hall_->AddItem("🍺 啤酒", "饮料", "9.9", "瓶", "4.5", 3);
    chalk_ = hall_->AddItem("巧克粉", "台球用品", "2", "块", "0.8", 20);
    QVERIFY(cola_ && quote_ && formula_ && beer_ && chalk_);
    QString error;
    const QDateTime at(QDate(2026, 12, 24), QTime(18, 5));
    QVERIFY(hall_->GoodsService->Deliver(cola_, 24, Money::FromText("2.1"), {}, at, &error));
    QVERIFY(hall_->GoodsService->Deliver(beer_, 12, Money::FromText("4.5"), {}, at, &error));
    QVERIFY(hall_->GoodsService->Deliver(quote_, 10, std::nullopt, {}, at, &error));
    QVERIFY(hall_->GoodsService->Deliver(chalk_, 30, std::nullopt, {}, at, &error));
}

void TestGoodsReports::cleanup() {
    delete hall_;
    hall_ = nullptr;
}

// A checkout of a table with goods, as the checkout records it (received: the grand total).
void TestGoodsReports::sell(const QString& when, int table, const QString& charge,
                            const QList<QPair<qint64, int>>& goods) {
    QList<GoodsLine> lines;
    for (const auto& [id, quantity] : goods) {
        lines.append(GoodsLine::Of(*hall_->GoodsService->Catalogue().Find(id), quantity));
    }
    PaymentInput in;
    in.DueText = charge;
    in = OnGrandTotal(in, lines);
    const QDateTime at = QDateTime::fromString(when, "yyyy-MM-dd hh:mm");
    hall_->Clock.SetWallClock(at);
    QVERIFY(
        hall_->Journal.Record(CheckoutEvent({"张三", table, at.addSecs(-3600), 60, "30", charge},
                                            std::get<Payment>(Settle(in)), lines),
                              at));
}

void TestGoodsReports::GoodsByItemReadBack() {
    sell("2026-12-24 19:00", 1, "30", {{cola_, 2}, {formula_, 3}});
    sell("2026-12-24 20:00", 2, "45", {{quote_, 1}, {cola_, 1}});
    sell("2026-12-25 01:30", 3, "20", {{beer_, 2}});  // the 24th's night
    sell("2026-12-25 19:00", 4, "10", {{cola_, 5}});  // another day: not in the report
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 25), QTime(20, 0)));
    ReportWindow report(hall_->Shared);
    report.SetRange(QDate(2026, 12, 24), QDate(2026, 12, 24));
    report.SetKind(ReportKind::GoodsByItem);
    QVERIFY(report.Refresh());
    const ReportTable& t = report.Table();
    QCOMPARE(t.Rows.size(), 4);
    // 可乐 2 + 1 at 5.5; the formula's 3 at 3.3; the tea 1 at 8; the beer 2 at 9.9.
    const qint64 goodsFen = Fen("16.5") + Fen("9.9") + Fen("8") + Fen("19.8");
    const int amount = t.Header.indexOf("金额");
    QCOMPARE(t.Rows[0].value(0), QStringLiteral("可乐,大瓶"));
    QCOMPARE(t.Rows[0].value(t.Header.indexOf("数量")), QStringLiteral("3"));
    QCOMPARE(t.Rows[0].value(amount), QStringLiteral("16.50"));
    QCOMPARE(t.Rows[0].value(t.Header.indexOf("类别")), QStringLiteral("饮料"));

    const QString csv = dir_.filePath("商品.csv");
    QVERIFY(report.ExportCsv(csv));
    if (QStandardPaths::findExecutable("python3").isEmpty()) QSKIP("no python3");
    const QJsonObject o = ReadCsv(csv, {"金额", "净额"});
    QVERIFY2(!o.isEmpty(), qPrintable(csv));
    const QJsonArray names = o.value("names").toArray();
    QCOMPARE(names.size(), 4);
    QCOMPARE(names.at(0).toString(), QStringLiteral("可乐,大瓶"));
    QVERIFY(names.contains(QStringLiteral("他说\"好\"茶")));
    // Never a formula for the spreadsheet: written with the apostrophe that keeps it text.
    QVERIFY(names.contains(QStringLiteral("'=HYPERLINK(\"http://x\")")));
    QVERIFY(names.contains(QStringLiteral("🍺 啤酒")));
    QCOMPARE(o.value("金额").toInteger(), goodsFen);
    QCOMPARE(o.value("净额").toInteger(), goodsFen);

    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) QSKIP("no sqlite3");
    const QString sums =
        Run("sqlite3", {":memory:", "-cmd", QStringLiteral(".import --csv '%1' t").arg(csv),
                        "SELECT COUNT(*), SUM(CAST(ROUND(金额*100) AS INTEGER)), SUM(数量), "
                        "SUM(商品 LIKE '=%') FROM t"});
    QCOMPARE(sums, QStringLiteral("4|%1|9|0").arg(goodsFen));
}

void TestGoodsReports::GoodsByCategoryAndItsChart() {
    sell("2026-12-24 19:00", 1, "30", {{cola_, 2}, {formula_, 3}, {chalk_, 1}});
    sell("2026-12-24 20:00", 2, "45", {{beer_, 1}});
    hall_->Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(20, 30)));
    // The second checkout voided: its goods leave the takings, not the stock.
    Books::CheckoutEntry second;
    QVERIFY(hall_->Journal.FindCheckout(hall_->Journal.LastSeq(), &second));
    QVERIFY(hall_->Journal.Record(VoidEvent("管理员", second.Line, "输错", true, PayMethod::Cash),
                                  hall_->Clock.Now()));
    ReportWindow report(hall_->Shared);
    report.SetRange(QDate(2026, 12, 24), QDate(2026, 12, 24));
    report.SetKind(ReportKind::GoodsByCategory);
    QVERIFY(report.Refresh());
    const ReportTable& t = report.Table();
    // The catalogue's order, the hall's own category after the standard ones.
    QStringList categories;
    for (const QStringList& row : t.Rows) categories.append(row.value(0));
    QCOMPARE(categories, (QStringList{"饮料", "零食", "台球用品"}));
    const int net = t.Header.indexOf("净额");
    const int voided = t.Header.indexOf("作废金额");
    QCOMPARE(t.Rows[0].value(t.Header.indexOf("金额")), QStringLiteral("20.90"));
    QCOMPARE(t.Rows[0].value(voided), QStringLiteral("9.90"));
    QCOMPARE(t.Rows[0].value(net), QStringLiteral("11.00"));
    QCOMPARE(t.Rows[1].value(net), QStringLiteral("9.90"));
    QCOMPARE(t.Rows[2].value(net), QStringLiteral("2.00"));
    QCOMPARE(t.ChartColumn, net);
    QCOMPARE(report.Chart()->Values(), (QList<double>{11.0, 9.9, 2.0}));
    QCOMPARE(report.Chart()->Categories(), categories);
    QVERIFY(report.Chart()->isVisibleTo(&report));
}

void TestGoodsReports::StockListWithItsValue() {
    QString error;
    // Two sold at the counter: 24 − 2 = 22 booked; 20 counted, the difference −2 recorded.
    QList<GoodsLine> lines = {GoodsLine::Of(*hall_->GoodsService->Catalogue().Find(cola_), 2)};
    PaymentInput in;
    in.DueText = GoodsTotal(lines).Text();
    in.ReceivedText = "20";
    const QDateTime at(QDate(2026, 12, 24), QTime(19, 0));
    QVERIFY(hall_->GoodsService->CounterSale(lines, std::get<Payment>(Settle(in)), at, &error));
    QVERIFY(hall_->GoodsService->StockTake(cola_, 20, at.addSecs(600), &error));
    // One sold before any was delivered: a stock below zero, worth nothing.
    lines = {GoodsLine::Of(*hall_->GoodsService->Catalogue().Find(formula_), 1)};
    in.DueText = GoodsTotal(lines).Text();
    QVERIFY(hall_->GoodsService->CounterSale(lines, std::get<Payment>(Settle(in)), at, &error));
    ReportWindow report(hall_->Shared);
    report.SetKind(ReportKind::Stock);
    QVERIFY(report.Refresh());
    const ReportTable& t = report.Table();
    const int stock = t.Header.indexOf("库存"), value = t.Header.indexOf("金额");
    QCOMPARE(t.Rows.size(), 5);
    QCOMPARE(t.Rows[0].value(stock), QStringLiteral("20"));
    QCOMPARE(t.Rows[0].value(value), QStringLiteral("42.00"));  // 20 × 2.1
    QCOMPARE(t.Rows[1].value(value), QString());                // no 进价: no value
    QCOMPARE(t.Rows[2].value(stock), QStringLiteral("-1"));     // the formula: none delivered
    QCOMPARE(t.Rows[2].value(value), QStringLiteral("0.00"));
    QCOMPARE(t.Rows[2].value(t.Header.indexOf("提示")), QStringLiteral("低于零"));
    QCOMPARE(t.Rows[3].value(value), QStringLiteral("54.00"));  // 12 × 4.5
    QCOMPARE(t.Rows[4].value(value), QStringLiteral("24.00"));  // 30 × 0.8
    const qint64 total = Fen("42") + Fen("54") + Fen("24");
    QCOMPARE(t.Totals.first().second, QStringLiteral("120.00"));
    QCOMPARE(hall_->GoodsService->StockValue().Fen(), total);

    const QString csv = dir_.filePath("库存.csv");
    QVERIFY(report.ExportCsv(csv));
    if (QStandardPaths::findExecutable("python3").isEmpty()) QSKIP("no python3");
    const QJsonObject o = ReadCsv(csv, {"金额"});
    QCOMPARE(o.value("金额").toInteger(), total);
}

void TestGoodsReports::SlipsCountGoodsApartAndTogether() {
    // Core only: the evening's lines, the slips made from them.
    GoodsEvening e;
    e.PlayAll({"18:06 float 100", "18:30 open 1", "18:40 remove 1 3*2 拿错了",
               "19:10 table 1 49.2 100 : 1*2 2*1", "20:30 counter 20 : 1*3", "20:40 open 2",
               "21:00 end 2 : 5*1", "21:05 discard 4 : 2*2"});
    ShiftState state;
    for (const JournalLine& l : e.Lines()) state.Visit(l);
    ShiftCount count;
    count.CountedFen.insert("现金", Fen("172.7"));
    const QDateTime now(QDate(2026, 12, 24), QTime(22, 0));
    const QString shift =
        ClosingSlips::ShiftSlip(state, state.Compare(count), count, "张三", now).PlainText();
    for (const QString& expected :
         {QStringLiteral("台费：49.20"), QStringLiteral("商品：23.50"),
          QStringLiteral("其中零售商品：10.50"), QStringLiteral("台费与商品合计：72.70"),
          QStringLiteral("收款合计：72.70"), QStringLiteral("其中零售收款：10.50"),
          QStringLiteral("其中零售现金：10.50"), QStringLiteral("应有现金：172.70"),
          QStringLiteral("撤销商品（结账前）"), QStringLiteral("拿错了"), QStringLiteral("中华×2"),
          QStringLiteral("90.00"), QStringLiteral("未结账关闭"), QStringLiteral("乐事薯片×1"),
          QStringLiteral("4号桌（放弃）"), QStringLiteral("花生×2")}) {
        QVERIFY2(shift.contains(expected), qPrintable(expected + "\n" + shift));
    }
    BooksTally day;
    for (const JournalLine& l : e.Lines()) day.Visit(l);
    const QString daySlip = ClosingSlips::DaySlip(day, QDate(2026, 12, 24), "管理员", now,
                                                  {QStringLiteral("可乐：库存 2瓶（预警 5）")})
                                .PlainText();
    for (const QString& expected :
         {QStringLiteral("台费：49.20"), QStringLiteral("商品：23.50"),
          QStringLiteral("净收款：72.70"), QStringLiteral("撤销商品（结账前）"),
          QStringLiteral("库存不足"), QStringLiteral("可乐：库存 2瓶（预警 5）")}) {
        QVERIFY2(daySlip.contains(expected), qPrintable(expected + "\n" + daySlip));
    }
}

void TestGoodsReports::LowStockNamedAtLogin() {
    // 可乐 24 against a level of 5: not named; after a stock-take of 5 it is (at the level),
    // with the formula (level 0, none delivered: at 0). The beer (12, level 3) never.
    QWidget window;
    window.setObjectName(QStringLiteral("Form1"));
    ClosingButtons buttons(hall_->Shared, &window);
    hall_->Login.LogOut();
    hall_->Prompts.asked.clear();
    hall_->Login.LogInCashier("张三");
    QString said = hall_->Prompts.Messages().join("\n");
    QVERIFY2(!said.contains("可乐"), qPrintable(said));
    QVERIFY2(said.contains("=HYPERLINK(\"http://x\")：库存 0包（预警 0）"), qPrintable(said));
    QString error;
    QVERIFY(hall_->GoodsService->StockTake(cola_, 5, hall_->Clock.Now(), &error));
    hall_->Login.LogOut();
    hall_->Prompts.asked.clear();
    hall_->Login.LogInCashier("张三");
    said = hall_->Prompts.Messages().join("\n");
    QVERIFY2(said.contains("库存: 以下商品库存不足"), qPrintable(said));
    QVERIFY2(said.contains("可乐,大瓶：库存 5瓶（预警 5）"), qPrintable(said));
    QVERIFY(!said.contains("啤酒"));
}

QTEST_MAIN(TestGoodsReports)
#include "tst_goodsreports.moc"
