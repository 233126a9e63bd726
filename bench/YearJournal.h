#pragma once
// A year (or any number of days) of a busy hall's journal for the bench programs: 200 events
// a day (openings, checkouts in cash, WeChat and vouchers with change, cash taken out, a
// void and a shift close at midday, a day close), numbered and chained as the books write
// them, from 2025-01-01.

#include <QFile>
#include <QString>

#include "BusinessDay.h"
#include "JournalLine.h"
#include "PaymentEvents.h"
#include "ShiftClose.h"

// The journal's length, or -1 when it could not be written.
inline qint64 WriteYear(const QString& path, int days) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    QByteArray chain = JournalHeader::NewStartValue();
    f.write(JournalHeader::Build(chain));
    qint64 seq = 0, takings = 0, voids = 0;
    const QDateTime first(QDate(2025, 1, 1), QTime(10, 0));
    auto write = [&](const QDateTime& when, JournalEvent e) {
        JournalLine l;
        l.Seq = ++seq;
        l.When = when;
        l.BusinessDay = BusinessDay::Text(BusinessDay::Of(when, 360));
        l.Kind = e.Kind;
        l.Operator = e.Operator.isEmpty() ? QStringLiteral("张三") : e.Operator;
        l.Table = e.Table;
        l.Amount = e.Amount;
        l.AmountFen = e.AmountFen;
        if (e.Kind == JournalKinds::kCheckout) takings += e.AmountFen;
        if (e.Kind == JournalKinds::kVoid) voids += e.AmountFen;
        l.TakingsFen = takings;
        l.VoidsFen = voids;
        l.Details = e.Details;
        f.write(l.Seal(chain));
        chain = l.Chain;
        return l;
    };
    const PayMethod methods[] = {PayMethod::Cash, PayMethod::WeChat, PayMethod::Voucher};
    for (int d = 0; d < days; ++d) {
        QDateTime t = first.addDays(d);
        for (int i = 0; i < 60; ++i) {
            t = t.addSecs(15 * 60);
            const int table = i % 10 + 1;
            JournalEvent open;
            open.Kind = JournalKinds::kTableOpened;
            open.Table = table;
            open.Details = {{"开桌", t.addSecs(-3600).toString("yyyy-MM-dd hh:mm:ss")}};
            write(t.addSecs(-3600), open);
            PaymentInput in;
            in.DueText = QString::number(30 + i % 50) + ".5";
            in.Method = methods[i % 3];
            in.ReceivedText = in.Method == PayMethod::Cash ? QStringLiteral("100") : QString();
            const JournalLine c =
                write(t, CheckoutEvent({"张三", table, t.addSecs(-3600), 60, "30", in.DueText},
                                       std::get<Payment>(Settle(in))));
            write(t, CashMoveEvent(JournalKinds::kCashOut, "张三", *Money::FromText("1"), "零钱"));
            if (i == 30) {
                write(t, VoidEvent("管理员", c, "输错", true, PayMethod::Cash));
                JournalEvent close;
                close.Kind = ClosingKinds::kShiftClose;
                write(t, close);
            }
        }
        write(t, DayCloseEvent("管理员", first.addDays(d).date(), 0, seq, chain));
    }
    return f.size();
}
