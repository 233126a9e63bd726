#pragma once
// An evening at the hall as journal lines, written the way the books write them: numbered,
// with running totals and the business date of the start in force when each line is made.
// Steps are short texts so a test table reads like the hand-worked evening it checks.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "Books.h"
#include "BusinessDay.h"
#include "PaymentEvents.h"
#include "ShiftClose.h"

class Evening {
public:
    explicit Evening(const QString& cashier = QStringLiteral("张三")) : cashier_(cashier) {}

    void SetCashier(const QString& name) { cashier_ = name; }
    void SetDayStart(int minutes) { dayStart_ = minutes; }
    QList<JournalLine> Lines() const { return lines_; }

    JournalLine Add(const QString& when, JournalEvent e) {
        if (e.Operator.isEmpty()) e.Operator = cashier_;
        JournalLine l;
        l.Seq = lines_.size() + 1;
        l.When = At(when);
        l.BusinessDay = BusinessDay::Text(BusinessDay::Of(l.When, dayStart_));
        l.Kind = e.Kind;
        l.Operator = e.Operator;
        l.Table = e.Table;
        l.Amount = e.Amount;
        l.AmountFen = e.AmountFen;
        if (e.Kind == JournalKinds::kCheckout || e.Kind == JournalKinds::kCounterSale) {
            takings_ += e.AmountFen;
        }
        if (e.Kind == JournalKinds::kVoid) voids_ += e.AmountFen;
        l.TakingsFen = takings_;
        l.VoidsFen = voids_;
        l.Details = e.Details;
        l.Chain = QByteArray::number(l.Seq).rightJustified(64, 'a');
        lines_.append(l);
        return l;
    }

    // "pay T DUE RECEIVED [METHOD] [METHOD2 AMOUNT2]" settles table T opened an hour
    // before; "open T", "float X", "in X", "out X", "void N yes|no [METHOD]" (N-th checkout),
    // "repay NAME X METHOD", "end T" (program ended with the table in use).
    void Step(const QString& when, const QString& step) {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString& verb = w[0];
        if (verb == "open") {
            JournalEvent e;
            e.Kind = JournalKinds::kTableOpened;
            e.Table = w[1].toInt();
            e.Details = {{"开桌", At(when).toString("yyyy-MM-dd hh:mm:ss")}};
            Add(when, e);
        } else if (verb == "pay") {
            PaymentInput in;
            in.DueText = w[2];
            in.ReceivedText = w[3] == "-" ? QString() : w[3];
            if (w.size() > 4) in.Method = *MethodFromText(w[4]);
            if (in.Method == PayMethod::OnAccount) in.AccountName = QStringLiteral("王五");
            if (w.size() > 6) {
                in.SecondMethod = *MethodFromText(w[5]);
                in.SecondText = w[6];
            }
            const auto settled = Settle(in);
            Q_ASSERT(std::holds_alternative<Payment>(settled));
            CheckoutFacts facts{cashier_, w[1].toInt(), At(when).addSecs(-3600), 60, "60", w[2]};
            checkouts_.append(Add(when, CheckoutEvent(facts, std::get<Payment>(settled))));
        } else if (verb == "float") {
            Add(when, FloatEvent(cashier_, *Money::FromText(w[1])));
        } else if (verb == "in" || verb == "out") {
            Add(when, CashMoveEvent(verb == "in" ? JournalKinds::kCashIn : JournalKinds::kCashOut,
                                    cashier_, *Money::FromText(w[1]), QStringLiteral("零钱")));
        } else if (verb == "void") {
            const JournalLine& c = checkouts_.at(w[1].toInt() - 1);
            Add(when, VoidEvent(QStringLiteral("管理员"), c, QStringLiteral("输错"), w[2] == "yes",
                                w.size() > 3 ? *MethodFromText(w[3]) : PayMethod::Cash));
        } else if (verb == "repay") {
            Add(when,
                RepaymentEvent(cashier_, w[1], *Money::FromText(w[2]), *MethodFromText(w[3])));
        } else if (verb == "end") {
            JournalEvent e;
            e.Kind = JournalKinds::kEndedInUse;
            e.Table = w[1].toInt();
            e.Details = {{"开桌", At(when).addSecs(-1800).toString("yyyy-MM-dd hh:mm:ss")},
                         {"分钟", "30"}};
            Add(when, e);
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }

    static QDateTime At(const QString& when) {
        return QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd hh:mm"));
    }

private:
    QString cashier_;
    int dayStart_ = BusinessDay::kDefaultStartMinutes;
    QList<JournalLine> lines_;
    QList<JournalLine> checkouts_;
    qint64 takings_ = 0;
    qint64 voids_ = 0;
};
