#include "ReportTables.h"

#include "ClosingSlips.h"

namespace {

using ClosingSlips::Yuan;
const QList<CsvColumn> kTextThenFigures = {CsvColumn::Text,   CsvColumn::Figure, CsvColumn::Figure,
                                           CsvColumn::Figure, CsvColumn::Figure, CsvColumn::Figure,
                                           CsvColumn::Figure};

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
            break;
    }
    return QStringLiteral("桌台使用");
}

QList<ReportKind> AllReports() {
    return {ReportKind::ByDay,    ReportKind::ByShift, ReportKind::ByCashier, ReportKind::ByTable,
            ReportKind::ByMethod, ReportKind::ByHour,  ReportKind::Losses,    ReportKind::TableUse};
}

ReportTable BuildReport(ReportKind kind, const BooksTally& t, const QList<ShiftTakings>& shifts,
                        const QDate& from, const QDate& to) {
    ReportTable r;
    r.Title = ReportName(kind);
    r.Kinds = kTextThenFigures;
    const int days = std::max<qint64>(1, from.daysTo(to) + 1);
    switch (kind) {
        case ReportKind::ByDay:
            r.Header = {"营业日", "笔数", "收款", "作废", "净收款"};
            for (QDate d = from; d <= to; d = d.addDays(1)) {
                const BooksTally::Day day = t.ByDay().value(d);
                r.Rows.append({d.toString("yyyy-MM-dd"), QString::number(day.Checkouts),
                               Yuan(day.TakingsFen), Yuan(day.VoidsFen),
                               Yuan(day.TakingsFen - day.VoidsFen)});
            }
            r.ChartColumn = 2;
            r.ChartTitle = QStringLiteral("每日收款（元）");
            break;
        case ReportKind::ByShift:
            r.Header = {"交班", "交班人", "笔数", "收款", "作废"};
            r.Kinds = {CsvColumn::Text, CsvColumn::Text, CsvColumn::Figure, CsvColumn::Figure,
                       CsvColumn::Figure};
            for (const ShiftTakings& s : shifts) {
                r.Rows.append(
                    {s.CloseSeq ? s.Closed.toString("MM-dd hh:mm") : QStringLiteral("未交班"),
                     s.Operator, QString::number(s.Checkouts), Yuan(s.TakingsFen),
                     Yuan(s.VoidsFen)});
            }
            break;
        case ReportKind::ByCashier:
            r.Header = {"收银员", "笔数", "收款", "少收", "抹零", "优惠"};
            for (const QString& name : t.Operators()) {
                const BooksTally::Operator op = t.ByOperator().value(name);
                if (!op.Checkouts) continue;
                r.Rows.append({name, QString::number(op.Checkouts), Yuan(op.TakingsFen),
                               Yuan(op.ShortFen), Yuan(op.RoundOffFen), Yuan(op.DiscountFen)});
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
            r.Header = {"支付方式", "笔数", "收款", "还款", "退款"};
            for (const QString& m : t.Methods()) {
                const BooksTally::Method mm = t.ByMethod().value(m);
                r.Rows.append({m, QString::number(mm.Checkouts), Yuan(mm.PaidFen),
                               Yuan(mm.RepaidFen), Yuan(mm.RefundedFen)});
            }
            r.ChartColumn = 2;
            r.ChartTitle = QStringLiteral("各支付方式收款（元）");
            break;
        case ReportKind::ByHour:
            r.Header = {"钟点", "收款", "平均在用桌数"};
            for (int h = 0; h < 24; ++h) {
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
                if (!op.Voided && !op.ShortFen && !op.EndedInUse) continue;
                r.Rows.append({name, QString::number(op.Voided), Yuan(op.VoidedFen),
                               Yuan(op.ShortFen), QString::number(op.EndedInUse)});
            }
            break;
        case ReportKind::TableUse:
            r.Header = {"桌台", "使用分钟", "营业分钟", "使用率%"};
            for (auto it = t.ByTable().cbegin(); it != t.ByTable().cend(); ++it) {
                const qint64 open = 24 * 60 * days;
                r.Rows.append({QString::number(it.key()) + QStringLiteral("号桌"),
                               QString::number(it.value().Minutes), QString::number(open),
                               Yuan(it.value().Minutes * 10000 / open)});
            }
            r.ChartColumn = 1;
            r.ChartTitle = QStringLiteral("各桌使用分钟");
            break;
    }
    return r;
}

CsvTable ReportTable::Csv() const {
    CsvTable csv(Header, Kinds);
    for (const QStringList& row : Rows) csv.AddRow(row);
    return csv;
}

Slip ReportTable::AsSlip(const QDate& from, const QDate& to) const {
    Slip slip;
    slip.AddTitle(QStringLiteral("报表：") + Title);
    slip.AddPair(QStringLiteral("营业日"),
                 from.toString("yyyy-MM-dd") + QStringLiteral(" 至 ") + to.toString("yyyy-MM-dd"));
    slip.AddTable(Header, Rows);
    return slip;
}
