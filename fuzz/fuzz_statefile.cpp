// State file reader on arbitrary bytes. Properties: nothing crashes or hangs; what is read
// is a state the program could have written (tables 1..10 each at most once, goods only
// on a table in use, records whole in a day file, journal lines whole in the journal,
// each number once), and written again it reads back the same with
// nothing reported: no record lost or doubled by a start's rewrite.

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
    QSet<qint64> goodsSeqs;
    for (const TableGoodsEntry& g : state.Goods) {
        FUZZ_CHECK(numbers.contains(g.Table), "goods only on a table in use");
        FUZZ_CHECK(g.Quantity >= 1 && g.Quantity <= TableGoodsEntry::kMaxQuantity,
                   "a quantity the program sells");
        FUZZ_CHECK(g.PriceFen >= 0 && g.ItemId >= 1 && !g.Name.isEmpty(), "a goods line");
        FUZZ_CHECK(!goodsSeqs.contains(g.Seq), "each goods line once");
        goodsSeqs.insert(g.Seq);
    }
    QSet<qint64> seqs;
    for (const KeptAppend& a : state.Kept) {
        if (a.Kind == "journal") {
            FUZZ_CHECK(a.Target == QStringLiteral("账本/流水.txt"), "the journal");
            FUZZ_CHECK(a.Bytes.endsWith('\n') && a.Bytes.count('\n') == 1, "one journal line");
        } else {
            FUZZ_CHECK(a.Target.startsWith(QStringLiteral("日志/")) &&
                           a.Target.endsWith(QStringLiteral(".txt")),
                       "a day file");
            FUZZ_CHECK(!a.Target.contains(QStringLiteral("..")), "no way out of the day folder");
            FUZZ_CHECK(a.Bytes.endsWith("\r\n\r\n"), "whole record");
        }
        FUZZ_CHECK(a.Offset >= KeptAppend::kSomewhere, "an offset the program writes");
        FUZZ_CHECK(!seqs.contains(a.Seq), "each number once");
        seqs.insert(a.Seq);
    }
    QStringList again;
    FUZZ_CHECK(StateFile::Parse(StateFile::Format(state), &again) == state,
               "written state reads back");
    FUZZ_CHECK(again.isEmpty(), "written state reads back without a problem");
    // A file of the older version is read whole, and written in the current one.
    if (problems.isEmpty() && bytes.startsWith("QinvarState 2 "))
        FUZZ_CHECK(StateFile::Format(state) == bytes, "a whole file is the program's own");
    return 0;
}
