// The board counts minutes by deadlines, not by a repeating timer: tick k of a table is
// due at its opening + k * 60 s on the elapsed clock, and one waker is armed at the
// earliest deadline of all open tables. Whenever the board wakes it delivers every tick
// that has fallen due since, so a late wake-up or a suspend never loses a minute and
// never shifts the ones after it. Idle, the waker is disarmed and nothing wakes at all.

#include "TableBoard.h"

#include <algorithm>
#include <limits>

#include "Books.h"
#include "Clock.h"
#include "JournalEvents.h"
#include "SettingsFile.h"
#include "StateFile.h"
#include "Waker.h"

namespace {
bool ValidTable(int n) { return n >= 1 && n <= TableBoard::kTables; }
}  // namespace

TableBoard::TableBoard(const Clock& clock, Waker* waker, QObject* parent)
    : QObject(parent), clock_(clock), waker_(waker) {
    for (int i = 0; i < kTables; ++i) tables_[i].Number = i + 1;
    waker_->setParent(this);
    waker_->Disarm();
    connect(waker_, &Waker::Fired, this, &TableBoard::CatchUp);
}

void TableBoard::LoadPrices(const SettingsFile& settings) {
    for (int n = 1; n <= kTables; ++n) {
        tables_[n - 1].UnitPrice = settings.ReadSetting(
            SettingsKeys::kDanJia, SettingsKeys::DanJia(n), SettingsKeys::kPriceBuffer);
        emit TableChanged(n);
    }
}

void TableBoard::OpenTable(int n) {
    if (!ValidTable(n) || tables_[n - 1].IsInUse()) return;
    TableState& t = tables_[n - 1];
    const QDateTime now = clock_.Now();
    t.OpenTime = now.time().toString(QStringLiteral("hh:mm:ss"));
    openedAtMs_[n - 1] = clock_.ElapsedMs();
    openedWallMs_[n - 1] = now.toMSecsSinceEpoch();
    ticksDone_[n - 1] = 0;
    // On disk before the panel shows the table in use.
    const OpenTableEntry entry{n, t.OpenTime, openedWallMs_[n - 1], clock_.BootId(), openedAtMs_[n - 1]};
    const bool saved = !state_ || state_->AddTable(entry);
    // The opening moves no money: its line follows the state file's write, in one append.
    QString journalError;
    const bool journaled = !books_ || books_->Record(JournalEvents::TableOpened(n, now), now, &journalError);
    t.InUse = QStringLiteral("1");
    rearm();
    emit TableChanged(n);
    if (!saved) emit StateNotSaved(state_->LastError());
    if (!journaled) emit JournalNotWritten(journalError);
}

void TableBoard::ResumeTable(const OpenTableEntry& table, qint64 elapsedMs) {
    const int n = table.Number;
    if (!ValidTable(n) || tables_[n - 1].IsInUse()) return;
    TableState& t = tables_[n - 1];
    elapsedMs = std::max<qint64>(0, elapsedMs);
    t.OpenTime = table.OpenTime;
    openedAtMs_[n - 1] = clock_.ElapsedMs() - elapsedMs;
    openedWallMs_[n - 1] = table.WallMs;
    // The minutes owed are set at once, not ticked one by one: a table left over a
    // weekend owes thousands.
    const qint64 ticks = elapsedMs / kMinuteMs;
    ticksDone_[n - 1] = ticks;
    t.Hours = QString::number(ticks / 60);
    t.Minutes = QString::number(ticks % 60);
    t.InUse = QStringLiteral("1");
    rearm();
    emit TableChanged(n);
}

OpenTableEntry TableBoard::Entry(int n) const {
    if (!ValidTable(n)) return {};
    return {n, tables_[n - 1].OpenTime, openedWallMs_[n - 1], clock_.BootId(), openedAtMs_[n - 1]};
}

void TableBoard::EndAllTables() {
    if (state_) state_->SetTables({});
    for (int n = 1; n <= kTables; ++n)
        if (tables_[n - 1].IsInUse()) ResetTable(n);
}

void TableBoard::TickTable(int n) {
    if (!ValidTable(n) || !tables_[n - 1].IsInUse()) return;
    TableState& t = tables_[n - 1];
    t.Minutes = QString::number(t.Minutes.toUInt() + 1);
    if (t.Minutes == QStringLiteral("60")) {
        t.Minutes = QStringLiteral("0");
        // Counted as unsigned, not 8-bit: a table left open 256 hours goes on counting
        // and is still billed for every hour.
        t.Hours = QString::number(t.Hours.toUInt() + 1);
    }
    emit TableChanged(n);
}

void TableBoard::ResetTable(int n) {
    if (!ValidTable(n)) return;
    TableState& t = tables_[n - 1];
    // A settled table has left the file with the write that kept its record.
    const bool saved = !state_ || state_->RemoveTable(n);
    ticksDone_[n - 1] = 0;
    t.OpenTime = QStringLiteral("00:00:00");
    t.Hours = QStringLiteral("0");
    t.Minutes = QStringLiteral("0");
    t.InUse = QStringLiteral("0");
    rearm();
    emit TableChanged(n);
    if (!saved) emit StateNotSaved(state_->LastError());
}

void TableBoard::CatchUp() {
    const qint64 now = clock_.ElapsedMs();
    for (int n = 1; n <= kTables; ++n) {
        if (!tables_[n - 1].IsInUse()) continue;
        const qint64 elapsed = now - openedAtMs_[n - 1];
        const qint64 due = elapsed > 0 ? elapsed / kMinuteMs : 0;
        // ticksDone_ counts before TickTable runs, so a slot connected to TableChanged
        // that calls CatchUp again finds nothing owed.
        while (ticksDone_[n - 1] < due && tables_[n - 1].IsInUse()) {
            ++ticksDone_[n - 1];
            TickTable(n);
        }
    }
    rearm();
}

const TableState& TableBoard::Table(int n) const {
    static const TableState kNoTable;
    return ValidTable(n) ? tables_[n - 1] : kNoTable;
}

void TableBoard::rearm() {
    qint64 next = std::numeric_limits<qint64>::max();
    for (int i = 0; i < kTables; ++i)
        if (tables_[i].IsInUse())
            next = std::min(next, openedAtMs_[i] + (ticksDone_[i] + 1) * kMinuteMs);
    if (next == std::numeric_limits<qint64>::max())
        waker_->Disarm();
    else
        waker_->ArmAt(next);
}
