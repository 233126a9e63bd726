#pragma once
// The figures of a run of journal lines, gathered in one pass: what a shift close, a day
// close and the owner's reports print. Every sum is in fen; nothing is read from the clock:
// a line counts where its sequence number and its stored business date put it.
//
// Expected cash in the drawer = the float confirmed at the hand-over + cash paid (what the
// checkouts counted in cash: received minus change) + cash put in − cash taken out − cash
// refunded by voids + 挂账 repaid in cash + counter sales (零售) paid in cash. The other
// methods are expected as paid, repaid and refunded by them; 挂账 is expected nowhere: it
// is owed.
//
// Goods and table time are counted apart and together: a checkout's 台费 (the table's
// charge) and 商品合计 (its goods) make its 总计, the grand total the payment was reckoned
// on; a counter sale is goods only. 抹零, 优惠 and 少收 lower the grand total as one, so
// they are not split between the two: takings = 台费 + 商品 − 抹零 − 优惠 − 少收.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "GoodsLine.h"
#include "JournalLine.h"

namespace ClosingKinds {
extern const QString kShiftClose;  // 交班
extern const QString kDayClose;    // 日结
// The 备用金 line that confirms the float at the hand-over carries this detail as 是.
extern const QString kFloatDetail;  // 接班
}  // namespace ClosingKinds

struct TableAtEnd {
    int Table = 0;
    QDateTime Opened;
    qint64 Minutes = 0;
    QString Operator;
    qint64 Seq = 0;
    // The goods that were on the table, as its line names them ("可乐×2、花生×1").
    QString Goods;
    bool Discarded = false;  // discarded at the resume question, not ended by closing
};

// A goods line taken off a table before its checkout.
struct GoodsRemoved {
    qint64 Seq = 0;
    QDateTime When;
    int Table = 0;
    QString Operator;
    GoodsLine Goods;
    qint64 AmountFen = 0;  // as the line gives it
    QString Reason;
};

class BooksTally {
public:
    // The start of the business day for lines written before the journal stored their
    // business date.
    explicit BooksTally(int dayStartMinutes = 360) : dayStart_(dayStartMinutes) {}

    void Visit(const JournalLine& line);

    struct Method {
        qint64 PaidFen = 0;      // counted by checkouts and counter sales
        qint64 RepaidFen = 0;    // 还款 by this method
        qint64 RefundedFen = 0;  // voids refunded by this method
        int Checkouts = 0;       // checkouts and counter sales paid (in part) by it
        qint64 CounterFen = 0;   // of PaidFen, by counter sales
    };
    struct Operator {
        qint64 TakingsFen = 0;
        int Checkouts = 0;
        qint64 ShortFen = 0;     // 少收 at their checkouts
        qint64 RoundOffFen = 0;  // 抹零
        qint64 DiscountFen = 0;  // 优惠
        qint64 VoidedFen = 0;    // their checkouts voided (by whoever)
        int Voided = 0;
        int EndedInUse = 0;   // tables ended by closing the program while logged in
        qint64 TableFen = 0;  // 台费 of their checkouts
        qint64 GoodsFen = 0;  // goods of their checkouts and counter sales
        int CounterSales = 0;
        int Removed = 0;  // goods lines they took off a table before the checkout
    };
    struct Table {
        qint64 TakingsFen = 0;
        int Checkouts = 0;
        qint64 Minutes = 0;  // minutes in use of the checkouts
    };
    struct Day {
        qint64 TakingsFen = 0;
        qint64 VoidsFen = 0;
        int Checkouts = 0;
        qint64 TableFen = 0;
        qint64 GoodsFen = 0;
        int CounterSales = 0;
    };

    qint64 FirstSeq() const { return firstSeq_; }
    qint64 LastSeq() const { return lastSeq_; }
    QByteArray LastChain() const { return lastChain_; }
    int Lines() const { return lines_; }

    qint64 TakingsFen() const { return takingsFen_; }
    qint64 VoidsFen() const { return voidsFen_; }
    // The grand totals of the journal after the last line visited.
    qint64 GrandTakingsFen() const { return grandTakingsFen_; }
    qint64 GrandVoidsFen() const { return grandVoidsFen_; }
    qint64 ShortFen() const { return shortFen_; }
    qint64 RoundOffFen() const { return roundOffFen_; }
    qint64 DiscountFen() const { return discountFen_; }
    int Checkouts() const { return checkouts_; }
    int Voids() const { return voids_; }

    // 台费 of the checkouts; goods of the checkouts and the counter sales; the two together.
    qint64 TableFen() const { return tableFen_; }
    qint64 GoodsFen() const { return goodsFen_; }
    qint64 GrandFen() const { return tableFen_ + goodsFen_; }
    int CounterSales() const { return counterSales_; }
    // Paid by the counter sales (part of TakingsFen) and their goods (part of GoodsFen).
    qint64 CounterTakingsFen() const { return counterTakingsFen_; }
    qint64 CounterGoodsFen() const { return counterGoodsFen_; }
    QList<GoodsRemoved> Removed() const { return removed_; }

    // Goods sold, item by item (by the catalogue's number): on tables and at the counter,
    // at the prices they were sold at. A void of a sale among the lines visited takes its
    // goods back out of the figures (not out of the stock: they were consumed).
    struct ItemSales {
        qint64 Item = 0;
        QString Name;      // as the last line named it
        QString Category;  // as a line named it, empty when none did
        qint64 Quantity = 0;
        qint64 AmountFen = 0;
        qint64 CounterQuantity = 0;  // of Quantity, at the counter
        qint64 VoidedQuantity = 0;
        qint64 VoidedFen = 0;
    };
    const QMap<qint64, ItemSales>& GoodsByItem() const { return items_; }

    qint64 FloatFen() const { return floatFen_; }
    qint64 CashInFen() const { return cashInFen_; }
    qint64 CashOutFen() const { return cashOutFen_; }
    qint64 CashPaidFen() const;
    qint64 ExpectedFen(const QString& method) const;
    qint64 ExpectedCashFen() const { return ExpectedFen(CashMethod()); }

    // Methods seen, cash first, then in the order of the payment's choice.
    QStringList Methods() const;
    const QMap<QString, Method>& ByMethod() const { return methods_; }
    const QMap<QString, Operator>& ByOperator() const { return operators_; }
    const QMap<int, Table>& ByTable() const { return tables_; }
    const QMap<QDate, Day>& ByDay() const { return days_; }
    // Takings by the hour of the day of the checkout (0..23).
    const QMap<int, qint64>& TakingsByHour() const { return hours_; }
    // Minutes tables were in use in each hour of the day (0..23), from the checkouts'
    // opening and finishing times.
    const QMap<int, qint64>& MinutesInUseByHour() const { return useByHour_; }
    QList<TableAtEnd> EndedInUse() const { return endedInUse_; }
    // The journal's own problems recorded in these lines: (sequence number, text).
    QList<QPair<qint64, QString>> Problems() const { return problems_; }
    // Operators in the order they first wrote a line.
    QStringList Operators() const { return operatorOrder_; }

    static QString CashMethod();
    static qint64 Fen(const JournalLine& line, const QString& detail);

private:
    void noteOperator(const QString& name);
    // A checkout or a counter sale: the payment, by method and operator.
    void visitPayment(const JournalLine& line, Operator& op);

    int dayStart_;
    qint64 firstSeq_ = 0;
    qint64 lastSeq_ = 0;
    QByteArray lastChain_;
    int lines_ = 0;
    qint64 takingsFen_ = 0;
    qint64 voidsFen_ = 0;
    qint64 grandTakingsFen_ = 0;
    qint64 grandVoidsFen_ = 0;
    qint64 shortFen_ = 0;
    qint64 roundOffFen_ = 0;
    qint64 discountFen_ = 0;
    int checkouts_ = 0;
    int voids_ = 0;
    qint64 tableFen_ = 0;
    qint64 goodsFen_ = 0;
    int counterSales_ = 0;
    qint64 counterTakingsFen_ = 0;
    qint64 counterGoodsFen_ = 0;
    QList<GoodsRemoved> removed_;
    QMap<qint64, ItemSales> items_;
    // The goods of each sale visited, by its sequence number, for a void that follows.
    QHash<qint64, QList<GoodsLine>> sold_;
    qint64 floatFen_ = 0;
    qint64 cashInFen_ = 0;
    qint64 cashOutFen_ = 0;
    QMap<QString, Method> methods_;
    QMap<QString, Operator> operators_;
    QMap<int, Table> tables_;
    QMap<QDate, Day> days_;
    QMap<int, qint64> hours_;
    QMap<int, qint64> useByHour_;
    QList<TableAtEnd> endedInUse_;
    QList<QPair<qint64, QString>> problems_;
    QStringList operatorOrder_;
};
