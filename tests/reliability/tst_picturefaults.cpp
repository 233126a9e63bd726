// The table pictures are data beside the program, read afresh whenever a table opens or
// is settled. Whatever stands in bmp/2.bmp (a named pipe nobody writes, a device that
// never ends, a folder, junk, a picture too large to hold) the table still opens at once
// with some picture. The main window runs in a child, so a hang or a crash shows as a
// missing answer.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include "ChildProcess.h"
#include "TestFolder.h"

class TestPictureFaults : public QObject {
    Q_OBJECT
private slots:
    void tableOpensWhateverThePicture_data();
    void tableOpensWhateverThePicture();
};

void TestPictureFaults::tableOpensWhateverThePicture_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"missing", "named pipe", "link to /dev/zero", "folder", "empty", "junk", "huge"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestPictureFaults::tableOpensWhateverThePicture() {
#ifndef QINVAR_PICTURE_READER
    QSKIP("the main window is not built");
#else
    QFETCH(QString, kind);
    TestFolder hall;
    hall.WriteSettingsBytes("[DanJia]\r\nDanJia1=6\r\n[Master]\r\nPsw=98#100#102\r\n");
    QVERIFY(QDir().mkpath(hall.Path() + QStringLiteral("/bmp")));
    const QString picture = hall.Folder().InUsePicture();
    auto write = [&](const QByteArray& bytes) {
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == u"named pipe") QCOMPARE(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    if (kind == u"link to /dev/zero") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), picture));
    if (kind == u"folder") QVERIFY(QDir().mkpath(picture));
    if (kind == u"empty") write(QByteArray());
    if (kind == u"junk") write(QByteArray(5000, '\xA5'));
    if (kind == u"huge") {
        // A BMP header for 60000 x 60000 pixels at 32 bits, and no pixels after it.
        QByteArray bmp("BM");
        auto le32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) bmp += char(v >> (8 * i)); };
        le32(54 + 60000u * 60000u * 4u);
        le32(0);
        le32(54);
        le32(40);
        le32(60000);
        le32(60000);
        bmp += char(1);
        bmp += char(0);
        bmp += char(32);
        bmp += char(0);
        for (int i = 0; i < 6; ++i) le32(0);
        write(bmp);
    }

    ChildProcess child(QStringLiteral(QINVAR_PICTURE_READER), {hall.Path(), QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY2(child.WaitForLine("ready", 20000), "the main window starts");
    QVERIFY2(child.WaitForLine("opened", 5000), "the table opens at once");
#endif
}

QTEST_GUILESS_MAIN(TestPictureFaults)
#include "tst_picturefaults.moc"
