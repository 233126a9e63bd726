#pragma once
// Small helpers shared by the fuzz targets: a failed property aborts with a short note,
// so libFuzzer keeps the input that broke it.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "Gbk.h"

#define FUZZ_CHECK(cond, what)                                                      \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

namespace fuzz {

// True when code page 936 writes the character and reads it back as the same character:
// only such characters can survive a round trip through the settings file.
inline bool GbkWritable(QChar ch) {
    if (ch.isSurrogate()) return false;
    const QString one(ch);
    return Gbk::Decode(Gbk::Encode(one)) == one;
}

// The longest prefix of whole characters whose GBK form fits in maxBytes.
inline QString CutToBytes(const QString& text, int maxBytes) {
    int used = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        const int len = static_cast<int>(Gbk::Encode(QString(text[i])).size());
        if (used + len > maxBytes) break;
        used += len;
    }
    return text.left(i);
}

}  // namespace fuzz
