#pragma once
// An evening with goods, as journal lines the books would write: the steps of Evening plus
// checkouts with goods on the table, counter sales, goods taken off a table before its
// checkout, voids of either, and tables ended or discarded with their goods.
//
//   "table T CHARGE RECEIVED [METHOD] : ID*QTY ..."  checkout of table T, its charge and goods
//   "counter RECEIVED [METHOD] : ID*QTY ..."          a counter sale (零售)
//   "remove T ID*QTY REASON"                          taken off table T before its checkout
//   "voidsale N yes|no [METHOD]"                      void of the N-th sale (table or counter)
//   "end T : ID*QTY ..." / "discard T : ID*QTY ..."   the program ended / the table discarded
// RECEIVED "-" is an empty field (the amount due). Any other step goes to Evening.

#include <QStringList>

#include "Evening.h"
#include "GoodsLine.h"
#include "JournalEvents.h"

class GoodsEvening : public Evening {
public:
    using Evening::Evening;

    // The items the steps name by number.
    static GoodsItem Item(qint64 id) {
        struct Row {
            const char* name;
            const char* category;
            const char* price;
            const char* unit;
        };
        static const Row rows[] = {
            {"可乐", "饮料", "3.5", "瓶"},     {"花生", "零食", "6", "包"},
            {"中华", "香烟", "45", "包"},      {"矿泉水", "饮料", "1.99", "瓶"},
            {"乐事薯片", "零食", "7.3", "袋"},
        };
        const Row& r = rows[id - 1];
        GoodsItem item;
        item.Id = id;
        item.Name = QString::fromUtf8(r.name);
        item.Category = QString::fromUtf8(r.category);
        item.Price = *Money::FromText(QString::fromUtf8(r.price));
        item.Unit = QString::fromUtf8(r.unit);
        item.CountsStock = true;
        return item;
    }

    static QList<GoodsLine> Goods(const QStringList& words) {
        QList<GoodsLine> out;
        for (const QString& w : words) {
            out.append(GoodsLine::Of(Item(w.section('*', 0, 0).toLongLong()),
                                     w.section('*', 1, 1).toInt()));
        }
        return out;
    }

    void Play(const QString& when, const QString& step) {
        const QString head = step.section(QStringLiteral(" : "), 0, 0);
        const QList<GoodsLine> goods =
            Goods(step.section(QStringLiteral(" : "), 1).split(' ', Qt::SkipEmptyParts));
        const QStringList w = head.split(' ');
        const QString& verb = w[0];
        if (verb == "table" || verb == "counter") {
            const bool table = verb == "table";
            const int received = table ? 3 : 1;
            PaymentInput in;
            in.DueText = table ? w[2] : QStringLiteral("0");
            in.ReceivedText = w[received] == "-" ? QString() : w[received];
            if (w.size() > received + 1) in.Method = *MethodFromText(w[received + 1]);
            in = OnGrandTotal(in, goods);
            const auto settled = Settle(in);
            Q_ASSERT(std::holds_alternative<Payment>(settled));
            const Payment& payment = std::get<Payment>(settled);
            if (table) {
                CheckoutFacts facts{QString(), w[1].toInt(), At(when).addSecs(-3600),
                                    60,        "60",         w[2]};
                sales_.append(Add(when, CheckoutEvent(facts, payment, goods)));
            } else {
                sales_.append(Add(when, CounterSaleEvent(QString(), goods, payment)));
            }
        } else if (verb == "remove") {
            Add(when, GoodsRemovedEvent(w[1].toInt(), Goods({w[2]}).first(), w[3]));
        } else if (verb == "voidsale") {
            Add(when, VoidEvent(QStringLiteral("管理员"), sales_.at(w[1].toInt() - 1),
                                QStringLiteral("输错"), w[2] == "yes",
                                w.size() > 3 ? *MethodFromText(w[3]) : PayMethod::Cash));
        } else if (verb == "end") {
            Add(when, JournalEvents::EndedInUse(w[1].toInt(), At(when).addSecs(-1800), 30, "60",
                                                false, goods));
        } else if (verb == "discard") {
            Add(when, JournalEvents::Discarded(w[1].toInt(), At(when).addSecs(-1800), 30, goods));
        } else {
            Step(when, step);
        }
    }

    // "HH:MM step" on 2026-12-24.
    void PlayAll(const QStringList& steps) {
        for (const QString& s : steps) Play("2026-12-24 " + s.left(5), s.mid(6));
    }

private:
    QList<JournalLine> sales_;
};
