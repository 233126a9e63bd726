#include "Gbk.h"

#include <iconv.h>

#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <vector>

// glibc's CP936 is the Windows code page: 0x80 is the euro sign and the lead bytes
// 0x81..0xFE only ever start a two-byte character. The conversion handles are opened
// once per thread and reset before every use, because opening one costs far more than
// converting a short text.
namespace {

const char* Utf32Name() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

Converter& ToGbk() {
    thread_local Converter c("CP936", Utf32Name());
    return c;
}

Converter& FromGbk() {
    thread_local Converter c(Utf32Name(), "CP936");
    return c;
}

// Converts one code point; returns the number of GBK bytes written to out (0 when code
// page 936 has no such character).
int EncodeOne(char32_t cp, char out[8]) {
    Converter& c = ToGbk();
    if (!c.Ok()) return 0;
    char* in = reinterpret_cast<char*>(&cp);
    size_t inLeft = sizeof cp;
    char* o = out;
    size_t outLeft = 8;
    if (iconv(c.Handle(), &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) return 0;
    return static_cast<int>(o - out);
}

}  // namespace

QByteArray Gbk::Encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    // Runs of encodable text go through iconv whole; only a character it refuses is
    // handled one by one.
    Converter& c = ToGbk();
    if (!c.Ok()) return QByteArray(text.size(), '?');
    QList<uint> ucs = text.toUcs4();
    char* in = reinterpret_cast<char*>(ucs.data());
    size_t inLeft = static_cast<size_t>(ucs.size()) * sizeof(uint);
    iconv_t cd = c.Handle();
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buf, o - buf);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (no such character) or EINVAL: write "?" for this one character.
        out.append('?');
        in += sizeof(uint);
        inLeft = inLeft >= sizeof(uint) ? inLeft - sizeof(uint) : 0;
    }
    return out;
}

QString Gbk::Decode(const QByteArray& bytes) {
    Converter& c = FromGbk();
    if (!c.Ok()) return QString(bytes.size(), QChar::ReplacementCharacter);
    std::vector<char32_t> out;
    out.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    iconv_t cd = c.Handle();
    char32_t buf[1024];
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.insert(out.end(), buf, reinterpret_cast<char32_t*>(o));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // A byte that starts no character, or a lead byte cut off at the end: it stands
        // for one replacement character and decoding goes on with the next byte.
        out.push_back(U'\uFFFD');
        ++in;
        --inLeft;
        cd = c.Handle();
    }
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

int Gbk::CharCode(QChar ch) {
    unsigned char bytes[8] = {};
    const int n = EncodeOne(ch.unicode(), reinterpret_cast<char*>(bytes));
    if (n == 1) return bytes[0];
    if (n == 2) return bytes[0] * 256 + bytes[1] - 65536;
    return '?';
}

int Gbk::FirstUnencodable(const QString& text) {
    char bytes[8];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) cp = QChar::surrogateToUcs4(c, text.at(i + 1));
        if (c.isSurrogate() && !pair) return int(i);  // a lone half has no character at all
        if (EncodeOne(cp, bytes) == 0) return int(i);
        if (pair) ++i;
    }
    return -1;
}

bool Gbk::Available() { return ToGbk().Ok() && FromGbk().Ok(); }

QString Gbk::CharFromCode(int code) {
    QByteArray bytes;
    if (code >= 0 && code <= 255) {
        bytes.append(static_cast<char>(code));
    } else if (code < 0 && code >= -32768) {
        const int u = code + 65536;
        bytes.append(static_cast<char>(u / 256));
        bytes.append(static_cast<char>(u % 256));
    } else {
        return QString(QChar::ReplacementCharacter);
    }
    // The bytes must make exactly one character: a lone lead byte, a trail byte outside
    // the code page or a pair that reads as two one-byte characters has no character.
    const QString s = Decode(bytes);
    if (s.size() != 1 || s.at(0) == QChar::ReplacementCharacter) {
        return QString(QChar::ReplacementCharacter);
    }
    return s;
}
