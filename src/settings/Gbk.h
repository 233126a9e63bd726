#pragma once
// Code page 936 (GBK) over glibc iconv: the settings file and the day logs are GBK, and a
// password's stored form is built from each character's code in this code page.

#include <QByteArray>
#include <QString>

class Gbk {
public:
    // Characters that code page 936 cannot write become "?".
    static QByteArray Encode(const QString& text);
    // Undecodable bytes become U+FFFD; never fails.
    static QString Decode(const QByteArray& bytes);

    // Signed 16-bit code of one character: 0..255 for a one-byte character,
    // lead*256 + trail - 65536 for a two-byte one. A character that code page 936
    // cannot write has the code of "?" (63).
    static int CharCode(QChar ch);
    // Reverse mapping: 0..255 to the one-byte character, a negative code to the
    // two-byte character (lead (c+65536)/256, trail (c+65536)%256). A code without a
    // character gives U+FFFD.
    static QString CharFromCode(int code);

    // Index of the first character of text that code page 936 cannot write (a surrogate
    // pair counts as one character, starting at the index), -1 when it can write them all.
    static int FirstUnencodable(const QString& text);

    // False when the C library has no code page 936 converter; nothing can then be
    // written without turning every character into "?".
    static bool Available();
};
