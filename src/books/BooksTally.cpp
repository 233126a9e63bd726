/*
 * Turns journal lines, passed to Visit one by one in journal order, into the sums a close or
 * report reads afterwards. Visit sorts each line by its kind; the two kinds of sale share
 * visitPayment, which spreads one payment over methods, operator, business day, hour and items.
 * Sales also leave their goods in sold_, so that a later void can find them by sequence number; a
 * void seen before its sale would miss them. Voids gather in figures of their own and do not lower
 * the takings. ExpectedFen combines the sums only when asked.
 */
#include "BooksTally.h"

#include "Books.h"
#include "BusinessDay.h"
#include "Payment.h"
#include "PaymentEvents.h"

namespace ClosingKinds {
const QString kShiftClose = QStringLiteral("交班");
const QString kDayClose = QStringLiteral("日结");
const QString kFloatDetail = QStringLiteral("接班");
}  // namespace ClosingKinds

namespace {

const QStringList kParts = {QStringLiteral("1"), QStringLiteral("2")};
const QString kOpenedDetail = QStringLiteral("开桌");
const QString kMinutesDetail = QStringLiteral("分钟");

// Text that does not parse gives an invalid QDateTime, so a table's line is still listed when its
// opening time cannot be read.
QDateTime DateTimeOf(const QString& text) {
    QDate date;
    QTime time;
    return BusinessDay::ParseDateTime(text, &date, &time) ? JournalLine::LocalTime(date, time)
                                                          : QDateTime();
}

}  // namespace

QString BooksTally::CashMethod() { return MethodText(PayMethod::Cash); }

// Text that is not a whole number, empty text included, counts as 0, because toLongLong returns 0
// when it fails.
qint64 BooksTally::Fen(const JournalLine& line, const QString& detail) {
    return line.Detail(detail + MoneyDetails::kFen).toLongLong();
}

// The map sorts by name, so the list beside it keeps the order of first appearance. Call this
// before operators_[name]: the subscript would insert the name itself, and the name would then
// never reach operatorOrder_.
void BooksTally::noteOperator(const QString& name) {
    if (!operators_.contains(name)) {
        operators_.insert(name, Operator());
        operatorOrder_.append(name);
    }
}

// The caller notes the operator first and passes the entry in operators_, so the sums here go to
// the hall and to that operator alike. The checkout counts of the hall and the operator are left
// to Visit, while the counts of counter sales are made here.
void BooksTally::visitPayment(const JournalLine& line, Operator& op) {
    using namespace MoneyDetails;
    const bool counter = line.Kind == JournalKinds::kCounterSale;
    takingsFen_ += line.AmountFen;
    op.TakingsFen += line.AmountFen;
    const qint64 shortFen = Fen(line, kShort);
    const qint64 roundOff = Fen(line, kRoundOff);
    const qint64 discount = Fen(line, kDiscount);
    shortFen_ += shortFen;
    roundOffFen_ += roundOff;
    discountFen_ += discount;
    op.ShortFen += shortFen;
    op.RoundOffFen += roundOff;
    op.DiscountFen += discount;
    // A payment may be split in two, each part under its numbered details; a part without a method
    // was not used. 30.00 by one method and 20.00 by another add 3000 and 2000 fen to two entries.
    for (const QString& n : kParts) {
        const QString method = line.Detail(kMethod + n);
        if (method.isEmpty()) continue;
        Method& m = methods_[method];
        const qint64 paid = Fen(line, kAmount + n);
        m.PaidFen += paid;
        if (counter) m.CounterFen += paid;
        ++m.Checkouts;
    }
    const BilledGoods billed = GoodsOf(line);
    const qint64 table = billed.TableCharge.Fen();
    const qint64 goods = billed.Goods.Fen();
    tableFen_ += table;
    goodsFen_ += goods;
    op.TableFen += table;
    op.GoodsFen += goods;
    // The day is the business date but the hour below is the clock's: with a 06:00 start, a sale
    // at 01:30 on the 5th counts in the day of the 4th and in hour 1.
    Day& d = days_[BusinessDay::OfLine(line, dayStart_)];
    d.TakingsFen += line.AmountFen;
    d.TableFen += table;
    d.GoodsFen += goods;
    hours_[line.When.time().hour()] += line.AmountFen;
    for (const GoodsLine& g : billed.Lines) {
        ItemSales& item = items_[g.ItemId];
        item.Item = g.ItemId;
        item.Name = g.Name;
        // A line without a category must not wipe the one an earlier line gave.
        if (!g.Category.isEmpty()) item.Category = g.Category;
        item.Quantity += g.Quantity;
        item.AmountFen += g.Amount().Fen();
        if (counter) item.CounterQuantity += g.Quantity;
    }
    if (!billed.Lines.isEmpty()) sold_.insert(line.Seq, billed.Lines);
    if (counter) {
        ++counterSales_;
        counterTakingsFen_ += line.AmountFen;
        counterGoodsFen_ += goods;
        ++op.CounterSales;
        ++d.CounterSales;
    } else {
        ++d.Checkouts;
    }
}

void BooksTally::Visit(const JournalLine& line) {
    using namespace MoneyDetails;
    // Tested before lines_ is raised, so that only the first line sets firstSeq_.
    if (lines_ == 0) firstSeq_ = line.Seq;
    lastSeq_ = line.Seq;
    lastChain_ = line.Chain;
    ++lines_;
    // Copied, not added: these are running totals the journal carries in each line, so the last
    // line visited holds the right ones.
    grandTakingsFen_ = line.TakingsFen;
    grandVoidsFen_ = line.VoidsFen;

    const QString& kind = line.Kind;
    if (kind == JournalKinds::kCounterSale) {
        noteOperator(line.Operator);
        visitPayment(line, operators_[line.Operator]);
    } else if (kind == JournalKinds::kCheckout) {
        noteOperator(line.Operator);
        Operator& op = operators_[line.Operator];
        ++checkouts_;
        ++op.Checkouts;
        visitPayment(line, op);
        const qint64 minutes = line.Detail(kMinutesDetail).toLongLong();
        Table& t = tables_[line.Table];
        t.TakingsFen += line.AmountFen;
        ++t.Checkouts;
        t.Minutes += minutes;
        // The minutes charged, spread over the hours of the day they fell in (by the clock's
        // fields: no time zone is asked, a year of checkouts is read at every close).
        QDate openedDate;
        QTime opened;
        if (BusinessDay::ParseDateTime(line.Detail(kOpenedDetail), &openedDate, &opened) &&
            minutes > 0) {
            int hour = opened.hour();
            qint64 left = minutes;
            // The first slice runs only to the end of the opening hour, later ones are at most 60.
            // Opened at 22:40 for 95 minutes: 20 go to hour 22, 60 to hour 23 and 15 to hour 0.
            qint64 inHour = std::min<qint64>(left, 60 - opened.minute());
            while (left > 0) {
                useByHour_[hour] += inHour;
                left -= inHour;
                hour = (hour + 1) % 24;
                inHour = std::min<qint64>(left, 60);
            }
        }
    } else if (kind == JournalKinds::kVoid) {
        // When the voided sale lies before the first line visited, nothing is found and no item
        // changes, but the money below still counts as voided.
        const auto sold = sold_.constFind(line.Detail(Books::VoidedSeqDetail()).toLongLong());
        if (sold != sold_.cend()) {
            for (const GoodsLine& g : *sold) {
                items_[g.ItemId].VoidedQuantity += g.Quantity;
                items_[g.ItemId].VoidedFen += g.Amount().Fen();
            }
        }
        voidsFen_ += line.AmountFen;
        ++voids_;
        // The void is put down to the operator who made the checkout, as the line's detail names
        // them, not to the one who voided it.
        const QString cashier = line.Detail(kCheckoutOperator);
        noteOperator(cashier);
        operators_[cashier].VoidedFen += line.AmountFen;
        ++operators_[cashier].Voided;
        // A void that gave no money back must not lower what the method is expected to hold.
        if (line.Detail(kRefunded) == kYes) {
            methods_[line.Detail(kRefundMethod)].RefundedFen += line.AmountFen;
        }
        // Counted on the void's own business day, which may be later than the sale's.
        days_[BusinessDay::OfLine(line, dayStart_)].VoidsFen += line.AmountFen;
    } else if (kind == JournalKinds::kCashIn) {
        if (line.Detail(ClosingKinds::kFloatDetail) == kYes) {
            floatFen_ += line.AmountFen;
        } else {
            cashInFen_ += line.AmountFen;
        }
    } else if (kind == JournalKinds::kCashOut) {
        cashOutFen_ += line.AmountFen;
    } else if (kind == JournalKinds::kRepayment) {
        methods_[line.Detail(kMethod)].RepaidFen += line.AmountFen;
    } else if (kind == JournalKinds::kEndedInUse || kind == JournalKinds::kDiscarded) {
        const bool discarded = kind == JournalKinds::kDiscarded;
        const QString goods = GoodsListText(GoodsOf(line).Lines);
        // A table discarded at the resume question is named here for the goods it had: its
        // time is named already by the line of the program's end.
        if (discarded && goods.isEmpty()) return;
        noteOperator(line.Operator);
        if (!discarded) ++operators_[line.Operator].EndedInUse;
        endedInUse_.append({line.Table, DateTimeOf(line.Detail(kOpenedDetail)),
                            line.Detail(kMinutesDetail).toLongLong(), line.Operator, line.Seq,
                            goods, discarded});
    } else if (kind == JournalKinds::kGoodsRemoved) {
        noteOperator(line.Operator);
        ++operators_[line.Operator].Removed;
        GoodsRemoved r;
        r.Seq = line.Seq;
        r.When = line.When;
        r.Table = line.Table;
        r.Operator = line.Operator;
        r.Goods.ItemId = line.Detail(GoodsDetails::kItemId).toLongLong();
        r.Goods.Name = line.Detail(GoodsDetails::kItem);
        r.Goods.Category = line.Detail(GoodsDetails::kCategory);
        r.Goods.Unit = line.Detail(GoodsDetails::kUnit);
        r.Goods.Price = Money::FromFen(Fen(line, GoodsDetails::kPrice));
        r.Goods.Quantity = line.Detail(GoodsDetails::kQuantity).toInt();
        r.Goods.AddedSeq = line.Detail(GoodsDetails::kAddedSeq).toLongLong();
        r.AmountFen = Fen(line, GoodsDetails::kAmount);
        r.Reason = line.Detail(GoodsDetails::kReason);
        removed_.append(r);
    } else if (kind == JournalKinds::kProblem) {
        problems_.append({line.Seq, line.Detail(Books::ProblemDetail())});
    } else if (kind == JournalKinds::kLogin) {
        // A login alone puts an operator in the list, with zero figures if nothing else follows.
        noteOperator(line.Operator);
    }
}

qint64 BooksTally::CashPaidFen() const { return methods_.value(CashMethod()).PaidFen; }

// For cash with 50000 fen paid, 2000 repaid, 3000 refunded, a float of 20000, 1000 put in and 5000
// taken out, this gives 49000 + 16000 = 65000. value() returns a zeroed entry for a method not
// seen and, unlike the subscript, does not insert it.
qint64 BooksTally::ExpectedFen(const QString& method) const {
    if (method == MethodText(PayMethod::OnAccount)) return 0;
    const Method m = methods_.value(method);
    qint64 fen = m.PaidFen + m.RepaidFen - m.RefundedFen;
    if (method == CashMethod()) fen += floatFen_ + cashInFen_ - cashOutFen_;
    return fen;
}

// Cash is listed even if no line used it. Names in the journal that AllMethods does not give come
// last, in key order, so their money is not lost from a report; the empty name, which a line
// without a method detail would leave in the map, is skipped.
QStringList BooksTally::Methods() const {
    QStringList out = {CashMethod()};
    for (PayMethod m : AllMethods()) {
        const QString text = MethodText(m);
        if (text != CashMethod() && methods_.contains(text)) out.append(text);
    }
    for (auto it = methods_.cbegin(); it != methods_.cend(); ++it) {
        if (!out.contains(it.key()) && !it.key().isEmpty()) out.append(it.key());
    }
    return out;
}
