// Code page 936 as glibc's iconv gives it: whole texts and the per-character codes that
// the stored password form is built from.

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
    void CharCodes_data();
    void CharCodes();
    void OneByteCodeIsTheByteValue();
    void EveryTwoByteCharacterKeepsItsCode();
    void CodesWithoutCharacter_data();
    void CodesWithoutCharacter();
    void FirstUnencodable_data();
    void FirstUnencodable();
};

void TstGbk::FirstUnencodable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    const QString extB = QString::fromUcs4(U"\U00020000", 1);
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("Chinese, ASCII and the euro sign") << QStringLiteral("张三abc€") << -1;
    QTest::newRow("question mark itself") << QStringLiteral("??") << -1;
    QTest::newRow("emoji first") << QStringLiteral("😀张") << 0;
    QTest::newRow("emoji after Chinese") << QStringLiteral("张三😀") << 2;
    QTest::newRow("CJK extension B") << QStringLiteral("a") + extB << 1;
    QTest::newRow("pair counted at its start")
        << QStringLiteral("ab") + extB + QStringLiteral("😀") << 2;
    QTest::newRow("lone surrogate")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << 1;
}

void TstGbk::FirstUnencodable() {
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Gbk::FirstUnencodable(text), index);
}

void TstGbk::EncodesAndDecodesTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("Name1=abc") << QByteArray("Name1=abc");
    QTest::newRow("chinese") << QStringLiteral("张三") << QByteArray("\xD5\xC5\xC8\xFD");
    QTest::newRow("mixed") << QStringLiteral("a啊1") << QByteArray("a\xB0\xA1") + '1';
    QTest::newRow("euro is one byte") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray(1, '\0');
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
    QTest::newRow("lead byte at the end") << QByteArray("a\xB0") << QStringLiteral("a") + bad;
    QTest::newRow("0xFF") << QByteArray("\xFF") + 'b' << QString(bad) + QStringLiteral("b");
    QTest::newRow("lead before an ascii digit")
        << QByteArray("\x81") + '0' << QString(bad) + QStringLiteral("0");
    QTest::newRow("broken pair then a good one")
        << QByteArray("\xB0\x0A\xB0\xA1") << QString(bad) + QStringLiteral("\n啊");
}

void TstGbk::UndecodableBytesNeverFail() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Gbk::Decode(bytes), text);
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
}

void TstGbk::CharCodes() {
    QFETCH(QString, ch);
    QFETCH(int, code);
    QCOMPARE(Gbk::CharCode(ch.at(0)), code);
    QCOMPARE(Gbk::CharFromCode(code), ch);
}

// 0x00..0x80 are the code page's one-byte characters; 0x81..0xFE only start a pair and
// 0xFF is unassigned, so those codes have no one-byte character.
void TstGbk::OneByteCodeIsTheByteValue() {
    for (int b = 0; b <= 0xFF; ++b) {
        const QString ch = Gbk::CharFromCode(b);
        QCOMPARE(ch.size(), 1);
        if (b <= 0x80) {
            QCOMPARE(Gbk::CharCode(ch.at(0)), b);
            QCOMPARE(Gbk::Encode(ch), QByteArray(1, static_cast<char>(b)));
        } else {
            QCOMPARE(ch.at(0), QChar(QChar::ReplacementCharacter));
        }
    }
    QCOMPARE(Gbk::CharCode(QChar(0x00A0)), int('?'));
}

void TstGbk::EveryTwoByteCharacterKeepsItsCode() {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int code = lead * 256 + trail - 65536;
            const QString ch = Gbk::CharFromCode(code);
            QCOMPARE(ch.size(), 1);
            if (ch.at(0) == QChar::ReplacementCharacter) continue;
            ++characters;
            QCOMPARE(Gbk::CharCode(ch.at(0)), code);
            const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
            QCOMPARE(Gbk::Encode(ch), QByteArray(pair, 2));
        }
    }
    // All of GBK's two-byte characters, so the walk above really ran over the table.
    QVERIFY(characters >= 21791);
}

void TstGbk::CodesWithoutCharacter_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("trail 7F") << (0xB07F - 65536);
    QTest::newRow("trail below 40") << (0xB030 - 65536);
    QTest::newRow("lead FF") << (0xFFA1 - 65536);
    QTest::newRow("lead 80, euro then a byte") << (0x8041 - 65536);
    QTest::newRow("below 16 bits") << -40000;
    QTest::newRow("above a byte") << 300;
}

void TstGbk::CodesWithoutCharacter() {
    QFETCH(int, code);
    QCOMPARE(Gbk::CharFromCode(code), QString(QChar::ReplacementCharacter));
}

QTEST_APPLESS_MAIN(TstGbk)
#include "tst_Gbk.moc"
