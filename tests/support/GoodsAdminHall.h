#pragma once
// A hall with its books and goods, as main() makes them, for the administrator's goods
// windows and the goods reports: the journal kept through the state file, the goods
// service opened on the hall's folder, the administrator logged in.

#include <memory>

#include "Books.h"
#include "Goods.h"
#include "TestHall.h"

struct GoodsAdminHall : TestHall {
    GoodsAdminHall() {
        Clock.SetWallClock(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));
        Journal.SetStateFile(&State);
        Ok = Journal.Open(JournalMark(), {}, Clock.Now()).Ok;
        Shared.Journal = &Journal;
        Shared.State = &State;
        OpenGoods();
        Login.LogInAdministrator();
        Journal.SetOperator(Login.OperatorName());
    }

    // A fresh service on the same folder, as the next start makes it.
    void OpenGoods() {
        Shared.Goods = nullptr;
        GoodsService = std::make_unique<Goods>(Dir.Folder(), Journal, State);
        QString error;
        Ok = GoodsService->Open(&error) && Ok;
        Shared.Goods = GoodsService.get();
    }

    // An item added and saved by the service, its number returned (0 when refused).
    qint64 AddItem(const QString& name, const QString& category, const QString& price,
                   const QString& unit, const QString& cost = QString(), qint64 level = 0,
                   const QString& barcode = QString()) {
        GoodsCatalogue edited = GoodsService->Catalogue();
        QString error;
        const qint64 id = edited.Add(
            {name, category, price, unit, cost, barcode, true, QString::number(level)}, &error);
        if (id == 0 || !GoodsService->SaveCatalogue(edited, &error)) {
            qWarning("%s", qPrintable(error));
            return 0;
        }
        return id;
    }

    Books Journal{Dir.Folder().JournalPath()};
    std::unique_ptr<Goods> GoodsService;
    bool Ok = false;
};
