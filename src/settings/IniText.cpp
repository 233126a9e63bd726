#include "IniText.h"

namespace {

using Encoding = IniText::Encoding;

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

bool IsLead(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// Bytes of the UTF-8 sequence at p: a start byte takes the continuation bytes that follow
// it, never an ASCII byte, so a broken sequence never hides a "]" or a line's "=".
qsizetype Utf8UnitAt(const char* p, const char* end) {
    const auto u = static_cast<unsigned char>(*p);
    const int more = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
    qsizetype n = 1;
    while (n <= more && p + n < end && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Bytes of the character at p. In GBK a lead byte takes the next byte with it whatever it
// is, as the Windows code-page functions count, so a broken pair never shifts the scan.
qsizetype UnitAt(const char* p, const char* end, Encoding encoding = Encoding::Gbk) {
    if (encoding == Encoding::Utf8) return Utf8UnitAt(p, end);
    return IsLead(*p) && p + 1 < end ? 2 : 1;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void Trim(const char* data, qsizetype& begin, qsizetype& end) {
    while (begin < end && IsBlank(data[begin])) ++begin;
    while (end > begin && IsBlank(data[end - 1])) --end;
}

// Trail bytes of two-byte characters compare exactly; only one-byte ASCII letters fold.
bool SameName(const char* a, qsizetype size, const QByteArray& name, Encoding encoding) {
    if (size != name.size()) return false;
    const char* b = name.constData();
    const char* end = a + size;
    for (const char* p = a; p < end;) {
        const qsizetype unit = UnitAt(p, end, encoding);
        if (unit == 2) {
            if (p[0] != b[0] || p[1] != b[1]) return false;
        } else if (FoldAscii(*p) != FoldAscii(*b)) {
            return false;
        }
        p += unit;
        b += unit;
    }
    return true;
}

}  // namespace

IniText::Encoding IniText::EncodingOf(const QByteArray& bytes) {
    return bytes.startsWith(kUtf8Mark) ? Encoding::Utf8 : Encoding::Gbk;
}

qsizetype IniText::TextBegin(const QByteArray& bytes) {
    return EncodingOf(bytes) == Encoding::Utf8 ? qsizetype(sizeof kUtf8Mark - 1) : 0;
}

QByteArray IniText::Trimmed(const QByteArray& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    Trim(name.constData(), begin, end);
    return name.mid(begin, end - begin);
}

qsizetype IniText::CutLength(const char* data, qsizetype size, qsizetype maxBytes) {
    const char* end = data + size;
    qsizetype taken = 0;
    while (taken < size) {
        const qsizetype unit = UnitAt(data + taken, end);
        if (taken + unit > maxBytes) break;
        taken += unit;
    }
    return taken;
}

IniText::Match IniText::Find(const QByteArray& bytes, const QByteArray& section,
                             const QByteArray& key) {
    const QByteArray wantSection = Trimmed(section);
    const QByteArray wantKey = Trimmed(key);
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    const Encoding encoding = EncodingOf(bytes);
    Match m;
    qsizetype next = TextBegin(bytes);
    while (next < size) {
        const qsizetype lineBegin = next;
        qsizetype lineEnd = lineBegin;
        while (lineEnd < size && data[lineEnd] != '\r' && data[lineEnd] != '\n') ++lineEnd;
        // CR LF, a lone LF and a lone CR each end a line.
        next = lineEnd;
        if (next < size) {
            next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
        }

        qsizetype b = lineBegin;
        qsizetype e = lineEnd;
        Trim(data, b, e);
        if (b == e || data[b] == ';') continue;

        if (data[b] == '[') {
            // The header's name runs to the last "]" of the line.
            qsizetype close = -1;
            for (qsizetype p = b + 1; p < e; p += UnitAt(data + p, data + e, encoding)) {
                if (data[p] == ']') close = p;
            }
            if (close >= 0) {
                if (m.SectionFound) return m;  // the found section ends here
                qsizetype nb = b + 1;
                qsizetype ne = close;
                Trim(data, nb, ne);
                if (SameName(data + nb, ne - nb, wantSection, encoding)) {
                    m.SectionFound = true;
                    m.InsertAt = next;
                    m.NeedsLineEnd = next == lineEnd;
                }
                continue;
            }
        }

        if (!m.SectionFound) continue;
        qsizetype eq = b;
        while (eq < e && data[eq] != '=') ++eq;
        if (eq == e) continue;
        m.InsertAt = next;
        m.NeedsLineEnd = next == lineEnd;
        qsizetype kb = b;
        qsizetype ke = eq;
        Trim(data, kb, ke);
        if (!SameName(data + kb, ke - kb, wantKey, encoding)) continue;

        qsizetype vb = eq + 1;
        qsizetype ve = e;
        Trim(data, vb, ve);
        if (ve - vb >= 2 && (data[vb] == '"' || data[vb] == '\'') && data[ve - 1] == data[vb]) {
            ++vb;
            --ve;
        }
        m.KeyFound = true;
        m.LineBegin = lineBegin;
        m.LineEnd = lineEnd;
        m.KeyBegin = kb;
        m.KeyEnd = ke;
        m.ValueBegin = vb;
        m.ValueEnd = ve;
        return m;
    }
    return m;
}
