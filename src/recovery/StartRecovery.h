#pragma once
// The start-up step after the first start and before any login: what the state file
// kept from the last run comes back. Unwritten checkout records go to their day files
// first; then, when tables were in use, the operator is asked whether to resume them.

#include <QString>
#include <functional>

class Books;
class Clock;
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

    void Run();

    static QString Title();
    // Milliseconds since the table's opening: on the boot-time clock when the machine
    // has not restarted since, otherwise on the wall clock. Negative for an opening that
    // lies ahead of the wall clock.
    static qint64 ElapsedMs(const OpenTableEntry& table, const Clock& clock);
    static bool SameBoot(const OpenTableEntry& table, const Clock& clock);

private:
    QString question() const;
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
};
