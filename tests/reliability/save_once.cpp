// Child of the system-call order test: performs one save of the given kind in the program
// folder and ends, so that strace sees exactly the calls of that save. Prints "saved" or
// "failed". Kinds:
//   settings    rewrites one value of an existing settings file
//   first-run   creates the settings file of the first start
//   checkout    settles table 3 (in use in the state file): its record is kept and its
//               table taken out in one replacement, then appended to the day file of
//               2024-3-7 (made when missing)
//   state       adds a table in use to the state file (made when missing)
//   catalogue   saves the goods catalogue (one item) in set/
//   goods       puts two of item 1 on table 3 (in use, the catalogue and journal there): the
//               line and the table's goods kept in one replacement, then appended
//   start       a start's reading of the state file and writing of what it kept, as the
//               program does before its first window (the repair of a damaged file too)
//   journal-start  the journal of a start: made, its 开机 line appended, then the whole
//               check on its own thread, as the program runs it once the window is up
//
// Usage: save_once <kind> <program folder>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "BackgroundCheck.h"
#include "Books.h"
#include "Clock.h"
#include "DayLog.h"
#include "Goods.h"
#include "JournalEvents.h"
#include "KillRounds.h"
#include "SettingsFile.h"
#include "StateFile.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[2]));
    const char* kind = argv[1];
    bool saved = false;
    if (std::strcmp(kind, "settings") == 0) {
        SettingsFile settings(folder);
        saved = settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(1),
                                      KillRounds::SettingsValue(3));
    } else if (std::strcmp(kind, "first-run") == 0) {
        SettingsFile settings(folder);
        saved = settings.EnsureSettingsFile(KillRounds::kInitialPassword);
    } else if (std::strcmp(kind, "checkout") == 0) {
        ManualClock clock;  // 2024-3-7
        StateFile state(folder.StateFilePath());
        state.Load(clock.Now());
        DayLog log(folder, clock, state);
        using namespace KillRounds;
        saved = state.State().Tables.size() == 1 &&
                log.AppendCheckoutRecord(kOperator, TableNumber(2), kOpenTime, Received(1), kDue, 3)
                    .Written;
    } else if (std::strcmp(kind, "start") == 0) {
        ManualClock clock;
        StateFile state(folder.StateFilePath());
        const StateFile::Loaded loaded = state.Load(clock.Now());
        QString error;
        saved = loaded.RepairError.isEmpty() && state.WriteKept(&error);
        // What the start read and wrote, for the test that counts it.
        QFile io(QStringLiteral("/proc/self/io"));
        if (io.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s", io.readAll().constData());
    } else if (std::strcmp(kind, "journal-start") == 0) {
        QCoreApplication app(argc, argv);
        ManualClock clock;
        StateFile state(folder.StateFilePath());
        state.Load(clock.Now());
        Books books(folder.JournalPath());
        books.SetStateFile(&state);
        QString error;
        saved =
            books.EnsureFile(&error) && books.Open(clock.Now()).Ok &&
            books.RecordUnflushed(JournalEvents::ProgramStart(QStringLiteral("5.8")), clock.Now());
        BackgroundCheck check(books, [&clock] { return clock.Now(); });
        QObject::connect(&check, &BackgroundCheck::Finished, &app, &QCoreApplication::quit);
        saved = saved && check.Start();
        if (saved) app.exec();
    } else if (std::strcmp(kind, "catalogue") == 0) {
        GoodsCatalogue catalogue;
        QString error;
        GoodsInput item{QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("3.5"),
                        QStringLiteral("瓶"), QString(), QString(), true, QString()};
        saved = catalogue.Add(item, &error) > 0 &&
                catalogue.Save(folder.SettingsFolder() + QStringLiteral("/商品.txt"),
                               folder.SettingsLockPath(), &error);
    } else if (std::strcmp(kind, "goods") == 0) {
        ManualClock clock;
        StateFile state(folder.StateFilePath());
        state.Load(clock.Now());
        Books books(folder.JournalPath());
        books.SetStateFile(&state);
        books.Open(clock.Now());
        Goods goods(folder, books, state);
        QString error;
        saved = goods.Open(&error) && goods.PutOnTable(3, 1, 2, clock.Now(), &error) &&
                books.Unwritten().isEmpty();
    } else if (std::strcmp(kind, "state") == 0) {
        ManualClock clock;
        StateFile state(folder.StateFilePath());
        state.Load(clock.Now());
        saved = state.AddTable({3, QStringLiteral("14:05:12"), 1, clock.BootId(), 1});
    } else {
        return 2;
    }
    std::printf(saved ? "saved\n" : "failed\n");
    return saved ? 0 : 1;
}
