#pragma once
// Checks the journal's numbering and chain and names the first line edited, deleted,
// inserted, reordered or cut off, by its sequence number. It never repairs anything.
//
// At start-up only the lines from the last one known written (the mark, kept in the state
// file, so a journal cut short or replaced by an older copy is seen) to the end are read;
// the whole journal is read in the background and on the administrator's request. Both
// stream the file in a fixed buffer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

#include "JournalLine.h"

// The last line the program knows it wrote: where it starts, how long it is, its number,
// the chain value before it and its own.
struct JournalMark {
    qint64 Offset = -1;
    qint64 Length = 0;
    qint64 Seq = 0;
    QByteArray PreviousChain;
    QByteArray Chain;
    qint64 TakingsFen = 0;  // the running totals after it
    qint64 VoidsFen = 0;

    bool Valid() const {
        return Offset >= 0 && Seq > 0 && Chain.size() == JournalLine::kChainChars;
    }
    // One line of text for the state file, and back.
    QByteArray ToText() const;
    static JournalMark FromText(const QByteArray& text);
    bool operator==(const JournalMark&) const = default;
};

struct JournalFault {
    qint64 Seq = 0;  // the first line concerned
    QString What;    // in Chinese, naming the line(s) by sequence number
};

struct JournalCheckResult {
    bool Read = false;  // the file could be opened and read to its end
    QString Error;      // why not
    bool Missing = false;
    // Faults not yet recorded by a 账本问题 line, in file order (at most kMaxFaults).
    QList<JournalFault> Faults;
    int MoreFaults = 0;  // beyond kMaxFaults
    // Faults a 账本问题 line recorded already (still faults: the journal is not whole).
    QList<JournalFault> Known;
    // Where the journal goes on: the last good line's number, chain and totals (the mark's
    // when the file ends before it).
    qint64 LastSeq = 0;
    QString LastKind;  // that line's 事件; empty when it was not read (or there is none)
    QByteArray LastChain;
    qint64 TakingsFen = 0;
    qint64 VoidsFen = 0;
    JournalMark Last;  // the last line read that checks
    qint64 Size = 0;   // the file's length when read
    qint64 Lines = 0;  // lines read
    qint64 BytesRead = 0;
    // The start-up check found the last line known written elsewhere than it was: lines
    // before it changed length. Only the whole check can name the first one.
    bool NeedsWholeCheck = false;
    bool Stopped = false;  // the whole check was asked to stop before the end

    static constexpr int kMaxFaults = 50;
};

namespace JournalCheck {

// From the mark to the end; the whole file when the mark is not valid but the file is
// small, otherwise only its last line (the whole check follows in the background).
JournalCheckResult Tail(const QString& path, const JournalMark& mark);
// Every line. visit, when given, sees each line that parses, in file order (without its
// When unless visitTimes).
// limit >= 0: the journal's length when the check began (later appends are not read).
JournalCheckResult Whole(const QString& path, const JournalMark& mark,
                         const std::function<void(const JournalLine&)>& visit = {},
                         qint64 limit = -1, const std::atomic_bool* stop = nullptr,
                         bool visitTimes = true);

}  // namespace JournalCheck
