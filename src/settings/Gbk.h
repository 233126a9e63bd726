#pragma once
// Code page 936 as Windows defines it, user-defined areas included: the settings file and
// the day logs are in it, and a password's stored form is built from each character's
// code in it. Every one of its 24,070 codes (128 ASCII bytes, 0x80, 0xFF and the 23,940
// lead/trail pairs) stands for exactly one character and back.

#include <QByteArray>
#include <QString>

class Gbk {
public:
    // Characters that code page 936 cannot write become "?", one per character (a
    // surrogate pair is one character).
    static QByteArray Encode(const QString& text);
    // Never fails. A lead byte that ends the bytes reads as "?", as Windows reads it; a
    // lead byte before a byte that is no trail byte reads as U+FFFD and the byte after it
    // is read on its own, so one broken code never takes a character after it.
    static QString Decode(const QByteArray& bytes);

    // The index of the first character of the text that code page 936 cannot write, or -1
    // when it can write them all. A surrogate pair counts as one character, found at the
    // index of its first half.
    static int FirstUnencodable(const QString& text);

    // Signed 16-bit code of one character: 0..255 for a one-byte character,
    // lead*256 + trail - 65536 for a two-byte one. A character that code page 936
    // cannot write has the code of "?" (63).
    static int CharCode(QChar ch);
    // Reverse mapping: 0..255 to the one-byte character, a negative code to the
    // two-byte character (lead (c+65536)/256, trail (c+65536)%256). A code without a
    // character (a lone lead byte, a pair whose bytes are not lead and trail) gives U+FFFD.
    static QString CharFromCode(int code);

    // False when the code page's converter cannot be opened; nothing can then be written
    // without turning every character into "?".
    static bool Available();
};
