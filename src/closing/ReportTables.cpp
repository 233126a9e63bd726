/*
 * Turns a tally of the journal, the shifts and the goods facts into one table of display texts.
 * BuildReport chooses header, rows, chart column and totals by kind; Csv and AsSlip then pass
 * those texts on without calculating again. Amounts are added up as whole fen and become text when
 * a cell is made. Cells, header, column kinds and ChartColumn are matched by position alone, so a
 * column added or moved in one must be changed in the others too.
 */
#include "ReportTables.h"

#include "ClosingSlips.h"

namespace {

using ClosingSlips::Yuan;

// The first `texts` columns are text, the rest figures.
QList<CsvColumn> Columns(int count, int texts = 1) {
    // Columns(9, 3) gives three Text kinds and then six Figure kinds. The kind decides how the CSV
    // guards a cell and whether the window aligns it to the right.
    QList<CsvColumn> out;
    for (int i = 0; i < count; ++i) out.append(i < texts ? CsvColumn::Text : CsvColumn::Figure);
    return out;
}

QString Count(qint64 n) { return QString::number(n); }

const QString kNoCategory = QStringLiteral("其他");

// The goods figures of one category or item: sold, of which at the counter, amount, voided,
// net.
struct Sold {
    qint64 Quantity = 0;
    qint64 Counter = 0;
    qint64 AmountFen = 0;
    qint64 VoidedQuantity = 0;
    qint64 VoidedFen = 0;
    void Add(const BooksTally::ItemSales& s) {
        Quantity += s.Quantity;
        Counter += s.CounterQuantity;
        AmountFen += s.AmountFen;
        VoidedQuantity += s.VoidedQuantity;
        VoidedFen += s.VoidedFen;
    }
    // The order must stay that of kSoldHeader. The last cell is the net: 1200 fen sold and 300
    // voided give 900.
    QStringList Cells() const {
        return {Count(Quantity),       Count(Counter),  Yuan(AmountFen),
                Count(VoidedQuantity), Yuan(VoidedFen), Yuan(AmountFen - VoidedFen)};
    }
};
const QStringList kSoldHeader = {"数量", "其中零售", "金额", "作废数量", "作废金额", "净额"};

// The catalogue's present category wins over the one in the journal, so an item moved to another
// category takes its earlier sales with it. An item the catalogue does not know, or knows without
// a category, falls back to the journal's, and then to kNoCategory.
QString CategoryOf(const BooksTally::ItemSales& s, const GoodsFacts& goods) {
    const QString now = goods.CategoryOf.value(s.Item);
    if (!now.isEmpty()) return now;
    return s.Category.isEmpty() ? kNoCategory : s.Category;
}

}  // namespace

QString ReportName(ReportKind kind) {
    switch (kind) {
        case ReportKind::ByDay:
            return QStringLiteral("按营业日");
        case ReportKind::ByShift:
            return QStringLiteral("按班次");
        case ReportKind::ByCashier:
            return QStringLiteral("按收银员");
        case ReportKind::ByTable:
            return QStringLiteral("按桌台");
        case ReportKind::ByMethod:
            return QStringLiteral("按支付方式");
        case ReportKind::ByHour:
            return QStringLiteral("按钟点");
        case ReportKind::Losses:
            return QStringLiteral("作废、少收与未结账关闭");
        case ReportKind::TableUse:
            return QStringLiteral("桌台使用");
        case ReportKind::GoodsByItem:
            return QStringLiteral("商品销售（按商品）");
        case ReportKind::GoodsByCategory:
            return QStringLiteral("商品销售（按类别）");
        // Stock leaves the switch for the return at the end, which also gives the function a value
        // on every path. There is no default case, so a compiler can warn when a new kind is left
        // out.
        case ReportKind::Stock:
            break;
    }
    return QStringLiteral("当前库存");
}

// The window fills its list in this order and turns a list index back into a kind through it. A
// kind missing here could not be chosen, and SetKind would find index -1 for it.
QList<ReportKind> AllReports() {
    return {ReportKind::ByDay,           ReportKind::ByShift,  ReportKind::ByCashier,
            ReportKind::ByTable,         ReportKind::ByMethod, ReportKind::ByHour,
            ReportKind::Losses,          ReportKind::TableUse, ReportKind::GoodsByItem,
            ReportKind::GoodsByCategory, ReportKind::Stock};
}

ReportTable BuildReport(ReportKind kind, const BooksTally& t, const QList<ShiftTakings>& shifts,
                        const QDate& from, const QDate& to, const GoodsFacts& goods) {
    ReportTable r;
    r.Title = ReportName(kind);
    // Both ends count: from the 1st to the 7th is 6 days apart, so 7. The floor of 1 keeps the
    // divisions below from dividing by zero when the range is reversed.
    const int days = std::max<qint64>(1, from.daysTo(to) + 1);
    switch (kind) {
        case ReportKind::ByDay:
            r.Header = {"营业日", "笔数", "收款", "作废", "净收款", "台费", "商品", "零售笔数"};
            // Walks the calendar and not the tally, so a day without business still gets a row of
            // zeros and a place in the chart. A reversed range gives no rows.
            for (QDate d = from; d <= to; d = d.addDays(1)) {
                const BooksTally::Day day = t.ByDay().value(d);
                r.Rows.append({d.toString("yyyy-MM-dd"), QString::number(day.Checkouts),
                               Yuan(day.TakingsFen), Yuan(day.VoidsFen),
                               Yuan(day.TakingsFen - day.VoidsFen), Yuan(day.TableFen),
                               Yuan(day.GoodsFen), Count(day.CounterSales)});
            }
            // Column 2 holds the takings before voids are taken off; the net is column 4.
            r.ChartColumn = 2;
            r.ChartTitle = QStringLiteral("每日收款（元）");
            break;
        case ReportKind::ByShift:
            r.Header = {"交班", "交班人", "笔数", "收款", "作废", "台费", "商品", "零售笔数"};
            // The cashier's name is in the second column, so two columns are text; the default at
            // the end would treat the name as a figure.
            r.Kinds = Columns(r.Header.size(), 2);
            for (const ShiftTakings& s : shifts) {
                // A CloseSeq of 0 marks a shift not closed yet, which has no closing time to
                // print.
                r.Rows.append(
                    {s.CloseSeq ? s.Closed.toString("MM-dd hh:mm") : QStringLiteral("未交班"),
                     s.Operator, QString::number(s.Checkouts), Yuan(s.TakingsFen), Yuan(s.VoidsFen),
                     Yuan(s.TableFen), Yuan(s.GoodsFen), Count(s.CounterSales)});
            }
            break;
        case ReportKind::ByCashier:
            r.Header = {"收银员", "笔数", "收款", "少收",    "抹零",
                        "优惠",   "台费", "商品", "零售笔数"};
            for (const QString& name : t.Operators()) {
                const BooksTally::Operator op = t.ByOperator().value(name);
                // Someone with neither checkouts nor counter sales gets no row here, but can still
                // appear under Losses, which tests other figures.
                if (!op.Checkouts && !op.CounterSales) continue;
                r.Rows.append({name, QString::number(op.Checkouts), Yuan(op.TakingsFen),
                               Yuan(op.ShortFen), Yuan(op.RoundOffFen), Yuan(op.DiscountFen),
                               Yuan(op.TableFen), Yuan(op.GoodsFen), Count(op.CounterSales)});
            }
            r.ChartColumn = 2;
            r.ChartTitle = QStringLiteral("收银员收款（元）");
            break;
        case ReportKind::ByTable:
            r.Header = {"桌台", "笔数", "分钟", "收款"};
            for (auto it = t.ByTable().cbegin(); it != t.ByTable().cend(); ++it) {
                r.Rows.append({QString::number(it.key()) + QStringLiteral("号桌"),
                               QString::number(it.value().Checkouts),
                               QString::number(it.value().Minutes), Yuan(it.value().TakingsFen)});
            }
            r.ChartColumn = 3;
            r.ChartTitle = QStringLiteral("各桌收款（元）");
            break;
        case ReportKind::ByMethod:
            r.Header = {"支付方式", "笔数", "收款", "还款", "退款", "其中零售"};
            for (const QString& m : t.Methods()) {
                const BooksTally::Method mm = t.ByMethod().value(m);
                r.Rows.append({m, QString::number(mm.Checkouts), Yuan(mm.PaidFen),
                               Yuan(mm.RepaidFen), Yuan(mm.RefundedFen), Yuan(mm.CounterFen)});
            }
            r.ChartColumn = 2;
            r.ChartTitle = QStringLiteral("各支付方式收款（元）");
            break;
        case ReportKind::ByHour:
            r.Header = {"钟点", "收款", "平均在用桌数"};
            for (int h = 0; h < 24; ++h) {
                // Average tables in use, in hundredths so that Yuan can print two decimals. Over 7
                // days an hour of the day has 420 minutes: 630 minutes in use give 630 * 100 / 420
                // = 150, or 1.5 tables. The division drops anything below a hundredth.
                const qint64 use = t.MinutesInUseByHour().value(h);
                r.Rows.append({QStringLiteral("%1时").arg(h, 2, 10, QLatin1Char('0')),
                               Yuan(t.TakingsByHour().value(h)),
                               ClosingSlips::Yuan(use * 100 / (60 * days))});
            }
            r.ChartColumn = 1;
            r.ChartTitle = QStringLiteral("各钟点收款（元）");
            break;
        case ReportKind::Losses:
            r.Header = {"收银员", "作废笔数", "作废", "少收", "未结账关闭"};
            for (const QString& name : t.Operators()) {
                const BooksTally::Operator op = t.ByOperator().value(name);
                // One void, shortfall or table ended in use is enough for a row; a cashier with
                // none of them is left out.
                if (!op.Voided && !op.ShortFen && !op.EndedInUse) continue;
                r.Rows.append({name, QString::number(op.Voided), Yuan(op.VoidedFen),
                               Yuan(op.ShortFen), QString::number(op.EndedInUse)});
            }
            break;
        case ReportKind::TableUse:
            r.Header = {"桌台", "使用分钟", "营业分钟", "使用率%"};
            for (auto it = t.ByTable().cbegin(); it != t.ByTable().cend(); ++it) {
                // The minutes open are whole days of 24 hours, not opening hours. The share is a
                // percentage in hundredths, again for Yuan: over 2 days, 720 of 2880 minutes give
                // 720 * 10000 / 2880 = 2500, or 25 percent.
                const qint64 open = 24 * 60 * days;
                r.Rows.append({QString::number(it.key()) + QStringLiteral("号桌"),
                               QString::number(it.value().Minutes), QString::number(open),
                               Yuan(it.value().Minutes * 10000 / open)});
            }
            r.ChartColumn = 1;
            r.ChartTitle = QStringLiteral("各桌使用分钟");
            break;
        case ReportKind::GoodsByItem: {
            r.Header = QStringList{"商品", "编号", "类别"} + kSoldHeader;
            // Name, number and category are text. The number is an identifier, so it is not
            // treated as a figure.
            r.Kinds = Columns(r.Header.size(), 3);
            Sold all;
            for (const BooksTally::ItemSales& s : t.GoodsByItem()) {
                // A fresh Sold for each row, while all gathers the same sales for the totals, so
                // the totals agree with the rows above them.
                Sold item;
                item.Add(s);
                all.Add(s);
                r.Rows.append(QStringList{s.Name, Count(s.Item), CategoryOf(s, goods)} +
                              item.Cells());
            }
            r.Totals = {{QStringLiteral("商品数量"), Count(all.Quantity)},
                        {QStringLiteral("商品金额"), Yuan(all.AmountFen)},
                        {QStringLiteral("作废金额"), Yuan(all.VoidedFen)},
                        {QStringLiteral("商品净额"), Yuan(all.AmountFen - all.VoidedFen)}};
            break;
        }
        case ReportKind::GoodsByCategory: {
            r.Header = QStringList{"类别"} + kSoldHeader;
            r.Kinds = Columns(r.Header.size());
            QMap<QString, Sold> byCategory;
            for (const BooksTally::ItemSales& s : t.GoodsByItem()) {
                // The first sale of a category creates a zeroed Sold, and the later ones add to
                // it.
                byCategory[CategoryOf(s, goods)].Add(s);
            }
            // The catalogue's order, then any category only the journal still names.
            QStringList order = goods.Categories;
            // QMap walks its keys sorted, so the categories missing from the catalogue come after
            // its own in that order. The check keeps a category already listed from getting a
            // second row.
            for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
                if (!order.contains(it.key())) order.append(it.key());
            }
            Sold all;
            for (const QString& c : order) {
                // A catalogue category without sales in the range gets no row. Testing first also
                // keeps the [] below from inserting an empty entry.
                if (!byCategory.contains(c)) continue;
                const Sold& s = byCategory[c];
                all.Quantity += s.Quantity;
                all.AmountFen += s.AmountFen;
                all.VoidedFen += s.VoidedFen;
                r.Rows.append(QStringList{c} + s.Cells());
            }
            r.Totals = {{QStringLiteral("商品金额"), Yuan(all.AmountFen)},
                        {QStringLiteral("商品净额"), Yuan(all.AmountFen - all.VoidedFen)}};
            // Column 0 is the category and the six sold columns follow, so 6 is the net amount.
            r.ChartColumn = 6;
            r.ChartTitle = QStringLiteral("各类商品净额（元）");
            break;
        }
        case ReportKind::Stock: {
            r.Header = StockList::Header();
            r.Kinds = Columns(r.Header.size(), StockList::TextColumns());
            // The last stock column is text although it stands after the figures, so it is set
            // back after Columns has marked it Figure. This relies on the header not being empty.
            r.Kinds.last() = CsvColumn::Text;
            for (const StockLine& s : goods.Stock) r.Rows.append(StockList::Cells(s));
            r.Totals = {
                {QStringLiteral("库存金额（按进价）"), Yuan(StockList::ValueFen(goods.Stock))}};
            // The line is added only when the count is not zero.
            if (const int n = StockList::WithoutCost(goods.Stock)) {
                r.Totals.append({QStringLiteral("未填进价的商品"), Count(n)});
            }
            break;
        }
    }
    // Reports that set no kinds above get the usual layout here: the first column text, the rest
    // figures. It also makes sure there is one kind per header cell.
    if (r.Kinds.size() != r.Header.size()) r.Kinds = Columns(r.Header.size());
    return r;
}

// Takes the header and rows only; the title and the totals are not in the CSV.
CsvTable ReportTable::Csv() const {
    CsvTable csv(Header, Kinds);
    for (const QStringList& row : Rows) csv.AddRow(row);
    return csv;
}

// The totals follow the table as label and value pairs, in the order BuildReport added them.
Slip ReportTable::AsSlip(const QDate& from, const QDate& to) const {
    Slip slip;
    slip.AddTitle(QStringLiteral("报表：") + Title);
    slip.AddPair(QStringLiteral("营业日"),
                 from.toString("yyyy-MM-dd") + QStringLiteral(" 至 ") + to.toString("yyyy-MM-dd"));
    slip.AddTable(Header, Rows);
    for (const auto& [label, value] : Totals) slip.AddPair(label, value);
    return slip;
}
