// Code page 936 as Windows reads and writes it, user-defined areas included: whole texts,
// the check for characters it cannot write, and the per-character codes that the stored
// password form is built from.

#include <QtTest>

#include "Gbk.h"

class TstGbk : public QObject {
    Q_OBJECT

private slots:
    void EncodesAndDecodesTexts_data();
    void EncodesAndDecodesTexts();
    void UnwritableCharactersBecomeQuestionMarks_data();
    void UnwritableCharactersBecomeQuestionMarks();
    void UndecodableBytesNeverFail_data();
    void UndecodableBytesNeverFail();
    void FirstUnencodable_data();
    void FirstUnencodable();
    void EveryCharacterOfTheCodePageComesBack();
    void CharCodes_data();
    void CharCodes();
    void OneByteCodeIsTheByteValue();
    void EveryTwoByteCharacterKeepsItsCode();
    void CodesWithoutCharacter_data();
    void CodesWithoutCharacter();
    void PlainTextReadsAsWithTheConverter();
};

void TstGbk::EncodesAndDecodesTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("Name1=abc") << QByteArray("Name1=abc");
    QTest::newRow("chinese") << QStringLiteral("张三") << QByteArray("\xD5\xC5\xC8\xFD");
    QTest::newRow("mixed") << QStringLiteral("a啊1") << QByteArray("a\xB0\xA1") + '1';
    QTest::newRow("euro is one byte") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray(1, '\0');
    // The user-defined areas, each at its first and last code, and the single byte FF.
    QTest::newRow("AA A1, first of AA..AF") << QStringLiteral("\uE000") << QByteArray("\xAA\xA1");
    QTest::newRow("AF FE, last of AA..AF") << QStringLiteral("\uE233") << QByteArray("\xAF\xFE");
    QTest::newRow("F8 A1, first of F8..FE") << QStringLiteral("\uE234") << QByteArray("\xF8\xA1");
    QTest::newRow("FE FE, last of F8..FE") << QStringLiteral("\uE4C5") << QByteArray("\xFE\xFE");
    QTest::newRow("A1 40, first of A1..A7") << QStringLiteral("\uE4C6") << QByteArray("\xA1\x40");
    QTest::newRow("A7 A0, last of A1..A7") << QStringLiteral("\uE765") << QByteArray("\xA7\xA0");
    QTest::newRow("FF") << QStringLiteral("a\uF8F5b") << QByteArray("a\xFF" "b");
    QTest::newRow("private use inside GBK's rows") << QStringLiteral("\uE766") << QByteArray("\xA2\xAB");
    QTest::newRow("user-defined then 三") << QStringLiteral("\uE000三") << QByteArray("\xAA\xA1\xC8\xFD");
    QTest::newRow("user-defined then 四") << QStringLiteral("\uE000四") << QByteArray("\xAA\xA1\xCB\xC4");
}

void TstGbk::EncodesAndDecodesTexts() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::Encode(text), bytes);
    QCOMPARE(Gbk::Decode(bytes), text);
}

void TstGbk::UnwritableCharactersBecomeQuestionMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("hangul") << QStringLiteral("a한b") << QByteArray("a?b");
    QTest::newRow("outside the BMP") << QStringLiteral("😀张") << QByteArray("?\xD5\xC5");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("replacement char") << QString(QChar::ReplacementCharacter) << QByteArray("?");
    QTest::newRow("CJK extension B") << QStringLiteral("张\U00020000三") << QByteArray("\xD5\xC5?\xC8\xFD");
    // Not dropped without a trace: a name with a zero-width space is another name.
    QTest::newRow("zero-width space") << QStringLiteral("a\u200Bb") << QByteArray("a?b");
    QTest::newRow("soft hyphen") << QStringLiteral("\u00AD") << QByteArray("?");
}

void TstGbk::UnwritableCharactersBecomeQuestionMarks() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::Encode(text), bytes);
}

void TstGbk::UndecodableBytesNeverFail_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QChar bad = QChar::ReplacementCharacter;
    // As Windows reads it: the lone lead byte at the end is "?".
    QTest::newRow("lead byte at the end") << QByteArray("a\xB0") << QStringLiteral("a?");
    QTest::newRow("lead byte alone") << QByteArray("\xFE") << QStringLiteral("?");
    QTest::newRow("lead before an ascii digit")
        << QByteArray("\x81") + '0' << QString(bad) + QStringLiteral("0");
    QTest::newRow("broken pair then a good one")
        << QByteArray("\xB0\x0A\xB0\xA1") << QString(bad) + QStringLiteral("\n啊");
    // A byte that is no trail byte is read on its own, and 三 after it stays whole.
    QTest::newRow("lead before 7F then 三")
        << QByteArray("\x81\x7F\xC8\xFD") << QString(bad) + QChar(0x7F) + QStringLiteral("三");
    QTest::newRow("lead before FF then 三")
        << QByteArray("\xAA\xFF\xC8\xFD") << QString(bad) + QStringLiteral("\uF8F5三");
}

void TstGbk::UndecodableBytesNeverFail() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Gbk::Decode(bytes), text);
}

void TstGbk::FirstUnencodable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("chinese") << QStringLiteral("张三丰") << -1;
    QTest::newRow("user-defined U+E000") << QStringLiteral("李\uE000") << -1;
    QTest::newRow("a question mark is written") << QStringLiteral("a?b") << -1;
    QTest::newRow("emoji") << QStringLiteral("张😀三") << 1;
    QTest::newRow("emoji after a question mark") << QStringLiteral("?😀") << 1;
    QTest::newRow("CJK extension B") << QStringLiteral("\U00020000") << 0;
    QTest::newRow("after a surrogate pair") << QStringLiteral("😀한") << 0;
    QTest::newRow("zero-width space") << QStringLiteral("王\u200B") << 1;
    QTest::newRow("lone surrogate at the end") << QStringLiteral("ab") + QChar(0xD800) << 2;
}

void TstGbk::FirstUnencodable() {
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Gbk::FirstUnencodable(text), index);
}

// Each character of the plane: either the code page writes it and reads the same
// character back, or it writes "?" and the check names it.
void TstGbk::EveryCharacterOfTheCodePageComesBack() {
    int writable = 0;
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const QString ch(QChar(static_cast<char16_t>(cp)));
        const QByteArray bytes = Gbk::Encode(ch);
        const bool written = cp == u'?' || bytes != "?";
        QVERIFY2(written == (Gbk::FirstUnencodable(ch) == -1), qPrintable(QString::number(cp, 16)));
        if (!written) continue;
        ++writable;
        QVERIFY2(Gbk::Decode(bytes) == ch, qPrintable(QString::number(cp, 16)));
    }
    // 128 ASCII bytes, 0x80, 0xFF and the 23,940 pairs.
    QCOMPARE(writable, 24070);
}

void TstGbk::CharCodes_data() {
    QTest::addColumn<QString>("ch");
    QTest::addColumn<int>("code");
    QTest::newRow("a") << QStringLiteral("a") << 97;
    QTest::newRow("nul") << QString(QChar(0)) << 0;
    QTest::newRow("euro") << QStringLiteral("€") << 128;
    QTest::newRow("啊 B0A1") << QStringLiteral("啊") << -20319;
    QTest::newRow("丂 8140, the lowest") << QStringLiteral("丂") << -32448;
    QTest::newRow("齄 F7FE") << QStringLiteral("齄") << -2050;
    QTest::newRow("U+E000 AAA1, user-defined") << QStringLiteral("\uE000") << -21855;
    QTest::newRow("U+E4C6 A140, user-defined") << QStringLiteral("\uE4C6") << -24256;
    QTest::newRow("U+F8F5, the byte FF") << QStringLiteral("\uF8F5") << 255;
}

void TstGbk::CharCodes() {
    QFETCH(QString, ch);
    QFETCH(int, code);
    QCOMPARE(Gbk::CharCode(ch.at(0)), code);
    QCOMPARE(Gbk::CharFromCode(code), ch);
}

// 0x00..0x80 and 0xFF are the code page's one-byte characters; 0x81..0xFE only start a
// pair, so those codes have no one-byte character.
void TstGbk::OneByteCodeIsTheByteValue() {
    for (int b = 0; b <= 0xFF; ++b) {
        const QString ch = Gbk::CharFromCode(b);
        QCOMPARE(ch.size(), 1);
        if (b <= 0x80 || b == 0xFF) {
            QCOMPARE(Gbk::CharCode(ch.at(0)), b);
            QCOMPARE(Gbk::Encode(ch), QByteArray(1, static_cast<char>(b)));
        } else {
            QCOMPARE(ch.at(0), QChar(QChar::ReplacementCharacter));
        }
    }
    QCOMPARE(Gbk::CharCode(QChar(0x00A0)), int('?'));
}

// Every lead byte with every trail byte (40..7E, 80..FE) is one character, user-defined
// areas included, and comes back as the same two bytes.
void TstGbk::EveryTwoByteCharacterKeepsItsCode() {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int code = lead * 256 + trail - 65536;
            const QString ch = Gbk::CharFromCode(code);
            QCOMPARE(ch.size(), 1);
            if (trail == 0x7F) {
                QCOMPARE(ch.at(0), QChar(QChar::ReplacementCharacter));
                continue;
            }
            QVERIFY2(ch.at(0) != QChar::ReplacementCharacter, qPrintable(QString::number(code + 65536, 16)));
            ++characters;
            QCOMPARE(Gbk::CharCode(ch.at(0)), code);
            const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
            QCOMPARE(Gbk::Encode(ch), QByteArray(pair, 2));
        }
    }
    QCOMPARE(characters, 23940);
}

void TstGbk::CodesWithoutCharacter_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("trail 7F") << (0xB07F - 65536);
    QTest::newRow("trail below 40") << (0xB030 - 65536);
    QTest::newRow("lead FF") << (0xFFA1 - 65536);
    QTest::newRow("a lead byte alone") << 0x81;
    QTest::newRow("lead 80, euro then a byte") << (0x8041 - 65536);
    QTest::newRow("below 16 bits") << -40000;
    QTest::newRow("above a byte") << 300;
}

void TstGbk::CodesWithoutCharacter() {
    QFETCH(int, code);
    QCOMPARE(Gbk::CharFromCode(code), QString(QChar::ReplacementCharacter));
}

// A text of bytes below 80 is read and written without the converter; it must give what
// the converter gives for the same bytes inside a text that needs it.
void TstGbk::PlainTextReadsAsWithTheConverter() {
    const QByteArray zhong("\xd6\xd0");  // 中
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(Gbk::Decode(one), Gbk::Decode(one + zhong).chopped(1));
        const QString ch = QString(QChar(char16_t(b)));
        QCOMPARE(Gbk::Encode(ch), Gbk::Encode(ch + QStringLiteral("中")).chopped(2));
    }
    QCOMPARE(Gbk::Decode("DanJia1=6"), QStringLiteral("DanJia1=6"));
    QCOMPARE(Gbk::Encode(QStringLiteral("DanJia1")), QByteArray("DanJia1"));
}

QTEST_APPLESS_MAIN(TstGbk)
#include "tst_Gbk.moc"
