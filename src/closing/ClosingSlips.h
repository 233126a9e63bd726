#pragma once
// The slips of a shift close and a day close, made from the books' figures. Every slip
// names the sequence numbers it covers, the grand totals, the first 8 hex digits of the
// chain value of its last line and the journal problems found since the previous slip, so
// the slip the owner keeps disagrees with any later edit of the journal.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "BooksTally.h"
#include "ShiftClose.h"
#include "Slip.h"

namespace ClosingSlips {

// The figures the owner keeps: covered numbers, grand totals, chain value, problems.
void AddJournalFooter(Slip* slip, const BooksTally& tally);

Slip ShiftSlip(const ShiftState& state, const QList<CountLine>& lines, const ShiftCount& count,
               const QString& operatorName, const QDateTime& now);
// 查看本班: the same figures without a count.
Slip ShiftView(const ShiftState& state, const QDateTime& now);
// lowStock: the goods at or below their level when the day is closed, one text each.
Slip DaySlip(const BooksTally& day, const QDate& date, const QString& administrator,
             const QDateTime& now, const QStringList& lowStock = {});

QString Yuan(qint64 fen);

// The slip's text goes into the journal as a detail of the close it belongs to, in the
// close's own line: one line, one write, so the close is never in the journal without its
// slip. A slip whose text would make the line too long for the journal (thousands of
// problem lines) keeps its first lines there and names how many more the printed one has.
extern const QString kSlipDetail;                // 单据
constexpr qsizetype kSlipTextBytes = 32 * 1024;  // escaped, well under JournalLine::kMaxBytes
void AddSlipText(JournalDetails* details, const Slip& slip);

}  // namespace ClosingSlips
