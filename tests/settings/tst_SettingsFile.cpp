// The hall's settings file: reads as the Windows profile-string functions read, writes that
// change one line and keep every other byte, and the first-run file.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "Gbk.h"
#include "PasswordCodec.h"
#include "SettingsFile.h"
#include "TestFolder.h"

// Runs SettingsFile against real files in a fresh folder per test and compares what it returns and
// the exact bytes it leaves. Reads and writes are tables of file contents, names and expected
// results, built by small row helpers and run by one short body each. Further tests make a save
// fail through a size limit, a held lock or something in the way, and check that the old file is
// unchanged. The last ones cover batches, which must give the same bytes as single writes, and the
// file made on a first run.
Q_DECLARE_METATYPE(SettingsWrite)

namespace {

// Lets the rows spell code page 936 bytes as readable text. A character the code page lacks would
// become "?", so rows about such characters build their bytes another way.
QByteArray G(const QString& text) { return Gbk::Encode(text); }

// Mode 0600, in the form that Permissions returns, with the "user" bits already taken out.
QFileDevice::Permissions OwnerOnly() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }

// The file's mode bits only: the "user" bits depend on who runs the tests.
QFileDevice::Permissions Permissions(const QString& path) {
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Lowers the largest file this process may write, so a write fails as on a full disk even
// when the tests run as root, where folder permissions stop nothing.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process; once
    // ignored, a write past the limit fails with EFBIG instead. Only the soft limit is lowered, so
    // the destructor can raise it again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back before the signal handler, so at no moment is the low limit in force
    // while the signal could end the test run.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit a second time, possibly in the middle of another object's
    // scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

// The order of the values must match the addColumn calls in Reads_data. The file is passed as raw
// bytes and the rest as text, so a row can hold bytes that are no valid text.
void ReadRow(const char* name, const QByteArray& file, const QString& section, const QString& key,
             const QString& value) {
    QTest::newRow(name) << file << section << key << value;
}

// Both file states are bytes, so line ends and the encoding are compared exactly. An empty before
// means that no file exists yet.
void WriteRow(const char* name, const QByteArray& before, const QString& section,
              const QString& key, const QString& value, const QByteArray& after) {
    QTest::newRow(name) << before << section << key << value << after;
}

// The kind tells FailedWritesLeaveTheFile what to set up at the file's place before the write.
void RefusedRow(const char* name, const QString& kind, const QString& section, const QString& key,
                const QString& value) {
    QTest::newRow(name) << kind << section << key << value;
}

}  // namespace

// QTest calls each slot ending in _data first and then runs the slot of the same name once per
// row. The tests share no folder or object, so they can run alone or in any order.
class TstSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void Reads_data();
    void Reads();
    void CutsToTheBuffer_data();
    void CutsToTheBuffer();
    void MissingFileReadsEmpty();
    void EveryReadSeesTheFileAfresh();
    void BinaryAndLargeFilesNeverFail();

    void Writes_data();
    void Writes();
    void CreatesTheFileOwnerOnly();
    void ExistingFileKeepsItsPermissions();
    void ExistingFileKeepsItsOwner();
    void WritesThroughASymbolicLink();
    void FailedWritesLeaveTheFile_data();
    void FailedWritesLeaveTheFile();
    void FullDiskLeavesTheOldFileWhole();
    void HeldLockFailsTheWriteInTime();
    void HeldSetFolderIsNoLock();
    void SaveLockThatIsNoFileFailsTheSave_data();
    void SaveLockThatIsNoFileFailsTheSave();
    void BatchIsTheSeparateWritesInOne_data();
    void BatchIsTheSeparateWritesInOne();

    void FirstRunFile();
    void FirstRunCreatesTheSetFolder();
    void FirstRunWithoutAPlaceForTheFolder();
    void ExistingFileIsLeftAlone();
};

void TstSettingsFile::Reads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QByteArray cashier = "[Cashier]\r\nName1=" + G("张三") + "\r\nPsw1=98#100#102\r\n";
    ReadRow("plain", cashier, "Cashier", "Name1", "张三");
    ReadRow("second key", cashier, "Cashier", "Psw1", "98#100#102");
    // Blanks go from around the header name, the key and the value, while the blank inside "a b"
    // stays.
    ReadRow("blanks around names and values",
            QByteArray("  [ Cashier ]  \r\n \t Name1 \t=  a b  \r\n"), "Cashier", "Name1", "a b");
    ReadRow("blanks around the asked names", cashier, " Cashier ", "\tPsw1 ", "98#100#102");
    ReadRow("case of ascii letters", QByteArray("[cAsHiEr]\r\nNAME1=x\r\n"), "Cashier", "name1",
            "x");
    ReadRow("value after the first =", QByteArray("[A]\r\nk=b=c\r\n"), "A", "k", "b=c");
    // Outer blanks are trimmed first, then one matching pair of quotes is removed; the blank
    // inside the quotes therefore survives.
    ReadRow("double quotes", QByteArray("[A]\r\nk= \"a b \" \r\n"), "A", "k", "a b ");
    ReadRow("single quotes", QByteArray("[A]\r\nk='x'\r\n"), "A", "k", "x");
    ReadRow("quotes that do not match", QByteArray("[A]\r\nk=\"x'\r\n"), "A", "k", "\"x'");
    // One quote character is no pair and stays as the value.
    ReadRow("a lone quote", QByteArray("[A]\r\nk=\"\r\n"), "A", "k", "\"");
    ReadRow("empty value", QByteArray("[A]\r\nk=\r\nj=1\r\n"), "A", "k", "");
    ReadRow("first of two keys", QByteArray("[A]\r\nk=1\r\nK=2\r\n"), "A", "k", "1");
    ReadRow("first of two sections", QByteArray("[A]\r\nk=1\r\n[a]\r\nk=2\r\n"), "A", "k", "1");
    // The search ends with the first section of that name, even when the key stands only in a
    // later one.
    ReadRow("a key only in the repeated section is not read",
            QByteArray("[A]\r\nk=1\r\n[B]\r\n[A]\r\nj=2\r\n"), "A", "j", "");
    ReadRow("comment lines", QByteArray("[A]\r\n;k=1\r\n  ;k=2\r\nk=3\r\n"), "A", "k", "3");
    // A bare k is not a key with an empty value; if it were, the read would stop there and never
    // reach k=1.
    ReadRow("lines without =", QByteArray("[A]\r\nk\r\njunk line\r\nk=1\r\n"), "A", "k", "1");
    ReadRow("keys before any section belong to none", QByteArray("k=0\r\n[A]\r\nj=1\r\n"), "A", "k",
            "");
    ReadRow("key of another section", QByteArray("[A]\r\n[B]\r\nk=1\r\n"), "A", "k", "");
    ReadRow("missing section", cashier, "Master", "Psw", "");
    // A missing key and a missing section both read as an empty text, which a caller cannot tell
    // from a key with an empty value.
    ReadRow("missing key", cashier, "Cashier", "Name2", "");
    ReadRow("LF line ends", QByteArray("[A]\nk=1\nj=2\n"), "A", "j", "2");
    ReadRow("lone CR line ends", QByteArray("[A]\rk=1\rj=2\r"), "A", "j", "2");
    ReadRow("mixed line ends, no final line end", QByteArray("[B]\r\n\n[A]\rk=1\r\nj=2"), "A", "j",
            "2");
    ReadRow("chinese names",
            QByteArray("[" + G("设置") + "]\r\n" + G("名字") + "=" + G("李四") + "\r\n"), "设置",
            "名字", "李四");

    // Trail bytes can hold ASCII letters and "]": two names that differ only in a trail
    // byte "A" against "a" are different names, and a trail "]" does not end a header.
    const QString upperTrail = Gbk::CharFromCode(0x8141 - 65536);
    // CharFromCode takes two-byte codes as signed 16-bit numbers: 0x8161 - 65536 = -32415. The
    // trail byte 61 is the letter a, and the 41 above is A.
    const QString lowerTrail = Gbk::CharFromCode(0x8161 - 65536);
    const QString bracketTrail = Gbk::CharFromCode(0x815D - 65536);
    ReadRow("trail bytes are not folded", QByteArray("[A]\r\n" + G(upperTrail) + "=1\r\n"), "A",
            lowerTrail, "");
    ReadRow("trail bytes match exactly", QByteArray("[A]\r\n" + G(upperTrail) + "=1\r\n"), "A",
            upperTrail, "1");
    // The 5D here belongs to the character, so the line has no closing bracket and is no header.
    // Section A goes on, and j is found in it.
    ReadRow("a trail ] ends no header",
            QByteArray("[A]\r\nk=1\r\n[" + G(bracketTrail) + "\r\nj=2\r\n"), "A", "j", "2");
    ReadRow("a header name holding a trail ]", QByteArray("[" + G(bracketTrail) + "]\r\nk=1\r\n"),
            bracketTrail, "k", "1");
    // The user-defined codes of code page 936 read as Windows reads them, and a broken
    // code never takes the character after it.
    ReadRow("user-defined character then 三", "[Cashier]\r\nName1=\xAA\xA1\xC8\xFD\r\n", "Cashier",
            "Name1", QStringLiteral("\uE000三"));
    ReadRow("the byte FF", QByteArray("[A]\r\nk=a\xFF\r\n"), "A", "k", QStringLiteral("a\uF8F5"));
    ReadRow("lead byte ending the value", QByteArray("[A]\r\nk=a\xB0\r\n"), "A", "k", "a?");

    // 1A, the DOS end-of-file mark, is a blank around names and values.
    ReadRow("1A after a value", QByteArray("[DanJia]\r\nDanJia2=8\x1A\r\n"), "DanJia", "DanJia2",
            "8");
    // The literal is split after \x1A because the C of Cashier would otherwise be read as another
    // hexadecimal digit.
    ReadRow("1A around names",
            QByteArray("[\x1A"
                       "Cashier]\x1A\r\n\x1AName1\x1A=\x1A"
                       "x\r\n"),
            "Cashier", "Name1", "x");

    // A file an editor saved as UTF-8 starts with the byte-order mark: it is read as UTF-8
    // and the mark hides no first section. Values are cut at the bytes they have in code
    // page 936, as for any other file.
    const QByteArray mark("\xEF\xBB\xBF");
    ReadRow("mark then [Cashier]",
            mark + "[Cashier]\r\nName1=" + QStringLiteral("张三").toUtf8() + "\r\n", "Cashier",
            "Name1", "张三");
    ReadRow("mark then a user-defined character", mark + "[Cashier]\r\nName1=\xEE\x80\x80\r\n",
            "Cashier", "Name1", QStringLiteral("\uE000"));
    // 三 ends in the byte 89 in UTF-8. Scanned as code page 936, 89 would take the closing 5D as
    // its trail byte, and the header would be lost.
    ReadRow("UTF-8 header ending in a byte GBK takes for a lead", mark + "[三]\r\nk=1\r\n", "三",
            "k", "1");
    // Twenty 啊 are 60 bytes in UTF-8 but 40 in code page 936; the 39 bytes that fit hold 19 whole
    // characters.
    ReadRow("UTF-8 value cut at 39 bytes of GBK",
            mark + "[A]\r\nk=" + QString(20, QChar(0x554A)).toUtf8() + "\r\n", "A", "k",
            QString(19, QChar(0x554A)));
    ReadRow("UTF-8 character that GBK cannot write",
            mark + "[A]\r\nk=" + QStringLiteral("a😀").toUtf8(), "A", "k", "a?");
    // With a blank before it the mark is ordinary bytes, so the second line starts with something
    // other than "[" and is no header; k then belongs to no section.
    ReadRow("the mark after the start is no mark", " " + mark + "[A]\r\nk=1\r\n", "A", "k", "");
}

void TstSettingsFile::Reads() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestFolder folder;
    // The bytes go to disk unchanged, so the row's line ends and broken codes reach the reader as
    // written.
    folder.WriteSettingsBytes(file);
    QCOMPARE(SettingsFile(folder.Folder()).ReadSetting(section, key, 40), value);
}

// The buffer size counts a closing NUL, as the Windows functions do, so a buffer of 4 holds 3
// bytes. The cut is made in code page 936 bytes and never leaves half a character.
void TstSettingsFile::CutsToTheBuffer_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("value");
    const QString twenty = QString(20, QChar(0x554A));  // 啊, 40 bytes
    QTest::newRow("price 12.5") << "12.5" << 4 << "12.";
    QTest::newRow("price 120 whole") << "120" << 4 << "120";
    // a and 张 fill the 3 bytes exactly, and only 三 is lost. In the next row 张 would need bytes 3
    // and 4, so it is dropped whole.
    QTest::newRow("cut would split 张") << "a张三" << 4 << "a张";
    QTest::newRow("cut before a character") << "ab张" << 4 << "ab";
    QTest::newRow("20 chinese to 19") << twenty << 40 << twenty.left(19);
    QTest::newRow("ascii then 19 chinese, 39 bytes")
        << QStringLiteral("a") + twenty << 40 << QStringLiteral("a") + twenty.left(19);
    // Two bytes and 18 characters make 38; a 19th would end at byte 40, one past the 39 that fit.
    QTest::newRow("two ascii then chinese, cut before the split")
        << QStringLiteral("ab") + twenty << 40 << QStringLiteral("ab") + twenty.left(18);
    QTest::newRow("39 ascii whole")
        << QString(39, QLatin1Char('x')) << 40 << QString(39, QLatin1Char('x'));
    QTest::newRow("40 ascii to 39")
        << QString(40, QLatin1Char('x')) << 40 << QString(39, QLatin1Char('x'));
    // One byte has room for the closing NUL alone, and no bytes must also give an empty text
    // rather than fail.
    QTest::newRow("buffer of one byte") << "abc" << 1 << "";
    QTest::newRow("buffer of no bytes") << "abc" << 0 << "";
}

void TstSettingsFile::CutsToTheBuffer() {
    QFETCH(QString, stored);
    QFETCH(int, buffer);
    QFETCH(QString, value);
    TestFolder folder;
    folder.WriteSettingsBytes("[A]\r\nk=" + G(stored) + "\r\n");
    QCOMPARE(SettingsFile(folder.Folder()).ReadSetting("A", "k", buffer), value);
}

void TstSettingsFile::MissingFileReadsEmpty() {
    TestFolder withSet;
    QCOMPARE(SettingsFile(withSet.Folder()).ReadSetting("Cashier", "Name1", 40), QString());
    // This hall lacks even the set folder, so the read fails one step earlier and must still give
    // an empty text.
    TestFolder withoutSet(false, false);
    QCOMPARE(SettingsFile(withoutSet.Folder()).ReadSetting("Cashier", "Name1", 40), QString());
}

void TstSettingsFile::EveryReadSeesTheFileAfresh() {
    TestFolder folder;
    // The same object is used for both reads, so a copy of the file kept from the first one would
    // show up as the old value.
    const SettingsFile settings(folder.Folder());
    folder.WriteSettingsBytes("[A]\r\nk=1\r\n");
    QCOMPARE(settings.ReadSetting("A", "k", 40), QStringLiteral("1"));
    folder.WriteSettingsBytes("[A]\r\nk=2\r\n");
    QCOMPARE(settings.ReadSetting("A", "k", 40), QStringLiteral("2"));
}

void TstSettingsFile::BinaryAndLargeFilesNeverFail() {
    TestFolder folder;
    SettingsFile settings(folder.Folder());
    QByteArray junk;
    // A fixed formula gives the same million bytes on each run. The product passes 32 bits, which
    // wraps in a defined way for an unsigned type.
    for (quint32 i = 0; i < 1000 * 1000; ++i) junk.append(static_cast<char>((i * 7919u) >> 3));
    // The literal macro keeps the embedded NUL, where a plain conversion from const char* would
    // end there. The line break before [Z] ends whatever line the junk was in.
    const QByteArray file =
        QByteArrayLiteral("[A]\r\nk=a\0b\xB0\r\n") + junk + "\r\n[Z]\r\nz=last\r\n";
    folder.WriteSettingsBytes(file);
    QCOMPARE(settings.ReadSetting("A", "k", 40),
             QStringLiteral("a") + QChar(0) + QStringLiteral("b?"));
    QCOMPARE(settings.ReadSetting("Z", "z", 40), QStringLiteral("last"));
    QVERIFY(settings.WriteSetting("Z", "z", "new"));
    const QByteArray after = folder.SettingsBytes();
    // The last 6 bytes are "last" and its CR LF; everything before them, up to and including "z=",
    // must be untouched by the save.
    QVERIFY(after.startsWith(file.left(file.size() - 6)));
    QCOMPARE(settings.ReadSetting("Z", "z", 40), QStringLiteral("new"));
}

void TstSettingsFile::Writes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The line is rebuilt as key, "=" and value: the blanks around them go, but the file's own
    // NAME1 stays though the caller asked for Name1. The LF and CR line ends further down are
    // kept.
    WriteRow("replace keeps the key's spelling and every other line",
             QByteArray("; hall\r\n[cashier]\r\n  NAME1 = old \r\nPsw1=1\n[B]\rx=1"), "Cashier",
             "Name1", "李四",
             QByteArray("; hall\r\n[cashier]\r\nNAME1=" + G("李四") + "\r\nPsw1=1\n[B]\rx=1"));
    WriteRow("replace the last line without a line end", QByteArray("[A]\r\nk=1"), "A", "k", "2",
             QByteArray("[A]\r\nk=2"));
    // The new line goes after j=2, the last line that is a key. The blank line and the note after
    // it stay in front of [B].
    WriteRow("new key after the section's last key line",
             QByteArray("[A]\r\nk=1\r\njunk\r\nj=2\r\n\r\n;note\r\n[B]\r\n"), "A", "n", "3",
             QByteArray("[A]\r\nk=1\r\njunk\r\nj=2\r\nn=3\r\n\r\n;note\r\n[B]\r\n"));
    // An added line ends in CR LF even in a file of LF lines, and the existing ends are not
    // converted.
    WriteRow("new key in a section without keys", QByteArray("[A]\n\n[B]\nk=1\n"), "A", "n", "3",
             QByteArray("[A]\nn=3\r\n\n[B]\nk=1\n"));
    // The last line first gets the line end it lacks; without it the new key would run on as part
    // of the value of k.
    WriteRow("new key after a last line without a line end", QByteArray("[A]\r\nk=1"), "A", "n",
             "3", QByteArray("[A]\r\nk=1\r\nn=3\r\n"));
    WriteRow("new key goes to the first of two sections", QByteArray("[A]\r\nk=1\r\n[A]\r\n"), "A",
             "n", "3", QByteArray("[A]\r\nk=1\r\nn=3\r\n[A]\r\n"));
    WriteRow("new section at the end", QByteArray("[A]\r\nk=1\r\n"), "Master", "Psw", "98",
             QByteArray("[A]\r\nk=1\r\n[Master]\r\nPsw=98\r\n"));
    WriteRow("new section after a last line without a line end", QByteArray("[A]\r\nk=1"), "B", "j",
             "2", QByteArray("[A]\r\nk=1\r\n[B]\r\nj=2\r\n"));
    // A lone CR already ends the line, so nothing is put between it and the new header.
    WriteRow("new section after a lone CR", QByteArray("[A]\rk=1\r"), "B", "j", "2",
             QByteArray("[A]\rk=1\r[B]\r\nj=2\r\n"));
    // The section and the key lose their blanks but the value is written as given; the blank
    // disappears only when the value is read.
    WriteRow("names are written trimmed", QByteArray(), " B ", " j ", " 2",
             QByteArray("[B]\r\nj= 2\r\n"));
    WriteRow("empty value", QByteArray("[A]\r\nk=1\r\n"), "A", "k", "",
             QByteArray("[A]\r\nk=\r\n"));
    // The byte 81 takes the "[" after it as its trail byte, and neither that nor the NUL disturbs
    // the lines around them.
    WriteRow("binary bytes elsewhere stay", QByteArrayLiteral("\xFF\0\x81[\r\n[A]\r\nk=1\r\n"), "A",
             "k", "2", QByteArrayLiteral("\xFF\0\x81[\r\n[A]\r\nk=2\r\n"));
    WriteRow("user-defined character", QByteArray("[Cashier]\r\nName1=a\r\n"), "Cashier", "Name1",
             QStringLiteral("\uE000四"), QByteArray("[Cashier]\r\nName1=\xAA\xA1\xCB\xC4\r\n"));
    WriteRow("1A after the value goes with the line", QByteArray("[DanJia]\r\nDanJia2=8\x1A\r\n"),
             "DanJia", "DanJia2", "9", QByteArray("[DanJia]\r\nDanJia2=9\r\n"));
    // The 1A line is no key line, so the new key goes in after k=1 and the mark stays at the end
    // of the file.
    WriteRow("a last line of 1A stays last", QByteArray("[A]\r\nk=1\r\n\x1A"), "A", "n", "3",
             QByteArray("[A]\r\nk=1\r\nn=3\r\n\x1A"));
    // A file saved as UTF-8 keeps its mark and gets UTF-8 lines.
    const QByteArray mark("\xEF\xBB\xBF");
    WriteRow("UTF-8 replace",
             mark + "[Cashier]\r\nName1=" + QStringLiteral("张三").toUtf8() + "\r\n", "Cashier",
             "Name1", QStringLiteral("李\uE000"),
             mark + "[Cashier]\r\nName1=" + QStringLiteral("李\uE000").toUtf8() + "\r\n");
    WriteRow("UTF-8 new key in the first section", mark + "[Cashier]\r\nName1=a\r\n", "Cashier",
             "Psw1", "98", mark + "[Cashier]\r\nName1=a\r\nPsw1=98\r\n");
    WriteRow("UTF-8 new section", mark + "[A]\r\nk=1\r\n", "Cashier", "Name2", "王五",
             mark + "[A]\r\nk=1\r\n[Cashier]\r\nName2=" + QStringLiteral("王五").toUtf8() + "\r\n");
    // The mark does not count as a line lacking its end: the new header follows it directly, with
    // no line break between.
    WriteRow("only the mark", mark, "A", "k", "1", mark + "[A]\r\nk=1\r\n");
}

void TstSettingsFile::Writes() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestFolder folder;
    // Rows with an empty before leave the file out altogether, so they also cover its creation.
    if (!before.isEmpty()) folder.WriteSettingsBytes(before);
    SettingsFile settings(folder.Folder());
    QVERIFY(settings.WriteSetting(section, key, value));
    QCOMPARE(folder.SettingsBytes(), after);
    // Blanks around a value are not part of it when read.
    QCOMPARE(settings.ReadSetting(section, key, 40), value.trimmed());
}

void TstSettingsFile::CreatesTheFileOwnerOnly() {
    TestFolder folder;
    SettingsFile settings(folder.Folder());
    QVERIFY(settings.WriteSetting("Master", "Psw", "98"));
    QCOMPARE(folder.SettingsBytes(), QByteArray("[Master]\r\nPsw=98\r\n"));
    QCOMPARE(Permissions(folder.Folder().SettingsFilePath()), OwnerOnly());
    // Nothing else may show up in the set folder after a save, such as a leftover temporary copy.
    QCOMPARE(QDir(folder.Folder().SettingsFolder()).entryList(QDir::Files), QStringList{"set.ini"});
}

// A save renames a new copy over the file, so the old mode has to be carried over to that copy or
// the group and others would lose their right to read.
void TstSettingsFile::ExistingFileKeepsItsPermissions() {
    TestFolder folder;
    folder.WriteSettingsBytes("[A]\r\nk=1\r\n");
    const QString path = folder.Folder().SettingsFilePath();
    const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, wide));
    const QFileDevice::Permissions before = Permissions(path);
    QVERIFY(SettingsFile(folder.Folder()).WriteSetting("A", "k", "2"));
    QCOMPARE(Permissions(path), before);
}

void TstSettingsFile::ExistingFileKeepsItsOwner() {
    TestFolder folder;
    folder.WriteSettingsBytes("[A]\r\nk=1\r\n");
    const QByteArray path = QFile::encodeName(folder.Folder().SettingsFilePath());
    // Any id other than the one running the test will do, and no such account needs to exist.
    // Giving a file away normally takes root, hence the skip.
    const uid_t other = 65534;
    if (::chown(path.constData(), other, other) != 0) QSKIP("needs the right to give files away");
    QVERIFY(SettingsFile(folder.Folder()).WriteSetting("A", "k", "2"));
    struct stat st {};
    QCOMPARE(::stat(path.constData(), &st), 0);
    // The renamed copy would otherwise belong to whoever runs the program, here the test's own
    // user.
    QCOMPARE(st.st_uid, other);
    QCOMPARE(st.st_gid, static_cast<gid_t>(other));
}

// Renaming a new copy over the link itself would replace the link with a plain file and leave the
// target old. The save has to work on the file the link leads to, so both ends are checked.
void TstSettingsFile::WritesThroughASymbolicLink() {
    TestFolder folder;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("real.ini");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nk=1\r\n");
    }
    const QString link = folder.Folder().SettingsFilePath();
    QVERIFY(QFile::link(target, link));
    QVERIFY(SettingsFile(folder.Folder()).WriteSetting("A", "k", "2"));
    QVERIFY(QFileInfo(link).isSymLink());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[A]\r\nk=2\r\n"));
}

// Refused writes: no folder to hold the file, something else in the file's place, and
// names or values that would break a line and could plant other keys.
void TstSettingsFile::FailedWritesLeaveTheFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    RefusedRow("no set folder", "noFolder", "A", "k", "1");
    RefusedRow("a folder in the file's place", "folderInPlace", "A", "k", "1");
    // Written as it is, this value would add a line of its own, and a later read would take
    // Psw1=98 as a real entry.
    RefusedRow("line break in a value", "file", "Cashier", "Name1", "x\r\nPsw1=98");
    RefusedRow("lone LF in a value", "file", "A", "k", "x\ny");
    RefusedRow("NUL in a value", "file", "A", "k", QStringLiteral("x") + QChar(0));
    RefusedRow("= in a key", "file", "A", "k=x", "1");
    // Such a line would be written and then skipped as a comment by each read, so the value could
    // never be found again.
    RefusedRow("comment key", "file", "A", ";k", "1");
    // Names are trimmed before they are checked, so a key of blanks counts as empty.
    RefusedRow("empty key", "file", "A", " ", "1");
    RefusedRow("empty section", "file", "", "k", "1");
    RefusedRow("line break in a section", "file", "A]\r\n[B", "k", "1");
}

void TstSettingsFile::FailedWritesLeaveTheFile() {
    QFETCH(QString, kind);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestFolder folder(kind != "noFolder");
    const QString path = folder.Folder().SettingsFilePath();
    const QByteArray before("[A]\r\nk=0\r\n");
    if (kind == "file") folder.WriteSettingsBytes(before);
    // Makes a folder named set.ini, which no save can replace with a file.
    if (kind == "folderInPlace") QVERIFY(QDir().mkpath(path));

    QVERIFY(!SettingsFile(folder.Folder()).WriteSetting(section, key, value));
    if (kind == "file") QCOMPARE(folder.SettingsBytes(), before);
    if (kind == "folderInPlace") QVERIFY(QFileInfo(path).isDir());
    // A plain write does not create a missing set folder; EnsureSettingsFile is the call that
    // does.
    if (kind == "noFolder") QVERIFY(!QFileInfo::exists(folder.Folder().SettingsFolder()));
    if (kind != "noFolder") {
        // The listing takes folders as well as files, so anything visible that a failed save left
        // beside set.ini is found.
        QCOMPARE(QDir(folder.Folder().SettingsFolder())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"set.ini"});
    }
}

void TstSettingsFile::FullDiskLeavesTheOldFileWhole() {
    TestFolder folder;
    // The old file has 209 bytes, already more than the limit of 100 set below, and the new one
    // would have 309. Written over in place, the old content would be lost at the point of
    // failure.
    const QByteArray before = "[A]\r\nk=" + QByteArray(200, 'x') + "\r\n";
    folder.WriteSettingsBytes(before);
    SettingsFile settings(folder.Folder());
    {
        // The limit holds for the save alone; the old file was written before it and the checks
        // come after the block.
        FileSizeLimit limit(100);
        QVERIFY(!settings.WriteSetting("A", "k", QString(300, QLatin1Char('y'))));
    }
    QCOMPARE(folder.SettingsBytes(), before);
    QCOMPARE(QDir(folder.Folder().SettingsFolder()).entryList(QDir::Files), QStringList{"set.ini"});
}

void TstSettingsFile::FirstRunFile() {
    TestFolder folder;
    SettingsFile settings(folder.Folder());
    const QString initial = QStringLiteral("k3y");
    // The stored form holds only digits, # and minus signs, so Latin-1 gives the same bytes as the
    // file's code page.
    const QByteArray stored = EncodePassword(initial).toLatin1();
    QVERIFY(settings.EnsureSettingsFile(initial));
    // The order of sections and keys is part of the check. The master and the first cashier, 张三,
    // both start with the same initial password.
    const QByteArray expected =
        "[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia3=10\r\n"
        "[Master]\r\nPsw=" +
        stored +
        "\r\n"
        "[Cashier]\r\nName1=\xD5\xC5\xC8\xFD\r\nPsw1=" +
        stored + "\r\n";
    // QVERIFY on the comparison prints no contents when it fails, where QCOMPARE would put the
    // stored password form in the test's output.
    QVERIFY(folder.SettingsBytes() == expected);
    QCOMPARE(Permissions(folder.Folder().SettingsFilePath()), OwnerOnly());
    QCOMPARE(settings.ReadSetting("DanJia", "DanJia3", 4), QStringLiteral("10"));
    // Three prices are written, so the fourth reads as empty. The buffer of 4 leaves 3 bytes for a
    // price.
    QCOMPARE(settings.ReadSetting("DanJia", "DanJia4", 4), QString());
}

// Here the set folder is missing at first, and the call has to create it before it can write the
// file.
void TstSettingsFile::FirstRunCreatesTheSetFolder() {
    TestFolder folder(false, false);
    SettingsFile settings(folder.Folder());
    QVERIFY(settings.EnsureSettingsFile(QStringLiteral("k3y")));
    QVERIFY(settings.Exists());
    QCOMPARE(settings.ReadSetting("Cashier", "Name1", 40), QStringLiteral("张三"));
}

void TstSettingsFile::FirstRunWithoutAPlaceForTheFolder() {
    TestFolder folder(false, false);
    {
        // A plain file takes the folder's name, so the folder cannot be created; the call must
        // return false and leave that file where it is.
        QFile blocker(folder.Folder().SettingsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    SettingsFile settings(folder.Folder());
    QVERIFY(!settings.EnsureSettingsFile(QStringLiteral("k3y")));
    QVERIFY(QFileInfo(folder.Folder().SettingsFolder()).isFile());
    QCOMPARE(settings.ReadSetting("Cashier", "Name1", 40), QString());
}

void TstSettingsFile::ExistingFileIsLeftAlone() {
    TestFolder folder;
    const QByteArray before = "[cashier]\r\nName1=" + G("王五") + "\r\n";
    folder.WriteSettingsBytes(before);
    SettingsFile settings(folder.Folder());
    // True means that a settings file is there, not that one was written: the missing prices are
    // not filled in, as the DanJia1 read below shows.
    QVERIFY(settings.EnsureSettingsFile(QStringLiteral("k3y")));
    QCOMPARE(folder.SettingsBytes(), before);
    QCOMPARE(settings.ReadSetting("DanJia", "DanJia1", 4), QString());
    QCOMPARE(settings.ReadSetting("Cashier", "Name1", 40), QStringLiteral("王五"));
}

void TstSettingsFile::HeldLockFailsTheWriteInTime() {
    // Another copy of the program that hangs inside a write holds the saves' lock: this one
    // gives up after a few seconds, reports failure and leaves the file as it was.
    TestFolder hall;
    hall.WriteSettingsBytes("[Master]\r\nPsw=98#100#102\r\n");
    const QByteArray before = hall.SettingsBytes();
    // flock belongs to the open file, not to the process, so this descriptor blocks the lock that
    // the save opens for itself. One process can thus play both copies of the program.
    const int held = ::open(QFile::encodeName(hall.Folder().SettingsLockPath()).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    SettingsFile settings(hall.Folder());
    QVERIFY(!settings.WriteSetting(QStringLiteral("Master"), QStringLiteral("Psw"),
                                   QStringLiteral("1")));
    QCOMPARE(hall.SettingsBytes(), before);
    ::close(held);
    // Closing the descriptor released the lock. The same object then saves, so the failed attempt
    // left nothing behind that blocks it.
    QVERIFY(settings.WriteSetting(QStringLiteral("Master"), QStringLiteral("Psw"),
                                  QStringLiteral("1")));
}

void TstSettingsFile::HeldSetFolderIsNoLock() {
    // Whoever can open the set folder can flock it (another account, where a hall's own
    // folder is readable by all): saves take their lock elsewhere, and go through at once.
    TestFolder hall;
    hall.WriteSettingsBytes("[Master]\r\nPsw=98#100#102\r\n");
    // Opening for reading is enough to take an exclusive flock, so no write permission on the
    // folder is involved.
    const int held = ::open(QFile::encodeName(hall.Folder().SettingsFolder()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    SettingsFile settings(hall.Folder());
    const SettingsWriteResult result = settings.WriteSettings({{"Master", "Psw", "1"}});
    ::close(held);
    // The folder is closed before the checks, since a failing check returns from the test at once
    // and would leave the lock held.
    QVERIFY2(result.Ok(), qPrintable(result.Problem));
    QCOMPARE(hall.SettingsBytes(), QByteArray("[Master]\r\nPsw=1\r\n"));
    // The save creates the lock file itself, readable and writable by the owner alone.
    QCOMPARE(Permissions(hall.Folder().SettingsLockPath()), OwnerOnly());
}

void TstSettingsFile::SaveLockThatIsNoFileFailsTheSave_data() {
    QTest::addColumn<QString>("kind");
    // The part of the message that tells what stands in the way; the test also expects the lock's
    // path in it.
    QTest::addColumn<QString>("says");
    QTest::newRow("a link") << "link"
                            << "是一个符号链接";
    QTest::newRow("a folder") << "folder"
                              << "是一个文件夹";
}

void TstSettingsFile::SaveLockThatIsNoFileFailsTheSave() {
    // Something else at the lock's name is no lock: the save fails, naming it, and the
    // file is as it was (a save without its lock could interleave with another's).
    QFETCH(QString, kind);
    QFETCH(QString, says);
    TestFolder hall;
    const QByteArray before("[Master]\r\nPsw=98\r\n");
    hall.WriteSettingsBytes(before);
    const QByteArray lock = QFile::encodeName(hall.Folder().SettingsLockPath());
    // The link's target does not exist. An open that follows links and may create files would make
    // a file there and lock that one instead.
    if (kind == "link") QCOMPARE(::symlink("elsewhere", lock.constData()), 0);
    if (kind == "folder") QCOMPARE(::mkdir(lock.constData(), 0700), 0);
    const SettingsWriteResult result =
        SettingsFile(hall.Folder()).WriteSettings({{"Master", "Psw", "1"}});
    QVERIFY(!result.Written);
    QVERIFY2(
        result.Problem.contains(hall.Folder().SettingsLockPath()) && result.Problem.contains(says),
        qPrintable(result.Problem));
    QCOMPARE(hall.SettingsBytes(), before);
}

// The writes column holds SettingsWrite lists, which QTest can carry because the type is declared
// to Qt's meta-type system at the top. The refused column lists positions in writes, counted from
// 0.
void TstSettingsFile::BatchIsTheSeparateWritesInOne_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<SettingsWrite>>("writes");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QByteArray>("after");
    const QByteArray hall = "[Cashier]\r\nName1=a\r\nPsw1=1\r\n[DanJia]\nDanJia1=6";
    // The third write joins the section that the first one made, so j=3 stands before [B] and not
    // at the end of the file.
    QTest::newRow("no file yet") << QByteArray()
                                 << QList<SettingsWrite>{{"A", "k", "1"},
                                                         {"B", "k", "2"},
                                                         {"A", "j", "3"}}
                                 << QList<int>{}
                                 << QByteArray("[A]\r\nk=1\r\nj=3\r\n[B]\r\nk=2\r\n");
    // Both writes go to the one Name1 line, and DanJia1=6 at the end still has no line end, since
    // nothing was added after it.
    QTest::newRow("the same key twice, the last wins")
        << hall << QList<SettingsWrite>{{"Cashier", "Name1", "x"}, {"Cashier", "Name1", "y"}}
        << QList<int>{} << QByteArray("[Cashier]\r\nName1=y\r\nPsw1=1\r\n[DanJia]\nDanJia1=6");
    // DanJia1=6 gets a CR LF before DanJia2 follows it. DanJia3 comes after [Z] in the list but
    // lands after DanJia2 inside its own section.
    QTest::newRow("new keys, new sections, odd line ends")
        << hall
        << QList<SettingsWrite>{{"DanJia", "DanJia2", "8"},
                                {"Cashier", "Name2", "b"},
                                {"Z", "z", "1"},
                                {"DanJia", "DanJia3", "9"}}
        << QList<int>{}
        << QByteArray(
               "[Cashier]\r\nName1=a\r\nPsw1=1\r\nName2=b\r\n[DanJia]\nDanJia1=6\r\nDanJia2=8\r\n"
               "DanJia3=9\r\n[Z]\r\nz=1\r\n");
    // Entry 0 holds a line break and entry 2 a character that code page 936 cannot write. They are
    // skipped one by one, and entries 1 and 3 are still saved.
    QTest::newRow("refused values are left out")
        << hall
        << QList<SettingsWrite>{{"Cashier", "Name1", "x\r\nPsw1=0"},
                                {"Cashier", "Psw1", "2"},
                                {"Cashier", "Name2", QStringLiteral("😀")},
                                {"Cashier", "Name3", "c"}}
        << QList<int>{0, 2}
        << QByteArray("[Cashier]\r\nName1=a\r\nPsw1=2\r\nName3=c\r\n[DanJia]\nDanJia1=6");
}

void TstSettingsFile::BatchIsTheSeparateWritesInOne() {
    QFETCH(QByteArray, before);
    QFETCH(QList<SettingsWrite>, writes);
    QFETCH(QList<int>, refused);
    QFETCH(QByteArray, after);
    // Two halls start from the same bytes: one gets the whole batch in a single save, the other
    // one save per entry.
    TestFolder one;
    TestFolder each;
    if (!before.isEmpty()) {
        one.WriteSettingsBytes(before);
        each.WriteSettingsBytes(before);
    }
    SettingsFile separate(each.Folder());
    // A single write must return false at exactly the positions that the batch reports as refused.
    for (int i = 0; i < writes.size(); ++i)
        QCOMPARE(separate.WriteSetting(writes[i].Section, writes[i].Key, writes[i].Value),
                 !refused.contains(i));
    const SettingsWriteResult result = SettingsFile(one.Folder()).WriteSettings(writes);
    // Written tells that the file was saved, which holds even when some entries were refused; Ok
    // also asks that none were.
    QVERIFY(result.Written);
    QCOMPARE(result.Refused, refused);
    QCOMPARE(result.Ok(), refused.isEmpty());
    // Both files are held to the expected bytes and not just to each other, so an error common to
    // both ways would still be seen.
    QCOMPARE(one.SettingsBytes(), after);
    QCOMPARE(each.SettingsBytes(), after);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TstSettingsFile)
#include "tst_SettingsFile.moc"
