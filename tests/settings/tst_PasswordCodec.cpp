// The stored password form. Failures here never show the password or its stored form:
// only whether the two sides were equal.

#include <QtTest>

#include "Gbk.h"
#include "PasswordCodec.h"

// Checks the text form a password is stored in: each character's code page 936 code plus its
// position counted from 1, the numbers joined by #. Data rows fix known pairs in both directions,
// sweeps send the two-byte characters and a longest text through encoding and back, and further
// rows decode forms the encoder would not write. Two length limits are held: beyond 254 characters
// there is no stored form, and a form longer than 39 bytes exists but does not fit.
class TstPasswordCodec : public QObject {
    Q_OBJECT

private slots:
    void StoredForms_data();
    void StoredForms();
    void EveryTwoByteCharacterComesBack();
    void LongestTextComesBack();
    void LongerTextsHaveNoStoredForm();
    void FormsNotWrittenByEncodeStillDecode_data();
    void FormsNotWrittenByEncodeStillDecode();
    void FitsTheThirtyNineByteRead_data();
    void FitsTheThirtyNineByteRead();
};

void TstPasswordCodec::StoredForms_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString() << QString();
    // 97+1, 98+2 and 99+3 give 98#100#102; the position makes equal characters differ, as the aaa
    // row shows.
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("98#100#102");
    QTest::newRow("one character, no #") << QStringLiteral("a") << QStringLiteral("98");
    QTest::newRow("repeated character") << QStringLiteral("aaa") << QStringLiteral("98#99#100");
    QTest::newRow("啊") << QStringLiteral("啊") << QStringLiteral("-20318");
    // 张 is D5C5, 54725 - 65536 = -10811, and 三 is C8FD, -14083; adding 1 and 2 gives -10810 and
    // -14081.
    QTest::newRow("张三") << QStringLiteral("张三") << QStringLiteral("-10810#-14081");
    QTest::newRow("mixed") << QStringLiteral("1啊") << QStringLiteral("50#-20317");
    // A user-defined character has the code Windows gives it: AA A1, -21855.
    QTest::newRow("user-defined U+E000") << QStringLiteral("\uE000") << QStringLiteral("-21854");
    QTest::newRow("the byte FF") << QStringLiteral("a\uF8F5") << QStringLiteral("98#257");
    // ~ is 126, so ten of them give ten three-digit numbers and nine separators: 30 + 9 = 39
    // bytes.
    QTest::newRow("ten printable, 39 bytes")
        << QStringLiteral("~~~~~~~~~~")
        << QStringLiteral("127#128#129#130#131#132#133#134#135#136");
    QTest::newRow("ten blanks, two digits each")
        << QStringLiteral("          ") << QStringLiteral("33#34#35#36#37#38#39#40#41#42");
}

void TstPasswordCodec::StoredForms() {
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QVERIFY(EncodePassword(password) == stored);
    QVERIFY(DecodePassword(stored) == password);
}

void TstPasswordCodec::EveryTwoByteCharacterComesBack() {
    // Each character at a few positions, so the position offset meets every code.
    QString all;
    // Two-byte codes are negative as signed 16-bit numbers, so this range covers them; codes
    // without a character come back as the replacement character and are left out.
    for (int code = -32768; code < 0; ++code) {
        const QString ch = Gbk::CharFromCode(code);
        if (ch.at(0) != QChar::ReplacementCharacter) all += ch;
    }
    QCOMPARE(all.size(), 23940);
    // 254 is the longest text that has a stored form, so the characters go through in slices of
    // that length, the last one shorter.
    for (qsizetype from = 0; from < all.size(); from += 254) {
        const QString text = all.mid(from, 254);
        QVERIFY2(DecodePassword(EncodePassword(text)) == text, qPrintable(QString::number(from)));
    }
    // The second pass puts each character alone at position 1, where the slices had it at its
    // place within the slice.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString text = all.mid(i, 1);
        QVERIFY(DecodePassword(EncodePassword(text)) == text);
    }
}

void TstPasswordCodec::LongestTextComesBack() {
    QString text;
    for (int k = 0; k < 254; ++k) text += QStringLiteral("a齄€ 啊~").at(k % 6);
    const QString stored = EncodePassword(text);
    QCOMPARE(stored.count(QLatin1Char('#')), 253);
    QVERIFY(DecodePassword(stored) == text);
}

void TstPasswordCodec::LongerTextsHaveNoStoredForm() {
    // An empty result is also the form of an empty password; StoredFormFits tells the two apart,
    // true for the empty password and false here.
    QVERIFY(EncodePassword(QString(255, QLatin1Char('a'))).isEmpty());
    QVERIFY(!StoredFormFits(QString(255, QLatin1Char('a'))));
}

// What is read back from a hall's file may be cut or edited by hand; decoding gives one
// character per number and a replacement character for a number that means nothing.
void TstPasswordCodec::FormsNotWrittenByEncodeStillDecode_data() {
    const QString bad(QChar::ReplacementCharacter);
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    // The cut number still has its position taken off: 10 - 3 = 7, so the third character is
    // U+0007.
    QTest::newRow("cut in the last number")
        << QStringLiteral("98#100#10") << QStringLiteral("ab") + QChar(7);
    QTest::newRow("cut after a minus") << QStringLiteral("98#-") << QStringLiteral("a") + bad;
    QTest::newRow("leading #") << QStringLiteral("#99") << bad + QStringLiteral("a");
    // An empty number between two # still counts as a position, so 101 is the third: 101 - 3 = 98,
    // b.
    QTest::newRow("two # in a row")
        << QStringLiteral("98##101") << QStringLiteral("a") + bad + QStringLiteral("b");
    QTest::newRow("# at the end is taken into the last number") << QStringLiteral("98#") << bad;
    QTest::newRow("only #") << QStringLiteral("#") << bad;
    QTest::newRow("letters") << QStringLiteral("abc") << bad;
    QTest::newRow("plus sign") << QStringLiteral("+98") << bad;
    QTest::newRow("beyond 16 bits") << QStringLiteral("99999999999999999999") << bad;
    // 130 - 1 = 129 is 0x81, a lead byte that is no character on its own.
    QTest::newRow("code without character") << QStringLiteral("130") << bad;
    QTest::newRow("leading zeros") << QStringLiteral("098") << QStringLiteral("a");
}

void TstPasswordCodec::FormsNotWrittenByEncodeStillDecode() {
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(DecodePassword(stored) == password);
}

void TstPasswordCodec::FitsTheThirtyNineByteRead_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ten printable ascii") << QStringLiteral("~~~~~~~~~~") << true;
    QTest::newRow("five chinese") << QStringLiteral("啊啊啊啊啊") << true;
    // Each number is a minus and five digits, so six of them with five separators take 41 bytes;
    // five take 34.
    QTest::newRow("six chinese, 41 bytes") << QStringLiteral("啊啊啊啊啊啊") << false;
    QTest::newRow("twenty ascii") << QString(20, QLatin1Char('a')) << false;
}

void TstPasswordCodec::FitsTheThirtyNineByteRead() {
    QFETCH(QString, password);
    QFETCH(bool, fits);
    QCOMPARE(StoredFormFits(password), fits);
    QCOMPARE(EncodePassword(password).size() <= kMaxStoredPasswordBytes, fits);
}

QTEST_APPLESS_MAIN(TstPasswordCodec)
#include "tst_PasswordCodec.moc"
