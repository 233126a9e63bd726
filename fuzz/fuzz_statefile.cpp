// State file reader on arbitrary bytes. Properties: nothing crashes or hangs; what is read
// is a state the program could have written (tables 1..10 each at most once, records
// whole), and written again it reads back the same with nothing reported.

#include <QSet>
#include <cstdint>

#include "FuzzSupport.h"
#include "StateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList problems;
    const HallState state = StateFile::Parse(bytes, &problems);
    QSet<int> numbers;
    for (const OpenTableEntry& t : state.Tables) {
        FUZZ_CHECK(t.Number >= 1 && t.Number <= 10, "table number in range");
        FUZZ_CHECK(!numbers.contains(t.Number), "each table once");
        numbers.insert(t.Number);
        FUZZ_CHECK(t.OpenTime.size() == 8, "opening time hh:mm:ss");
    }
    for (const PendingRecord& r : state.Pending) {
        FUZZ_CHECK(r.Day.isValid(), "record's day");
        FUZZ_CHECK(r.Text.endsWith(QStringLiteral("\r\n\r\n")), "whole record");
    }
    QStringList again;
    FUZZ_CHECK(StateFile::Parse(StateFile::Format(state), &again) == state, "written state reads back");
    FUZZ_CHECK(again.isEmpty(), "written state reads back without a problem");
    if (problems.isEmpty()) FUZZ_CHECK(StateFile::Format(state) == bytes, "a whole file is the program's own");
    return 0;
}
