#pragma once
// The hall's ten tables and their minute counts. Tick k of a table falls at its opening
// + k * 60 s on the elapsed clock; whenever the board wakes, late or not, it delivers
// every minute owed, so a busy machine or a suspend never loses or shifts a minute.
// Nothing of the board is stored: it lives only while the program runs.

#include <QObject>
#include <array>

#include "TableState.h"

class Clock;
class SettingsFile;
class Waker;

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

    // Delivers every tick owed up to now. Called by the waker and before any read that
    // must be current (the checkout).
    void CatchUp();

    // n = 1..10.
    const TableState& Table(int n) const;

signals:
    void TableChanged(int n);

private:
    void rearm();

    const Clock& clock_;
    Waker* waker_;
    std::array<TableState, kTables> tables_;
    std::array<qint64, kTables> openedAtMs_{};
    std::array<qint64, kTables> ticksDone_{};
};
