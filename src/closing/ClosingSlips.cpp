/*
 * Turns the tallied figures of a shift or a day into printable slips, and a slip into the text
 * stored with its close. ShiftSlip and ShiftView share AddShiftBody, and the day slip reuses the
 * same takings, operator and goods sections, so a figure is worded alike wherever it appears. The
 * helpers append to the slip in call order, which is the order on paper, and each slip ends with
 * AddJournalFooter. Amounts stay in fen until Yuan formats them.
 */
#include "ClosingSlips.h"

#include "Money.h"

namespace ClosingSlips {
// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this source.
const QString kSlipDetail = QStringLiteral("单据");
}  // namespace ClosingSlips

namespace ClosingSlips {

namespace {

QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

void AddOperators(Slip* slip, const BooksTally& tally) {
    QList<QStringList> rows;
    for (const QString& name : tally.Operators()) {
        const BooksTally::Operator op = tally.ByOperator().value(name);
        // An operator with nothing to show in these columns gets no row. Counter sales do not
        // count here; AddOperatorGoods has a column for them.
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

// Each operator's table time and goods, where the shift or day sold goods.
void AddOperatorGoods(Slip* slip, const BooksTally& tally) {
    // Removed goods are enough to print the table, even when no goods were sold.
    if (tally.GoodsFen() == 0 && tally.Removed().isEmpty()) return;
    QList<QStringList> rows;
    for (const QString& name : tally.Operators()) {
        const BooksTally::Operator op = tally.ByOperator().value(name);
        if (op.Checkouts == 0 && op.CounterSales == 0 && op.Removed == 0) continue;
        rows.append({name, Yuan(op.TableFen), Yuan(op.GoodsFen), QString::number(op.CounterSales),
                     QString::number(op.Removed)});
    }
    if (rows.isEmpty()) return;
    slip->AddTable({QStringLiteral("操作员"), QStringLiteral("台费"), QStringLiteral("商品"),
                    QStringLiteral("零售笔数"), QStringLiteral("撤销")},
                   rows);
}

// Table time and goods apart and together, then what lowered the grand total to the
// takings: 台费 + 商品 − 抹零 − 优惠 − 少收 = 收款.
void AddTakings(Slip* slip, const BooksTally& t) {
    // The tally supplies every sum and nothing is added up here. For example 台费 100.00 and 商品
    // 30.00 make 130.00; less 抹零 0.50, 优惠 5.00 and 少收 4.50, the takings are 120.00.
    slip->AddPair(QStringLiteral("结账笔数"), QString::number(t.Checkouts()));
    // The counter sale lines appear only when there were such sales, while the other lines are
    // printed even at zero.
    if (t.CounterSales())
        slip->AddPair(QStringLiteral("零售笔数"), QString::number(t.CounterSales()));
    slip->AddPair(QStringLiteral("台费"), Yuan(t.TableFen()));
    slip->AddPair(QStringLiteral("商品"), Yuan(t.GoodsFen()));
    if (t.CounterSales()) {
        slip->AddPair(QStringLiteral("其中零售商品"), Yuan(t.CounterGoodsFen()));
    }
    slip->AddPair(QStringLiteral("台费与商品合计"), Yuan(t.GrandFen()));
    slip->AddPair(QStringLiteral("抹零"), Yuan(t.RoundOffFen()));
    slip->AddPair(QStringLiteral("优惠"), Yuan(t.DiscountFen()));
    slip->AddPair(QStringLiteral("少收"), Yuan(t.ShortFen()));
    slip->AddPair(QStringLiteral("收款合计"), Yuan(t.TakingsFen()));
    if (t.CounterSales()) {
        slip->AddPair(QStringLiteral("其中零售收款"), Yuan(t.CounterTakingsFen()));
    }
    // Voids are listed but not taken off the takings above; DaySlip prints the net figure on a
    // line of its own.
    slip->AddPair(QStringLiteral("作废"), Yuan(t.VoidsFen()));
}

// Goods taken off a table before its checkout, with the reason given.
void AddRemoved(Slip* slip, const BooksTally& t) {
    const QList<GoodsRemoved> removed = t.Removed();
    if (removed.isEmpty()) return;
    QList<QStringList> rows;
    for (const GoodsRemoved& r : removed) {
        rows.append(
            {QStringLiteral("%1号桌 %2").arg(r.Table).arg(r.When.toString(QStringLiteral("hh:mm"))),
             r.Goods.Name + QStringLiteral("×") + QString::number(r.Goods.Quantity),
             Yuan(r.AmountFen), r.Reason, r.Operator});
    }
    slip->AddText(QStringLiteral("撤销商品（结账前）："));
    slip->AddTable({QStringLiteral("桌台"), QStringLiteral("商品"), QStringLiteral("金额"),
                    QStringLiteral("原因"), QStringLiteral("操作员")},
                   rows);
}

// Tables ended by closing the program, and those discarded at the resume question with
// goods on them: their time and goods were never paid.
void AddEndedInUse(Slip* slip, const BooksTally& t) {
    const QList<TableAtEnd> ended = t.EndedInUse();
    if (ended.isEmpty()) return;
    QList<QStringList> rows;
    for (const TableAtEnd& table : ended) {
        // A table discarded at the resume question is marked 放弃, which tells it from one ended by
        // closing the program. The minutes are those the tally holds and do not run on to the time
        // of printing.
        rows.append({QString::number(table.Table) + QStringLiteral("号桌") +
                         (table.Discarded ? QStringLiteral("（放弃）") : QString()),
                     table.Opened.toString(QStringLiteral("MM-dd hh:mm")),
                     QString::number(table.Minutes), table.Operator,
                     table.Goods.isEmpty() ? QStringLiteral("—") : table.Goods});
    }
    slip->AddText(QStringLiteral("未结账关闭："));
    slip->AddTable({QStringLiteral("桌台"), QStringLiteral("开桌"), QStringLiteral("分钟"),
                    QStringLiteral("操作员"), QStringLiteral("商品")},
                   rows);
}

// The part common to the shift close and the view of the running shift: takings, cash, operators,
// and then the tables. The cash lines only itemise; the expected cash itself comes from the tally.
void AddShiftBody(Slip* slip, const ShiftState& state, const QDateTime& now) {
    const BooksTally& t = state.Shift();
    AddTakings(slip, t);
    slip->AddRule();
    slip->AddPair(QStringLiteral("备用金"), Yuan(t.FloatFen()));
    slip->AddPair(QStringLiteral("现金收款（收款减找零）"), Yuan(t.CashPaidFen()));
    // value() yields a default entry when the shift took no cash, so the lookup needs no check.
    const qint64 counterCash = t.ByMethod().value(BooksTally::CashMethod()).CounterFen;
    if (counterCash) slip->AddPair(QStringLiteral("其中零售现金"), Yuan(counterCash));
    slip->AddPair(QStringLiteral("存入"), Yuan(t.CashInFen()));
    slip->AddPair(QStringLiteral("支出"), Yuan(t.CashOutFen()));
    slip->AddPair(QStringLiteral("现金退款"),
                  Yuan(t.ByMethod().value(BooksTally::CashMethod()).RefundedFen));
    slip->AddPair(QStringLiteral("现金还款"),
                  Yuan(t.ByMethod().value(BooksTally::CashMethod()).RepaidFen));
    slip->AddPair(QStringLiteral("应有现金"), Yuan(t.ExpectedCashFen()));
    slip->AddRule();
    AddOperators(slip, t);
    AddOperatorGoods(slip, t);
    const QList<TableAtEnd> inUse = state.InUse();
    if (!inUse.isEmpty()) {
        QList<QStringList> rows;
        for (const TableAtEnd& table : inUse) {
            // Whole minutes, rounded down: opened at 20:00:00 and seen at 21:00:59 is 3659
            // seconds, so 60 minutes. An invalid opening time, or one later than now, gives 0.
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
    AddEndedInUse(slip, t);
    AddRemoved(slip, t);
}

}  // namespace

QString Yuan(qint64 fen) { return Money::FromFen(fen).FixedText(); }

void AddSlipText(JournalDetails* details, const Slip& slip) {
    const QString text = slip.PlainText();
    // The limit applies to the escaped text, since that is what takes up room in the journal line.
    if (JournalLine::Escape(text, true).size() <= kSlipTextBytes) {
        details->append({kSlipDetail, text});
        return;
    }
    // Only a shortened slip loses its blank lines; a text that fits is stored as it is.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Room for the closing note, whatever the count in it.
    const qsizetype room = kSlipTextBytes - 256;
    QString kept;
    qsizetype bytes = 0;
    int n = 0;
    for (; n < lines.size(); ++n) {
        const qsizetype more = JournalLine::Escape(lines[n] + QLatin1Char('\n'), true).size();
        // Stops at the first line that does not fit and does not look for shorter ones further on,
        // so what is kept is an unbroken beginning of the slip.
        if (bytes + more > room) break;
        bytes += more;
        kept += lines[n] + QLatin1Char('\n');
    }
    // n is the number of lines kept. With 900 lines and 850 kept, the note names 50 more.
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
    // The absence of problems is printed too, so a slip always says which of the two it found.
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
        // A method that was not counted shows dashes, which keeps it apart from one counted with a
        // difference of 0.00.
        if (l.Counted) {
            // Positive is too much money and negative too little. The word carries the sign, so
            // -2000 fen prints as 短款20.00.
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
    // What stays in the till is the counted cash less what is handed over: 800.00 counted and
    // 600.00 handed over leave 200.00.
    slip.AddPair(QStringLiteral("留作备用金"),
                 Yuan(count.CountedFen.value(BooksTally::CashMethod()) - count.HandedOverFen));
    AddJournalFooter(&slip, state.Shift());
    return slip;
}

// Changes nothing and needs no count, so it can be made at any moment of the shift; the last table
// lists expected amounts only.
Slip ShiftView(const ShiftState& state, const QDateTime& now) {
    Slip slip;
    slip.AddTitle(QStringLiteral("本班情况"));
    slip.AddPair(QStringLiteral("时间"), Stamp(now));
    AddShiftBody(&slip, state, now);
    QList<QStringList> rows;
    for (const QString& m : state.Shift().Methods()) {
        // Charges put on account bring in no money, so there is no amount to expect for them.
        if (m == QStringLiteral("挂账")) continue;
        rows.append({m, Yuan(state.Shift().ExpectedFen(m))});
    }
    slip.AddTable({QStringLiteral("方式"), QStringLiteral("应有")}, rows);
    AddJournalFooter(&slip, state.Shift());
    return slip;
}

Slip DaySlip(const BooksTally& day, const QDate& date, const QString& administrator,
             const QDateTime& now, const QStringList& lowStock) {
    Slip slip;
    slip.AddTitle(QStringLiteral("日结单"));
    slip.AddPair(QStringLiteral("营业日"), date.toString(QStringLiteral("yyyy-MM-dd")));
    slip.AddPair(QStringLiteral("日结人"), administrator);
    slip.AddPair(QStringLiteral("日结时间"), Stamp(now));
    AddTakings(&slip, day);
    // Takings of 1200.00 with voids of 50.00 give 1150.00.
    slip.AddPair(QStringLiteral("净收款"), Yuan(day.TakingsFen() - day.VoidsFen()));
    slip.AddRule();
    QList<QStringList> methods;
    // Unlike ShiftView, this lists what was paid by each method and leaves none out.
    for (const QString& m : day.Methods()) {
        methods.append({m, Yuan(day.ByMethod().value(m).PaidFen)});
    }
    slip.AddTable({QStringLiteral("方式"), QStringLiteral("收款")}, methods);
    QList<QStringList> tables;
    // Begin and end come from separate calls, so ByTable has to return a reference to one and the
    // same map.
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
    AddOperatorGoods(&slip, day);
    AddEndedInUse(&slip, day);
    AddRemoved(&slip, day);
    // The caller decides what is low; an empty list leaves out the heading as well.
    if (!lowStock.isEmpty()) {
        slip.AddText(QStringLiteral("库存不足："));
        for (const QString& line : lowStock) slip.AddText(line);
    }
    AddJournalFooter(&slip, day);
    return slip;
}

}  // namespace ClosingSlips
