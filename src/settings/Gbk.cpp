#include "Gbk.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

// ICU's windows-936-2000 is Windows' own table: the user-defined areas (lead AA..AF and
// F8..FE with trail A1..FE, lead A1..A7 with trail 40..A0) read as U+E000 upward, the
// single byte FF as U+F8F5, and the other private-use codes inside GBK's rows as Windows
// reads them. One converter per thread, opened once: ICU converters keep state and must
// not be shared, and opening one costs far more than converting a short text.
namespace {

// Windows writes "?" for a character the code page has no code for. ICU's own callbacks
// would drop an unmappable default-ignorable character (a zero-width space) without a
// trace, and a dropped character can change what a name or a password is.
void WriteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                       UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

// A lead byte that ends the text reads as "?", as Windows reads it; any other byte
// sequence without a character is U+FFFD. ICU already takes a lead byte alone when the
// next byte is no trail byte, and a lead and trail pair together (every such pair has a
// character in this code page), so a broken code never swallows the character after it.
void ReadReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                     UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    const UChar mark = *err == U_TRUNCATED_CHAR_FOUND ? u'?' : u'\uFFFD';
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &mark, 1, 0, err);
}

class Converter {
public:
    Converter() {
        UErrorCode err = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-936-2000", &err);
        if (U_FAILURE(err)) return;
        ucnv_setFromUCallBack(c, WriteQuestionMark, nullptr, nullptr, nullptr, &err);
        ucnv_setToUCallBack(c, ReadReplacement, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err)) {
            ucnv_close(c);
            return;
        }
        cnv_ = c;
    }
    ~Converter() {
        if (cnv_ != nullptr) ucnv_close(cnv_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    UConverter* Get() const { return cnv_; }

private:
    UConverter* cnv_ = nullptr;
};

UConverter* ThreadConverter() {
    thread_local Converter c;
    return c.Get();
}

qsizetype CharacterCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++n;
    }
    return n;
}

}  // namespace

// Code page 936 is ASCII below 80: a text of such characters alone (the settings file's
// names and prices, most values) needs no converter, and the start-up then never loads
// ICU's tables (about a megabyte of the program's memory).
namespace {

bool Ascii(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() >= 0x80) return false;
    return true;
}

bool Ascii(const QByteArray& bytes) {
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray Gbk::Encode(const QString& text) {
    if (Ascii(text)) return text.toLatin1();
    UConverter* c = ThreadConverter();
    if (c == nullptr) return QByteArray(CharacterCount(text), '?');
    ucnv_resetFromUnicode(c);
    // Two bytes per UTF-16 unit is the most any text needs; the loop only guards that.
    QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* inEnd = in + text.size();
    char* o = out.data();
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(c, &o, out.data() + out.size(), &in, inEnd, nullptr, true, &err);
        if (err != U_BUFFER_OVERFLOW_ERROR) {
            if (U_FAILURE(err)) return QByteArray(CharacterCount(text), '?');
            break;
        }
        const qsizetype done = o - out.data();
        out.resize(out.size() * 2);
        o = out.data() + done;
    }
    out.resize(o - out.data());
    return out;
}

QString Gbk::Decode(const QByteArray& bytes) {
    if (Ascii(bytes)) return QString::fromLatin1(bytes);
    UConverter* c = ThreadConverter();
    if (c == nullptr) return QString(bytes.size(), QChar::ReplacementCharacter);
    ucnv_resetToUnicode(c);
    // Every byte gives at most one UTF-16 unit.
    QString out(bytes.size() + 8, Qt::Uninitialized);
    const char* in = bytes.constData();
    const char* inEnd = in + bytes.size();
    auto* o = reinterpret_cast<UChar*>(out.data());
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        auto* begin = reinterpret_cast<UChar*>(out.data());
        ucnv_toUnicode(c, &o, begin + out.size(), &in, inEnd, nullptr, true, &err);
        if (err != U_BUFFER_OVERFLOW_ERROR) {
            if (U_FAILURE(err)) return QString(bytes.size(), QChar::ReplacementCharacter);
            break;
        }
        const qsizetype done = o - begin;
        out.resize(out.size() * 2);
        o = reinterpret_cast<UChar*>(out.data()) + done;
    }
    out.resize(o - reinterpret_cast<UChar*>(out.data()));
    return out;
}

int Gbk::FirstUnencodable(const QString& text) {
    // Byte 3F is "?" and nothing else, so a character is unwritable exactly when it is not
    // "?" and comes out as "?". The whole text first: most texts are fully writable.
    const QByteArray whole = Encode(text);
    if (whole.count('?') == text.count(QLatin1Char('?'))) return -1;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        if (one != QLatin1String("?") && Encode(one) == "?") return static_cast<int>(i);
        i += one.size();
    }
    return -1;
}

int Gbk::CharCode(QChar ch) {
    const QByteArray bytes = Encode(QString(ch));
    const auto b = [&](int i) { return static_cast<unsigned char>(bytes.at(i)); };
    if (bytes.size() == 1) return b(0);
    if (bytes.size() == 2) return b(0) * 256 + b(1) - 65536;
    return '?';
}

bool Gbk::Available() { return ThreadConverter() != nullptr; }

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
    // The bytes must make exactly one character: a lone lead byte (which Decode reads as
    // "?"), a trail byte outside the code page or a pair that reads as two one-byte
    // characters has no character.
    const auto lead = static_cast<unsigned char>(bytes.at(0));
    if (bytes.size() == 1 && lead >= 0x81 && lead <= 0xFE) {
        return QString(QChar::ReplacementCharacter);
    }
    const QString s = Decode(bytes);
    if (s.size() != 1 || s.at(0) == QChar::ReplacementCharacter) {
        return QString(QChar::ReplacementCharacter);
    }
    return s;
}
