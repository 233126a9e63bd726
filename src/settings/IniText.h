#pragma once
// Finds a section and a key in the GBK bytes of an INI file without decoding it, so a
// read of a large file stays one pass and a write can splice a single line while every
// other byte stays as it was. Only ASCII bytes carry structure ("[", "]", "=", ";",
// blanks, line ends); a GBK trail byte can look like "]" or a letter, so the scan steps
// over two-byte characters whole.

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

    // The first section whose name matches and the first key in it whose name matches;
    // names compare with ASCII letters case-insensitive and surrounding blanks ignored.
    static Match Find(const QByteArray& bytes, const QByteArray& section, const QByteArray& key);

    // The name without the blanks around it (space, tab, vertical tab, form feed).
    static QByteArray Trimmed(const QByteArray& name);

    // The longest prefix of at most maxBytes that does not split a two-byte character.
    static qsizetype CutLength(const char* data, qsizetype size, qsizetype maxBytes);
};
