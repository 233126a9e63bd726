// The settings file when the disk and the file misbehave: read-only folders and files
// (read-only for root too), a folder or a dangling link where the file should be, the
// file deleted or rewritten by another program, a symbolic link, a 10 MB file, binary
// junk, mixed line ends, a full disk. Nothing crashes; a write that cannot be done
// reports failure and leaves the old file byte for byte; the password changes tell the
// operator.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <optional>

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "Gbk.h"
#include "ImmutableFlag.h"
#include "LoginHandlers.h"
#include "LoginStatus.h"
#include "PasswordCodec.h"
#include "SanitizerBuild.h"
#include "ScriptedPrompter.h"
#include "SettingsFile.h"
#include "SmallDisk.h"
#include "TestFolder.h"
#include "TestHall.h"

#ifdef HAVE_QINVAR_LOGIN_UI
#include "CashierPasswordDialog.h"
#endif
#ifdef HAVE_QINVAR_ADMIN
#include "AdminSettingsDialog.h"
#endif
#ifdef HAVE_QINVAR_UI
#include "FirstStart.h"
#endif

namespace {

using namespace SettingsKeys;

const QByteArray kHallFile = Gbk::Encode(QStringLiteral(
    "[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia3=10\r\n[Master]\r\nPsw=98#100#102\r\n"
    "[Cashier]\r\nName1=张三\r\nPsw1=98#100#102\r\n"));

QString Name1(const SettingsFile& s) { return s.ReadSetting(kCashier, Name(1), kNameBuffer); }

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A write to a file that cannot change: refused, and the file is as it was.
void ExpectRefused(SettingsFile& settings, const QString& path, const QByteArray& before) {
    QVERIFY(!settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QVERIFY(!settings.WriteSetting(kDanJia, DanJia(9), QStringLiteral("5")));
    QCOMPARE(Bytes(path), before);
}

}  // namespace

class TestSettingsFaults : public QObject {
    Q_OBJECT
private slots:
    void setFolderImmutable();
    void setFolderOnReadOnlyMedium();
    void fileImmutable();
    void fileModeReadOnly();
    void folderWhereTheFileShouldBe();
    void setIsAFile();
    void danglingLink();
    void deletedWhileRunning();
    void rewrittenByAnotherProgram();
    void symbolicLinkIsWrittenThrough();
    void notARegularFile_data();
    void notARegularFile();
    void largeFile_data();
    void largeFile();
    void temporaryCopyIsNoRegularFile_data();
    void temporaryCopyIsNoRegularFile();
    void binaryJunkWithNuls();
    void mixedLineEnds_data();
    void mixedLineEnds();
    void fullDisk();
    void fullDiskSimulated();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void createdFileIsPrivate();
    void unreadableFileMeansNoLogin();
    void firstStartTellsTheOperator_data();
    void firstStartTellsTheOperator();
    void passwordChangeReportsFailure_data();
    void passwordChangeReportsFailure();
};

void TestSettingsFaults::setFolderImmutable() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    ImmutableFlag flag;
    if (!flag.Set(hall.Folder().SettingsFolder())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
    ExpectRefused(settings, hall.Folder().SettingsFilePath(), kHallFile);
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
    QCOMPARE(QDir(hall.Folder().SettingsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("set.ini")});
}

void TestSettingsFaults::setFolderOnReadOnlyMedium() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    SmallDisk disk;
    if (!disk.BindReadOnly(hall.Folder().SettingsFolder())) QSKIP("mounting is not permitted here");
    ExpectRefused(settings, hall.Folder().SettingsFilePath(), kHallFile);
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
    // The start-up finds the file and leaves it.
    QVERIFY(settings.EnsureSettingsFile(QStringLiteral("abc")));
    QCOMPARE(hall.SettingsBytes(), kHallFile);
}

void TestSettingsFaults::fileImmutable() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    ImmutableFlag flag;
    if (!flag.Set(hall.Folder().SettingsFilePath())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
    ExpectRefused(settings, hall.Folder().SettingsFilePath(), kHallFile);
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
}

void TestSettingsFaults::fileModeReadOnly() {
    // Root writes past a read-only mode; what matters is that the answer is true to the
    // file: true and the new value stored, or false and the file as it was.
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    const QString path = hall.Folder().SettingsFilePath();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    SettingsFile settings(hall.Folder());
    const bool ok = settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四"));
    if (ok)
        QCOMPARE(Name1(settings), QStringLiteral("李四"));
    else
        QCOMPARE(hall.SettingsBytes(), kHallFile);
}

void TestSettingsFaults::folderWhereTheFileShouldBe() {
    TestFolder hall;
    const QString path = hall.Folder().SettingsFilePath();
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), QString());
    QVERIFY(!settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QVERIFY2(!settings.EnsureSettingsFile(QStringLiteral("abc")),
             "a folder named set.ini is no settings file: the start-up must not report one");
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

void TestSettingsFaults::setIsAFile() {
    // The settings file's folder is a plain file: every path under it fails.
    TestFolder hall(false, true);
    WriteBytes(hall.Folder().SettingsFolder(), "not a folder");
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), QString());
    QVERIFY(!settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QVERIFY(!settings.EnsureSettingsFile(QStringLiteral("abc")));
    QCOMPARE(Bytes(hall.Folder().SettingsFolder()), QByteArray("not a folder"));
}

void TestSettingsFaults::danglingLink() {
    TestFolder hall;
    const QString path = hall.Folder().SettingsFilePath();
    QVERIFY(QFile::link(hall.Path() + QStringLiteral("/nowhere/set.ini"), path));
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), QString());
    const bool ok = settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四"));
    QCOMPARE(Name1(settings), ok ? QStringLiteral("李四") : QString());
}

void TestSettingsFaults::deletedWhileRunning() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
    QVERIFY(QFile::remove(hall.Folder().SettingsFilePath()));
    QCOMPARE(Name1(settings), QString());
    QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QCOMPARE(hall.SettingsBytes(), Gbk::Encode(QStringLiteral("[Cashier]\r\nName1=李四\r\n")));
}

void TestSettingsFaults::rewrittenByAnotherProgram() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    QVERIFY(settings.WriteSetting(kCashier, Name(2), QStringLiteral("李四")));
    // An editor on Linux saves with LF line ends and a note of its own.
    const QByteArray edited = Gbk::Encode(QStringLiteral("; edited by hand\n[Cashier]\nName1=王五\nPsw1=1\n"));
    WriteBytes(hall.Folder().SettingsFilePath(), edited);
    QCOMPARE(Name1(settings), QStringLiteral("王五"));
    QCOMPARE(settings.ReadSetting(kCashier, Name(2), kNameBuffer), QString());
    QVERIFY(settings.WriteSetting(kCashier, Psw(1), QStringLiteral("2")));
    QCOMPARE(hall.SettingsBytes(), Gbk::Encode(QStringLiteral("; edited by hand\n[Cashier]\nName1=王五\nPsw1=2\n")));
}

void TestSettingsFaults::symbolicLinkIsWrittenThrough() {
    TestFolder hall;
    const QString shared = hall.Path() + QStringLiteral("/shared.ini");
    WriteBytes(shared, kHallFile);
    const QString path = hall.Folder().SettingsFilePath();
    QVERIFY(QFile::link(shared, path));
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
    QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QVERIFY2(QFileInfo(path).isSymLink(), "the link stays a link");
    QByteArray expected = kHallFile;
    expected.replace(Gbk::Encode(QStringLiteral("Name1=张三")), Gbk::Encode(QStringLiteral("Name1=李四")));
    QCOMPARE(Bytes(shared), expected);
}

void TestSettingsFaults::notARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("link to a terminal-like device") << "null";
}

void TestSettingsFaults::notARegularFile() {
    // Something that is no regular file in the file's place: a named pipe never yields a
    // byte until someone writes to it, /dev/zero never ends. A read or a write must still
    // come back at once, in a child so that a hang or a crash shows as a missing answer.
    QFETCH(QString, kind);
    TestFolder hall;
    const QByteArray path = QFile::encodeName(hall.Folder().SettingsFilePath());
    if (kind == u"fifo") QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    if (kind == u"zero") {
#ifdef QINVAR_UNDER_ASAN
        QSKIP("an endless read cannot be held to a memory limit under AddressSanitizer");
#endif
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), hall.Folder().SettingsFilePath()));
    }
    if (kind == u"null") QVERIFY(QFile::link(QStringLiteral("/dev/null"), hall.Folder().SettingsFilePath()));
    {
        ChildProcess reader(QStringLiteral(QINVAR_SETTINGS_WRITER), {QStringLiteral("read"), hall.Path()});
        QVERIFY2(reader.WaitForLine("read ", 3000), "a read comes back with an empty value");
    }
    if (kind == u"zero") return;  // the writer has no memory limit; its read is the same
    {
        ChildProcess writer(QStringLiteral(QINVAR_SETTINGS_WRITER), {hall.Path()});
        QVERIFY(writer.WaitForLine("ready", 3000));
        const bool answered = writer.WaitForLine("ok 0", 3000) || writer.Output().contains("failed 0");
        QVERIFY2(answered, "a write comes back with an answer");
    }
}

void TestSettingsFaults::largeFile_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("readable");
    QTest::newRow("just at the cap") << SettingsFile::kMaxFileBytes << true;
    QTest::newRow("one byte over the cap") << SettingsFile::kMaxFileBytes + 1 << false;
    QTest::newRow("100 GB sparse file") << (qint64(100) << 30) << false;
}

void TestSettingsFaults::largeFile() {
    // A file up to the cap is a settings file like any other; a larger one is not read at
    // all (a 100 GB sparse file must not be loaded whole): every value reads empty, a write
    // leaves it alone, and the operator is told at start-up and at the login.
    QFETCH(qint64, size);
    QFETCH(bool, readable);
    TestFolder hall;
    const QString path = hall.Folder().SettingsFilePath();
    QByteArray file = kHallFile;
    if (size <= 2 * SettingsFile::kMaxFileBytes) {
        const QByteArray head = "[Notes]\r\n;";
        file =
            head + QByteArray(size - head.size() - 2 - kHallFile.size(), 'n') + "\r\n" + kHallFile;
        QCOMPARE(file.size(), size);
        hall.WriteSettingsBytes(file);
    } else {
        hall.WriteSettingsBytes(file);
        QVERIFY(QFile::resize(path, size));
    }
    SettingsFile settings(hall.Folder());
    if (readable) {
        QCOMPARE(Name1(settings), QStringLiteral("张三"));
        QCOMPARE(settings.ReadProblem(), QString());
        QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
        QByteArray expected = file;
        expected.replace(Gbk::Encode(QStringLiteral("Name1=张三")),
                         Gbk::Encode(QStringLiteral("Name1=李四")));
        QVERIFY(hall.SettingsBytes() == expected);
        return;
    }
    const QString problem =
        QStringLiteral("无法读取设置文件：%1（文件大于 1 MB，不是正常的文件）").arg(path);
    QCOMPARE(Name1(settings), QString());
    QCOMPARE(settings.ReadProblem(), problem);
    const SettingsWriteResult write =
        settings.WriteSettings({{kCashier, Name(1), QStringLiteral("李四")}});
    QVERIFY(!write.Written);
    QCOMPARE(write.Problem, problem);
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(QDir(hall.Folder().SettingsFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"set.ini"});

    LoginStatus status;
    ScriptedPrompter prompts;
    LoginHandlers login(status, settings, prompts);
    prompts.passwords << QStringLiteral("abc") << QStringLiteral("abc");
    login.CashierButtonClicked();
    login.AdministratorButtonClicked();
    QCOMPARE(status.State(), LoginState::NotLoggedIn);
    QCOMPARE(prompts.Messages(), QStringList(2, QStringLiteral("错误: ") + problem));
#ifdef HAVE_QINVAR_UI
    ScriptedPrompter atStart;
    QVERIFY(FirstStart(settings, atStart).Run());
    QCOMPARE(atStart.Messages().size(), 1);
    QVERIFY(atStart.Messages().first().startsWith(QStringLiteral("错误: ") + problem));
#endif
    // In a child held to half a gigabyte: a reader that sized its buffer to the file
    // would die of it.
    ChildProcess reader(QStringLiteral(QINVAR_SETTINGS_WRITER),
                        {QStringLiteral("read"), hall.Path()});
    QVERIFY2(reader.WaitForLine("read ", 10000), "the read comes back, empty");
}

void TestSettingsFaults::temporaryCopyIsNoRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("named pipe with a reader") << "fifo with reader";
    QTest::newRow("symbolic link to another file") << "link";
    QTest::newRow("second name of another file") << "hard link";
}

void TestSettingsFaults::temporaryCopyIsNoRegularFile() {
    // Whatever stands under the copy's name must neither hold the program (a pipe nobody
    // reads blocks open() for ever, with the folder locked) nor receive the file with its
    // passwords. The write fails at once, saying why; nothing else changes.
    QFETCH(QString, kind);
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    const QString temporary = hall.Folder().SettingsFilePath() + QStringLiteral(".tmp");
    const QByteArray native = QFile::encodeName(temporary);
    const QString other = hall.Path() + QStringLiteral("/other.txt");
    WriteBytes(other, "other file\n");
    int reader = -1;
    if (kind.startsWith(u"fifo")) QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    if (kind == u"fifo with reader")
        QVERIFY((reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK)) >= 0);
    if (kind == u"link") QVERIFY(QFile::link(other, temporary));
    if (kind == u"hard link")
        QCOMPARE(::link(QFile::encodeName(other).constData(), native.constData()), 0);
    {
        ChildProcess writer(QStringLiteral(QINVAR_SETTINGS_WRITER), {hall.Path()});
        QVERIFY(writer.WaitForLine("ready", 3000));
        QVERIFY2(writer.WaitForLine("failed 0", 3000), "the write fails at once");
    }
    const SettingsWriteResult write =
        SettingsFile(hall.Folder()).WriteSettings({{kCashier, Name(1), QStringLiteral("李四")}});
    QVERIFY(!write.Written);
    QVERIFY2(write.Problem.endsWith(QStringLiteral("（该位置不是普通文件）")),
             qPrintable(write.Problem));
    QCOMPARE(hall.SettingsBytes(), kHallFile);
    QCOMPARE(Bytes(other), QByteArray("other file\n"));
    if (reader >= 0) {
        char buf[16];
        QCOMPARE(::read(reader, buf, sizeof buf), ssize_t(0));  // not one byte of the file
        ::close(reader);
    }
}

void TestSettingsFaults::binaryJunkWithNuls() {
    // Junk lines (NULs, bytes of no character, broken pairs) are neither headers nor keys:
    // the reader passes over them and the writer keeps them byte for byte.
    QRandomGenerator random(7);
    QByteArray junk;
    for (int i = 0; i < 2000; ++i) {
        char c = static_cast<char>(random.bounded(256));
        if (c == '[' || c == '=' || c == '\r' || c == '\n' || c == ';') c = '\0';
        junk += c;
    }
    const QByteArray file = junk + "\r\n" + kHallFile + junk + "\r\n" + QByteArray(300, '\0') + "\r\n";
    TestFolder hall;
    hall.WriteSettingsBytes(file);
    SettingsFile settings(hall.Folder());
    QCOMPARE(settings.ReadSetting(kDanJia, DanJia(1), kPriceBuffer), QStringLiteral("6"));
    QCOMPARE(settings.ReadSetting(kCashier, Psw(1), kPswBuffer), QStringLiteral("98#100#102"));
    QVERIFY(settings.WriteSetting(kMaster, kPsw, QStringLiteral("1")));
    QByteArray expected = file;
    expected.replace("Psw=98#100#102", "Psw=1");
    QCOMPARE(hall.SettingsBytes(), expected);
}

void TestSettingsFaults::mixedLineEnds_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::newRow("CR LF and LF") << QByteArray("[Cashier]\r\nName1=a\nName2=b\r\n") << "a" << "b";
    QTest::newRow("LF only") << QByteArray("[Cashier]\nName1=a\nName2=b\n") << "a" << "b";
    QTest::newRow("lone CR") << QByteArray("[Cashier]\rName1=a\rName2=b") << "a" << "b";
    QTest::newRow("LF CR") << QByteArray("[Cashier]\n\rName1=a\n\rName2=b\n\r") << "a" << "b";
    QTest::newRow("no last line end") << QByteArray("[Cashier]\r\nName1=a\r\nName2=b") << "a" << "b";
}

void TestSettingsFaults::mixedLineEnds() {
    QFETCH(QByteArray, file);
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    TestFolder hall;
    hall.WriteSettingsBytes(file);
    SettingsFile settings(hall.Folder());
    QCOMPARE(Name1(settings), name1);
    QCOMPARE(settings.ReadSetting(kCashier, Name(2), kNameBuffer), name2);
    // Each write changes its own line only; the line ends of the others stay as they were.
    QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("x")));
    QByteArray expected = file;
    expected.replace("Name1=a", "Name1=x");
    QCOMPARE(hall.SettingsBytes(), expected);
    QVERIFY(settings.WriteSetting(kMaster, kPsw, QStringLiteral("9")));
    QCOMPARE(Name1(settings), QStringLiteral("x"));
    QCOMPARE(settings.ReadSetting(kCashier, Name(2), kNameBuffer), name2);
    QCOMPARE(settings.ReadSetting(kMaster, kPsw, kPswBuffer), QStringLiteral("9"));
    QVERIFY(hall.SettingsBytes().startsWith(expected));
}

void TestSettingsFaults::fullDisk() {
    TestFolder hall;
    SmallDisk disk;
    if (!disk.MountTmpfs(hall.Folder().SettingsFolder(), 64)) QSKIP("mounting is not permitted here");
    QByteArray file = kHallFile;
    for (int i = 0; i < 200; ++i) file += "Note" + QByteArray::number(i) + "=kept\r\n";
    hall.WriteSettingsBytes(file);
    const QString filler = hall.Folder().SettingsFolder() + QStringLiteral("/filler");
    QVERIFY(SmallDisk::Fill(filler) > 0);

    SettingsFile settings(hall.Folder());
    ExpectRefused(settings, hall.Folder().SettingsFilePath(), file);
    QCOMPARE(Name1(settings), QStringLiteral("张三"));
    QCOMPARE(QDir(hall.Folder().SettingsFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("filler"), QStringLiteral("set.ini")}));

    // Room again: the same write goes through.
    QVERIFY(QFile::remove(filler));
    QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QCOMPARE(Name1(settings), QStringLiteral("李四"));
}

void TestSettingsFaults::fullDiskSimulated() {
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    SettingsFile settings(hall.Folder());
    {
        const FileSizeLimit limit(40);  // shorter than the file: no new copy can be written
        ExpectRefused(settings, hall.Folder().SettingsFilePath(), kHallFile);
        QCOMPARE(Name1(settings), QStringLiteral("张三"));
    }
    QVERIFY(settings.WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
}

void TestSettingsFaults::fileSizeLimit_data() {
    QTest::addColumn<bool>("ignored");
    QTest::newRow("SIGXFSZ ignored, as the program runs") << true;
    QTest::newRow("SIGXFSZ as the kernel sets it") << false;
}

void TestSettingsFaults::fileSizeLimit() {
    // The rows above ignore SIGXFSZ in this process, so they cannot see what the limit does
    // to a program that does not: here a child meets it. Ignoring it, the save fails with
    // EFBIG, the file stays whole and no copy is left behind; not ignoring it, the kernel
    // kills the program in the middle of the save (which is why the program ignores it).
    QFETCH(bool, ignored);
    TestFolder hall;
    hall.WriteSettingsBytes(kHallFile);
    ChildProcess child(QStringLiteral(QINVAR_SETTINGS_WRITER),
                       {QStringLiteral("limited"),
                        QString::fromLatin1(ignored ? "ignore" : "default"), hall.Path()});
    QVERIFY(child.Started());
    const int status = child.Wait();
    QCOMPARE(hall.SettingsBytes(), kHallFile);
    const QStringList left =
        QDir(hall.Folder().SettingsFolder()).entryList(QDir::Files | QDir::Hidden);
    if (ignored) {
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, child.Output().constData());
        QCOMPARE(child.Output(), QByteArray("failed ") + QByteArray::number(EFBIG) + '\n');
        QCOMPARE(left, QStringList{"set.ini"});
        return;
    }
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    QCOMPARE(child.Output(), QByteArray());
    // The copy the kill left is replaced by the next save, which removes it with the rename.
    QVERIFY(SettingsFile(hall.Folder()).WriteSetting(kCashier, Name(1), QStringLiteral("李四")));
    QCOMPARE(QDir(hall.Folder().SettingsFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"set.ini"});
}

void TestSettingsFaults::createdFileIsPrivate() {
    // The file holds the stored passwords: a file (and a set folder) the program creates is
    // its owner's only.
    TestFolder hall(false, true);
    const mode_t oldMask = ::umask(0);
    SettingsFile settings(hall.Folder());
    const bool created = settings.EnsureSettingsFile(QStringLiteral("abc"));
    ::umask(oldMask);
    QVERIFY(created);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(hall.Folder().SettingsFilePath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(hall.Folder().SettingsFolder()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // A rewrite keeps the mode.
    QVERIFY(settings.WriteSetting(kCashier, Name(2), QStringLiteral("李四")));
    QCOMPARE(::stat(QFile::encodeName(hall.Folder().SettingsFilePath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TestSettingsFaults::unreadableFileMeansNoLogin() {
    // Nobody logs in, and the operator is told that the file is at fault, not the password.
    TestFolder hall;
    QVERIFY(QDir().mkpath(hall.Folder().SettingsFilePath()));
    SettingsFile settings(hall.Folder());
    LoginStatus status;
    ScriptedPrompter prompts;
    LoginHandlers login(status, settings, prompts);
    prompts.passwords << QStringLiteral("abc");
    login.CashierButtonClicked();
    QCOMPARE(status.State(), LoginState::NotLoggedIn);
    QCOMPARE(prompts.Messages(),
             QStringList{QStringLiteral("错误: 无法读取设置文件：%1（该位置不是普通文件）")
                             .arg(hall.Folder().SettingsFilePath())});
}

void TestSettingsFaults::firstStartTellsTheOperator_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("set is a file") << "set is a file";
    QTest::newRow("set.ini is a folder") << "set.ini is a folder";
    QTest::newRow("set folder immutable") << "set folder immutable";
    QTest::newRow("program folder immutable") << "program folder immutable";
}

void TestSettingsFaults::firstStartTellsTheOperator() {
    // Where no settings file can be made the first start says so, rather than opening a
    // program nobody can log in to without a word.
#ifndef HAVE_QINVAR_UI
    QSKIP("the first start is not built");
#else
    QFETCH(QString, fault);
    TestFolder hall(false, true);
    ImmutableFlag flag;
    const ProgramFolder folder = hall.Folder();
    if (fault == u"set is a file") {
        WriteBytes(folder.SettingsFolder(), "x");
    } else if (fault == u"set.ini is a folder") {
        QVERIFY(QDir().mkpath(folder.SettingsFilePath()));
    } else if (fault == u"set folder immutable") {
        QVERIFY(QDir().mkpath(folder.SettingsFolder()));
        if (!flag.Set(folder.SettingsFolder())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
    } else if (!flag.Set(hall.Path())) {
        QSKIP("no way to make it unwritable here (root without an immutable flag)");
    }
    SettingsFile settings(folder);
    ScriptedPrompter prompts;
    prompts.passwords << QStringLiteral("abc") << QStringLiteral("abc");
    QVERIFY(!FirstStart(settings, prompts).Run());
    QCOMPARE(prompts.Messages().size(), 1);
    QVERIFY(prompts.Messages().first().startsWith(QStringLiteral("错误: ")));
#endif
}

void TestSettingsFaults::passwordChangeReportsFailure_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("fault");
    for (const char* dialog : {"Form5", "Form4"})
        for (const char* fault : {"immutable file", "read-only medium", "full disk"})
            QTest::addRow("%s, %s", dialog, fault) << QString::fromLatin1(dialog) << QString::fromLatin1(fault);
}

void TestSettingsFaults::passwordChangeReportsFailure() {
    // Verified first, then the disk fails under the change: the operator is told, the
    // entries stay for another try, and the stored password is as it was.
    QFETCH(QString, dialog);
    QFETCH(QString, fault);
    TestHall hall;
    hall.Dir.WriteSettingsBytes(kHallFile);
    std::unique_ptr<QWidget> window;
    if (dialog == u"Form5") {
#ifndef HAVE_QINVAR_LOGIN_UI
        QSKIP("the cashier password dialog is not built");
#else
        hall.Login.LogInCashier(QStringLiteral("张三"));
        window = std::make_unique<CashierPasswordDialog>(hall.Shared);
#endif
    } else {
#ifndef HAVE_QINVAR_ADMIN
        QSKIP("the administrator settings dialog is not built");
#else
        hall.Login.LogInAdministrator();
        window = std::make_unique<AdminSettingsDialog>(hall.Shared);
#endif
    }
    TestHall::Type(window.get(), QStringLiteral("Text1"), QStringLiteral("abc"));
    TestHall::Click(window.get(), QStringLiteral("Command1"));
    QCOMPARE(hall.Prompts.Messages(), QStringList{QStringLiteral("成功: 密码验证成功！")});

    const QString setFolder = hall.Dir.Folder().SettingsFolder();
    ImmutableFlag flag;
    SmallDisk disk;
    std::optional<FileSizeLimit> limit;
    if (fault == u"immutable file") {
        if (!flag.Set(hall.Dir.Folder().SettingsFilePath())) QSKIP("no way to make it unwritable here (root without an immutable flag)");
    } else if (fault == u"read-only medium") {
        if (!disk.BindReadOnly(setFolder)) QSKIP("mounting is not permitted here");
    } else {
        limit.emplace(40);
    }
    TestHall::Type(window.get(), QStringLiteral("Text2"), QStringLiteral("new"));
    TestHall::Click(window.get(), QStringLiteral("Command2"));
    limit.reset();
    QVERIFY(hall.Prompts.Messages().last().startsWith(
        QStringLiteral("失败: 密码修改失败！\n无法写入设置文件：")));
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("new"));
    QCOMPARE(hall.Dir.SettingsBytes(), kHallFile);
}

QTEST_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
