// The stored password form on arbitrary input.
//
// The first byte picks how the rest becomes text. DecodePassword takes the text as a
// stored form (any characters, not only what EncodePassword writes): nothing may crash.
// The text, kept to characters code page 936 writes and cut to 254 characters, must
// come back from DecodePassword(EncodePassword(t)) unchanged, and its stored form must
// be the one built from the GBK bytes of each character.

#include <cstdint>

#include "FuzzSupport.h"
#include "PasswordCodec.h"

namespace {

QString TextFrom(const QByteArray& bytes, int how) {
    switch (how % 4) {
    case 0: return QString::fromLatin1(bytes);
    case 1: return QString::fromUtf8(bytes);
    case 2: return Gbk::Decode(bytes);
    default: {
        QString s;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            s += QChar(static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1])));
        return s;
    }
    }
}

// Each character's code page 936 code plus its position, joined by "#".
QString ReferenceStoredForm(const QString& text) {
    QString out;
    for (int k = 1; k <= text.size(); ++k) {
        const QByteArray b = Gbk::Encode(QString(text[k - 1]));
        const int code = b.size() == 1 ? static_cast<uint8_t>(b[0])
                                       : static_cast<uint8_t>(b[0]) * 256 + static_cast<uint8_t>(b[1]) - 65536;
        if (k > 1) out += u'#';
        out += QString::number(code + k);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int how = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString text = TextFrom(bytes, how);

    (void)DecodePassword(text);
    (void)EncodePassword(text);

    QString t;
    for (QChar ch : text)
        if (fuzz::GbkWritable(ch)) t += ch;
    t.truncate(254);

    const QString stored = EncodePassword(t);
    FUZZ_CHECK(stored == ReferenceStoredForm(t), "stored form built from GBK codes and positions");
    FUZZ_CHECK(DecodePassword(stored) == t, "decode(encode(t)) == t");
    FUZZ_CHECK(StoredFormFits(t) == (stored.size() <= kMaxStoredPasswordBytes), "StoredFormFits");

    // A stored form cut by the 39-byte read still decodes to something, without crashing.
    (void)DecodePassword(stored.left(kMaxStoredPasswordBytes));
    if (t.size() == 254) {
        // One character past the range gives the empty form the callers treat as wrong.
        FUZZ_CHECK(EncodePassword(t + t.back()).isEmpty(), "255 characters give an empty form");
    }
    return 0;
}
