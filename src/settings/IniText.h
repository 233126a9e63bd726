#pragma once
// Finds a section and a key in the bytes of an INI file without decoding it, so a read of
// a large file stays one pass and a write can splice a single line while every other byte
// stays as it was. Only ASCII bytes carry structure ("[", "]", "=", ";", blanks, line
// ends); a GBK trail byte can look like "]" or a letter, so the scan steps over two-byte
// characters whole. A file that starts with the UTF-8 byte-order mark (a hall's file that
// an editor saved as UTF-8) is UTF-8, as the Windows profile functions read it: the mark
// is no part of the first line, and the scan steps over UTF-8 sequences instead.

#include <QByteArray>

class IniText {
public:
    struct Match {
        bool SectionFound = false;
        bool KeyFound = false;
        // The key line: its content (without its line end), the key as the file spells
        // it (blanks trimmed) and its value (blanks trimmed, one pair of matching quotes
        // removed).
        qsizetype LineBegin = 0;
        qsizetype LineEnd = 0;
        qsizetype KeyBegin = 0;
        qsizetype KeyEnd = 0;
        qsizetype ValueBegin = 0;
        qsizetype ValueEnd = 0;
        // Where a new key of the found section goes: just after the section's last key
        // line, or after its header when it has none. NeedsLineEnd: that line ends the
        // file without a line end.
        qsizetype InsertAt = 0;
        bool NeedsLineEnd = false;
    };

    enum class Encoding { Gbk, Utf8 };
    // Utf8 for bytes that start with the byte-order mark EF BB BF, Gbk for any other.
    static Encoding EncodingOf(const QByteArray& bytes);
    // Where the first line starts: after the byte-order mark of a UTF-8 file.
    static qsizetype TextBegin(const QByteArray& bytes);

    // The first section whose name matches and the first key in it whose name matches;
    // names compare with ASCII letters case-insensitive and surrounding blanks ignored.
    // The names are in the file's encoding.
    static Match Find(const QByteArray& bytes, const QByteArray& section, const QByteArray& key);

    // The name without the blanks around it: space, tab, vertical tab, form feed and 1A
    // (the DOS end-of-file mark some old editors leave, which Windows also skips there).
    static QByteArray Trimmed(const QByteArray& name);

    // The longest prefix of at most maxBytes of GBK bytes that does not split a two-byte
    // character.
    static qsizetype CutLength(const char* data, qsizetype size, qsizetype maxBytes);
};
