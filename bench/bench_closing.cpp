// The closes and the report window against a year of a busy hall's journal (200 events a
// day: openings, checkouts in cash, WeChat and vouchers with change, logins, cash moves, a
// void now and then, a shift close twice a day and a day close). Times, over repeated
// runs, the one pass a shift close or a login makes (ShiftState::Read) and the pass the
// report window makes for the whole year (ReadDays), median and p99, with the journal's
// size.
//
// bench_closing [days=365] [runs=15]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchStats.h"
#include "BusinessDay.h"
#include "JournalLine.h"
#include "PaymentEvents.h"
#include "ShiftClose.h"

namespace {

qint64 WriteYear(const QString& path, int days) {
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

QList<double> Times(int runs, const std::function<bool()>& op) {
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!op()) return {};
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? atoi(argv[1]) : 365;
    const int runs = argc > 2 ? atoi(argv[2]) : 15;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("流水.txt"));
    const qint64 size = WriteYear(path, days);
    Result(QStringLiteral("journal_bytes"), double(size));
    const QList<double> shift = Times(runs, [&] {
        ShiftState s;
        return s.Read(path);
    });
    Result(QStringLiteral("shift_read_median_ms"), Median(shift));
    Result(QStringLiteral("shift_read_p99_ms"), Percentile(shift, 0.99));
    const QList<double> report = Times(runs, [&] {
        BooksTally tally;
        QList<ShiftTakings> shifts;
        return ReadDays(path, QDate(2025, 1, 1), QDate(2025, 1, 1).addDays(days - 1), 360, &tally,
                        &shifts);
    });
    // Every line read and parsed, none counted: what the journal's reader costs by itself.
    const QList<double> parse = Times(runs, [&] {
        BooksTally tally;
        return ReadDays(path, QDate(2000, 1, 1), QDate(2000, 1, 1), 360, &tally, nullptr);
    });
    Result(QStringLiteral("read_only_median_ms"), Median(parse));
    Result(QStringLiteral("report_year_median_ms"), Median(report));
    Result(QStringLiteral("report_year_p99_ms"), Percentile(report, 0.99));
    return 0;
}
