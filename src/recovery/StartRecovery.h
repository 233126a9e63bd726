#pragma once
// The start-up step after the first start and before any login: what the state file
// kept from the last run comes back. Unwritten checkout records go to their day files
// first; then, when tables were in use, the operator is asked whether to resume them.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Books;
class Goods;
class Clock;
class QDateTime;
class DayLog;
class Prompter;
class StateFile;
class TableBoard;
struct OpenTableEntry;

class StartRecovery {
public:
    // ending: true once the program is being ended by other means than the operator (an
    // end signal closes the question; that is no answer, and the tables stay kept).
    StartRecovery(StateFile& state, TableBoard& board, DayLog& log, Prompter& prompter,
                  const Clock& clock, std::function<bool()> ending = {});

    // The journal the start, the problems found in it and the resume answer go into.
    void SetBooks(Books* books) { books_ = books; }
    // The goods: opened with the journal (their stock follows from it), named with their
    // table in the answer's lines.
    void SetGoods(Goods* goods) { goods_ = goods; }

    void Run();

    static QString Title();
    // Milliseconds since the table's opening: on the boot-time clock when the machine
    // has not restarted since, otherwise on the wall clock. Negative for an opening that
    // lies ahead of the wall clock.
    static qint64 ElapsedMs(const OpenTableEntry& table, const Clock& clock);
    static bool SameBoot(const OpenTableEntry& table, const Clock& clock);

    // The second question after a No, naming what is lost.
    static QString DiscardQuestion(int tables);
    // Where discarded tables are kept: beside the state file, named by the moment.
    static QString DiscardedPath(const QString& statePath, const QDateTime& now);

private:
    QString question() const;
    QStringList tableLines(const QList<OpenTableEntry>& tables) const;
    void discardTables(const QList<OpenTableEntry>& tables);
    void openJournal(const QString& error);
    // The answer to the resume question, one line per table.
    void recordAnswer(const QList<OpenTableEntry>& tables, bool resumed);

    StateFile& state_;
    TableBoard& board_;
    DayLog& log_;
    Prompter& prompter_;
    const Clock& clock_;
    std::function<bool()> ending_;
    Books* books_ = nullptr;
    Goods* goods_ = nullptr;
};
