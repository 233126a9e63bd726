#pragma once
// The program's own services on a hall's folder, started as the program starts them: the
// state file, the board, the day log and the books (and the goods, when asked for), then
// the start-up recovery (tables resumed, the kept lines written, the journal opened), on a
// manual clock the given milliseconds after 18:00 on 2024-03-07. What the kill tests'
// children run on, and what the tests start again after each kill.

#include <QDirIterator>
#include <QMap>
#include <memory>

#include "Books.h"
#include "Clock.h"
#include "DayLog.h"
#include "Gbk.h"
#include "Goods.h"
#include "ScriptedPrompter.h"
#include "StartRecovery.h"
#include "StateFile.h"
#include "TableBoard.h"
#include "Waker.h"

struct StartedHall {
    enum class WithGoods { No, Yes };

    StartedHall(const ProgramFolder& folder, qint64 startMs, WithGoods goods = WithGoods::No)
        : Clock(QDateTime(QDate(2024, 3, 7), QTime(18, 0, 0)).addMSecs(startMs)),
          State(folder.StateFilePath()),
          Board(Clock, Waker),
          Log(folder, Clock, State),
          Journal(folder.JournalPath()) {
        Clock.Reboot(QStringLiteral("7a1f0c2e-3b4d-4e5f-a6b7-c8d9e0f1a2b3"), startMs);
        Board.SetStateFile(&State);
        Journal.SetStateFile(&State);
        Board.SetBooks(&Journal);
        if (goods == WithGoods::Yes) Stock = std::make_unique<Goods>(folder, Journal, State);
        Prompts.yesNo.enqueue(true);  // the tables of the last run are resumed
        StartRecovery recovery(State, Board, Log, Prompts, Clock);
        recovery.SetBooks(&Journal);
        recovery.SetGoods(Stock.get());
        recovery.Run();
    }

    ManualClock Clock;
    StateFile State;
    FakeWaker* Waker = new FakeWaker;  // owned by the board
    TableBoard Board;
    DayLog Log;
    Books Journal;
    ScriptedPrompter Prompts;
    std::unique_ptr<Goods> Stock;  // when asked for: opened by the recovery
};

// The amounts received of the records in every day file of the hall, each with the number
// of records that carry it (the kill tests give every checkout an amount of its own).
inline QMap<QString, int> DayFileTokens(const ProgramFolder& folder) {
    QMap<QString, int> tokens;
    QDirIterator it(folder.LogFolder(), {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = Gbk::Decode(f.readAll());
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("接收金额："))) tokens[line.mid(5)]++;
    }
    return tokens;
}
