#pragma once
// A hall that sells goods, for the tests of the goods windows: the state file behind the
// board, the journal, the goods service and three items in the catalogue, a cashier
// logged in. Prices: table 3 costs 10 an hour, table 4 8.2 (49.2 for six hours).

#include <QDir>
#include <QFile>
#include <QtTest>

#include "Books.h"
#include "Goods.h"
#include "GoodsCatalogue.h"
#include "JournalLine.h"
#include "TestHall.h"

struct GoodsHall : TestHall {
    // Ids of the three items, in the order they were added.
    static constexpr qint64 kCola = 1;    // 可乐 3.5 元/瓶, barcode 6901234567892, stock 24
    static constexpr qint64 kChips = 2;   // 乐事薯片 6 元/包, barcode 6909999000012, stock 10
    static constexpr qint64 kSmokes = 3;  // 红塔山 12.5 元/包, no barcode, stock not counted

    // seeded false: an empty catalogue, for the administrator to fill.
    explicit GoodsHall(bool seeded = true) {
        Dir.WriteSettingsBytes("[DanJia]\r\nDanJia3=10\r\nDanJia4=8.2\r\n");
        Board.LoadPrices(Settings);
        Board.SetStateFile(&State);
        books.SetStateFile(&State);
        Board.SetBooks(&books);
        State.Load(
            StateFile::Times{Clock.Now().toMSecsSinceEpoch(), Clock.BootId(), Clock.ElapsedMs()});
        QString error;
        books.EnsureFile(&error);
        books.Open(Clock.Now());
        QVERIFY2(goods.Open(&error), qPrintable(error));
        Shared.State = &State;
        Shared.Journal = &books;
        Shared.Goods = &goods;
        if (!seeded) return;
        GoodsCatalogue catalogue = goods.Catalogue();
        const GoodsInput items[] = {
            {QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("3.5"),
             QStringLiteral("瓶"), QStringLiteral("2"), QStringLiteral("6901234567892"), true,
             QStringLiteral("5")},
            {QStringLiteral("乐事薯片"), QStringLiteral("零食"), QStringLiteral("6"),
             QStringLiteral("包"), QString(), QStringLiteral("6909999000012"), true, QString()},
            {QStringLiteral("红塔山"), QStringLiteral("香烟"), QStringLiteral("12.5"),
             QStringLiteral("包"), QString(), QString(), false, QString()},
        };
        for (const GoodsInput& item : items)
            QVERIFY2(catalogue.Add(item, &error), qPrintable(error));
        QVERIFY2(goods.SaveCatalogue(catalogue, &error), qPrintable(error));
        QVERIFY(goods.Deliver(kCola, 24, std::nullopt, QString(), Clock.Now(), &error));
        QVERIFY(goods.Deliver(kChips, 10, std::nullopt, QString(), Clock.Now(), &error));
        Login.LogInCashier(QStringLiteral("张三"));
        books.SetOperator(QStringLiteral("张三"));
    }

    // The journal's lines of one kind, in order.
    QList<JournalLine> Lines(const QString& kind) const {
        QList<JournalLine> out;
        books.CheckWhole([&](const JournalLine& line) {
            if (line.Kind == kind) out.append(line);
        });
        return out;
    }
    // Everything in the day folder, for a check that nothing was written there.
    QStringList DayFiles() const { return QDir(Dir.Folder().LogFolder()).entryList(QDir::Files); }
    QString DayFileText() const {
        QFile file(Dir.Folder().LogFolder() + QLatin1Char('/') +
                   DayLog::FileNameFor(Clock.Now().date()));
        return file.open(QIODevice::ReadOnly) ? Gbk::Decode(file.readAll()) : QString();
    }

    Books books{Dir.Folder().JournalPath()};
    Goods goods{Dir.Folder(), books, State};
};
