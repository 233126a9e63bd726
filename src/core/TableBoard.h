#pragma once
// The hall's ten tables and their minute counts. Tick k of a table falls at its opening
// + k * 60 s on the elapsed clock; whenever the board wakes, late or not, it delivers
// every minute owed, so a busy machine or a suspend never loses or shifts a minute.
// With a state file, every table in use is on disk before its panel shows it.

#include <QObject>
#include <array>

#include "TableState.h"

class Books;
class Clock;
class SettingsFile;
class StateFile;
class Waker;
struct OpenTableEntry;

class TableBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int kTables = 10;
    static constexpr qint64 kMinuteMs = 60000;

    // The board does not own the clock; it takes ownership of the waker.
    TableBoard(const Clock& clock, Waker* waker, QObject* parent = nullptr);

    // Prices of tables 1..10 from DanJia1..DanJia10, read with a 4-byte buffer.
    void LoadPrices(const SettingsFile& settings);

    void OpenTable(int n);   // idle table only
    void TickTable(int n);   // one minute more
    void ResetTable(int n);  // back to idle, zero time

    // The file that keeps the tables in use; none by default (nothing kept).
    void SetStateFile(StateFile* state) { state_ = state; }
    // The journal every opening goes into (none by default): its line is made before the
    // state file's write, which keeps it, and appended after.
    void SetBooks(Books* books) { books_ = books; }
    // A table in use again after a restart of the program, elapsedMs after its opening:
    // its minutes count on from the original opening. The state file is not written.
    void ResumeTable(const OpenTableEntry& table, qint64 elapsedMs);
    // What the state file is to hold for table n in use: its opening on the clocks now
    // running (for a resumed table, the opening carried over to this boot).
    OpenTableEntry Entry(int n) const;
    // The operator closes the program: every table ends, without a record.
    void EndAllTables();

    // Delivers every tick owed up to now. Called by the waker and before any read that
    // must be current (the checkout).
    void CatchUp();

    // n = 1..10.
    const TableState& Table(int n) const;

signals:
    void TableChanged(int n);
    // A change could not be written to the state file (the board shows it all the same).
    void StateNotSaved(const QString& error);
    // An opening's journal line could not be appended (it stays kept for the next try).
    void JournalNotWritten(const QString& error);

private:
    void rearm();

    const Clock& clock_;
    Waker* waker_;
    std::array<TableState, kTables> tables_;
    std::array<qint64, kTables> openedAtMs_{};
    std::array<qint64, kTables> ticksDone_{};
    std::array<qint64, kTables> openedWallMs_{};
    StateFile* state_ = nullptr;
    Books* books_ = nullptr;
};
