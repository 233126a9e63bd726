#pragma once
// The figures of a run of journal lines, gathered in one pass: what a shift close, a day
// close and the owner's reports print. Every sum is in fen; nothing is read from the clock:
// a line counts where its sequence number and its stored business date put it.
//
// Expected cash in the drawer = the float confirmed at the hand-over + cash paid (what the
// checkouts counted in cash: received minus change) + cash put in − cash taken out − cash
// refunded by voids + 挂账 repaid in cash. The other methods are expected as paid, repaid
// and refunded by them; 挂账 is expected nowhere: it is owed.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "JournalLine.h"

namespace ClosingKinds {
inline const QString kShiftClose = QStringLiteral("交班");
inline const QString kDayClose = QStringLiteral("日结");
// The 备用金 line that confirms the float at the hand-over carries this detail as 是.
inline const QString kFloatDetail = QStringLiteral("接班");
}  // namespace ClosingKinds

struct TableAtEnd {
    int Table = 0;
    QDateTime Opened;
    qint64 Minutes = 0;
    QString Operator;
    qint64 Seq = 0;
};

class BooksTally {
public:
    // The start of the business day for lines written before the journal stored their
    // business date.
    explicit BooksTally(int dayStartMinutes = 360) : dayStart_(dayStartMinutes) {}

    void Visit(const JournalLine& line);

    struct Method {
        qint64 PaidFen = 0;      // counted by checkouts
        qint64 RepaidFen = 0;    // 还款 by this method
        qint64 RefundedFen = 0;  // voids refunded by this method
        int Checkouts = 0;
    };
    struct Operator {
        qint64 TakingsFen = 0;
        int Checkouts = 0;
        qint64 ShortFen = 0;     // 少收 at their checkouts
        qint64 RoundOffFen = 0;  // 抹零
        qint64 DiscountFen = 0;  // 优惠
        qint64 VoidedFen = 0;    // their checkouts voided (by whoever)
        int Voided = 0;
        int EndedInUse = 0;  // tables ended by closing the program while logged in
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
