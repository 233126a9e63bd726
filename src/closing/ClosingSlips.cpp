#include "ClosingSlips.h"

#include "Money.h"

namespace ClosingSlips {

namespace {

QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

void AddOperators(Slip* slip, const BooksTally& tally) {
    QList<QStringList> rows;
    for (const QString& name : tally.Operators()) {
        const BooksTally::Operator op = tally.ByOperator().value(name);
        if (op.Checkouts == 0 && op.Voided == 0 && op.ShortFen == 0 && op.EndedInUse == 0) {
            continue;
        }
        rows.append({name, QString::number(op.Checkouts), Yuan(op.TakingsFen), Yuan(op.ShortFen),
                     Yuan(op.VoidedFen), QString::number(op.EndedInUse)});
    }
    if (rows.isEmpty()) return;
    slip->AddTable({QStringLiteral("操作员"), QStringLiteral("笔数"), QStringLiteral("收款"),
                    QStringLiteral("少收"), QStringLiteral("作废"), QStringLiteral("未结账关闭")},
                   rows);
}

void AddShiftBody(Slip* slip, const ShiftState& state, const QDateTime& now) {
    const BooksTally& t = state.Shift();
    slip->AddPair(QStringLiteral("结账笔数"), QString::number(t.Checkouts()));
    slip->AddPair(QStringLiteral("收款合计"), Yuan(t.TakingsFen()));
    slip->AddPair(QStringLiteral("作废"), Yuan(t.VoidsFen()));
    slip->AddPair(QStringLiteral("少收"), Yuan(t.ShortFen()));
    slip->AddPair(QStringLiteral("抹零"), Yuan(t.RoundOffFen()));
    slip->AddPair(QStringLiteral("优惠"), Yuan(t.DiscountFen()));
    slip->AddRule();
    slip->AddPair(QStringLiteral("备用金"), Yuan(t.FloatFen()));
    slip->AddPair(QStringLiteral("现金收款（收款减找零）"), Yuan(t.CashPaidFen()));
    slip->AddPair(QStringLiteral("存入"), Yuan(t.CashInFen()));
    slip->AddPair(QStringLiteral("支出"), Yuan(t.CashOutFen()));
    slip->AddPair(QStringLiteral("现金退款"),
                  Yuan(t.ByMethod().value(BooksTally::CashMethod()).RefundedFen));
    slip->AddPair(QStringLiteral("现金还款"),
                  Yuan(t.ByMethod().value(BooksTally::CashMethod()).RepaidFen));
    slip->AddPair(QStringLiteral("应有现金"), Yuan(t.ExpectedCashFen()));
    slip->AddRule();
    AddOperators(slip, t);
    const QList<TableAtEnd> inUse = state.InUse();
    if (!inUse.isEmpty()) {
        QList<QStringList> rows;
        for (const TableAtEnd& table : inUse) {
            const qint64 minutes =
                table.Opened.isValid() ? std::max<qint64>(0, table.Opened.secsTo(now) / 60) : 0;
            rows.append({QString::number(table.Table) + QStringLiteral("号桌"),
                         table.Opened.toString(QStringLiteral("MM-dd hh:mm")),
                         QString::number(minutes)});
        }
        slip->AddText(QStringLiteral("结转（使用中，由结账的班次收款）："));
        slip->AddTable({QStringLiteral("桌台"), QStringLiteral("开桌"), QStringLiteral("分钟")},
                       rows);
    }
    const QList<TableAtEnd> ended = t.EndedInUse();
    if (!ended.isEmpty()) {
        QList<QStringList> rows;
        for (const TableAtEnd& table : ended) {
            rows.append({QString::number(table.Table) + QStringLiteral("号桌"),
                         table.Opened.toString(QStringLiteral("MM-dd hh:mm")),
                         QString::number(table.Minutes), table.Operator});
        }
        slip->AddText(QStringLiteral("未结账关闭："));
        slip->AddTable({QStringLiteral("桌台"), QStringLiteral("开桌"), QStringLiteral("分钟"),
                        QStringLiteral("操作员")},
                       rows);
    }
}

}  // namespace

QString Yuan(qint64 fen) { return Money::FromFen(fen).FixedText(); }

void AddSlipText(JournalDetails* details, const Slip& slip) {
    const QString text = slip.PlainText();
    if (JournalLine::Escape(text, true).size() <= kSlipTextBytes) {
        details->append({kSlipDetail, text});
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Room for the closing note, whatever the count in it.
    const qsizetype room = kSlipTextBytes - 256;
    QString kept;
    qsizetype bytes = 0;
    int n = 0;
    for (; n < lines.size(); ++n) {
        const qsizetype more = JournalLine::Escape(lines[n] + QLatin1Char('\n'), true).size();
        if (bytes + more > room) break;
        bytes += more;
        kept += lines[n] + QLatin1Char('\n');
    }
    kept += QStringLiteral("……（另有 %1 行，见打印的单据）\n").arg(lines.size() - n);
    details->append({kSlipDetail, kept});
}

void AddJournalFooter(Slip* slip, const BooksTally& tally) {
    slip->AddRule();
    slip->AddPair(QStringLiteral("流水号"),
                  tally.Lines() ? QStringLiteral("%1-%2").arg(tally.FirstSeq()).arg(tally.LastSeq())
                                : QStringLiteral("无"));
    slip->AddPair(QStringLiteral("累计收款"), Yuan(tally.GrandTakingsFen()));
    slip->AddPair(QStringLiteral("累计作废"), Yuan(tally.GrandVoidsFen()));
    slip->AddPair(QStringLiteral("末行校验"), tally.Lines()
                                                  ? QString::fromLatin1(tally.LastChain().left(8))
                                                  : QStringLiteral("无"));
    const auto problems = tally.Problems();
    if (problems.isEmpty()) {
        slip->AddPair(QStringLiteral("账本问题"), QStringLiteral("无"));
    } else {
        slip->AddText(QStringLiteral("账本问题："));
        for (const auto& [seq, text] : problems) {
            slip->AddText(QStringLiteral("第%1行 %2").arg(seq).arg(text));
        }
    }
}

Slip ShiftSlip(const ShiftState& state, const QList<CountLine>& lines, const ShiftCount& count,
               const QString& operatorName, const QDateTime& now) {
    Slip slip;
    slip.AddTitle(QStringLiteral("交班单"));
    slip.AddPair(QStringLiteral("交班人"), operatorName);
    slip.AddPair(QStringLiteral("交班时间"), Stamp(now));
    AddShiftBody(&slip, state, now);
    QList<QStringList> rows;
    for (const CountLine& l : lines) {
        QString diff = QStringLiteral("—");
        if (l.Counted) {
            diff = l.DifferenceFen == 0  ? QStringLiteral("0.00")
                   : l.DifferenceFen > 0 ? QStringLiteral("长款") + Yuan(l.DifferenceFen)
                                         : QStringLiteral("短款") + Yuan(-l.DifferenceFen);
        }
        rows.append({l.Method, Yuan(l.ExpectedFen),
                     l.Counted ? Yuan(l.CountedFen) : QStringLiteral("—"), diff});
    }
    slip.AddTable({QStringLiteral("方式"), QStringLiteral("应有"), QStringLiteral("实点"),
                   QStringLiteral("差额")},
                  rows);
    slip.AddPair(QStringLiteral("上交"), Yuan(count.HandedOverFen));
    slip.AddPair(QStringLiteral("留作备用金"),
                 Yuan(count.CountedFen.value(BooksTally::CashMethod()) - count.HandedOverFen));
    AddJournalFooter(&slip, state.Shift());
    return slip;
}

Slip ShiftView(const ShiftState& state, const QDateTime& now) {
    Slip slip;
    slip.AddTitle(QStringLiteral("本班情况"));
    slip.AddPair(QStringLiteral("时间"), Stamp(now));
    AddShiftBody(&slip, state, now);
    QList<QStringList> rows;
    for (const QString& m : state.Shift().Methods()) {
        if (m == QStringLiteral("挂账")) continue;
        rows.append({m, Yuan(state.Shift().ExpectedFen(m))});
    }
    slip.AddTable({QStringLiteral("方式"), QStringLiteral("应有")}, rows);
    AddJournalFooter(&slip, state.Shift());
    return slip;
}

Slip DaySlip(const BooksTally& day, const QDate& date, const QString& administrator,
             const QDateTime& now) {
    Slip slip;
    slip.AddTitle(QStringLiteral("日结单"));
    slip.AddPair(QStringLiteral("营业日"), date.toString(QStringLiteral("yyyy-MM-dd")));
    slip.AddPair(QStringLiteral("日结人"), administrator);
    slip.AddPair(QStringLiteral("日结时间"), Stamp(now));
    slip.AddPair(QStringLiteral("结账笔数"), QString::number(day.Checkouts()));
    slip.AddPair(QStringLiteral("收款合计"), Yuan(day.TakingsFen()));
    slip.AddPair(QStringLiteral("作废"), Yuan(day.VoidsFen()));
    slip.AddPair(QStringLiteral("净收款"), Yuan(day.TakingsFen() - day.VoidsFen()));
    slip.AddPair(QStringLiteral("少收"), Yuan(day.ShortFen()));
    slip.AddRule();
    QList<QStringList> methods;
    for (const QString& m : day.Methods()) {
        methods.append({m, Yuan(day.ByMethod().value(m).PaidFen)});
    }
    slip.AddTable({QStringLiteral("方式"), QStringLiteral("收款")}, methods);
    QList<QStringList> tables;
    for (auto it = day.ByTable().cbegin(); it != day.ByTable().cend(); ++it) {
        tables.append({QString::number(it.key()) + QStringLiteral("号桌"),
                       QString::number(it.value().Checkouts), QString::number(it.value().Minutes),
                       Yuan(it.value().TakingsFen)});
    }
    if (!tables.isEmpty()) {
        slip.AddTable({QStringLiteral("桌台"), QStringLiteral("笔数"), QStringLiteral("分钟"),
                       QStringLiteral("收款")},
                      tables);
    }
    AddOperators(&slip, day);
    AddJournalFooter(&slip, day);
    return slip;
}

}  // namespace ClosingSlips
