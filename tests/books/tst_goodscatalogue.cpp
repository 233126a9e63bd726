// The goods catalogue: the file reads back as written (texts that need escaping included),
// a file that is not the program's own is refused whole and left untouched, the
// administrator's input is checked with a message for each fault, a save is whole and
// owner-only and never follows a planted link, and the search finds goods by name, by
// pinyin initials (any reading of a character with several) and by exact barcode.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "GoodsCatalogue.h"
#include "PinyinInitials.h"

namespace {

// Fills in everything an item must have, so a row that spoils one field has just that fault to be
// refused for.
GoodsInput Input(const QString& name, const QString& price, const QString& barcode = {}) {
    GoodsInput in;
    in.Name = name;
    in.Category = QStringLiteral("饮料");
    in.Price = price;
    in.Unit = QStringLiteral("瓶");
    in.Barcode = barcode;
    return in;
}

// Leaves items 1, 2 and 4 with 5 as the next number. The tests below rely on these numbers and on
// item 1 holding both the name 可乐 and the only barcode.
GoodsCatalogue Sample() {
    GoodsCatalogue c;
    QString error;
    c.Add(Input(QStringLiteral("可乐"), QStringLiteral("3.5"), QStringLiteral("6901234567890")),
          &error);
    // Its name has a backslash, a semicolon, a blank and an emoji, and its unit is empty, so that
    // the round trip through the file covers the awkward texts.
    GoodsInput odd = Input(QStringLiteral("果汁\\;大杯 🍹"), QStringLiteral("12.05"));
    odd.Category = QStringLiteral("自制饮品");
    odd.Cost = QStringLiteral("0.8");
    odd.CountsStock = true;
    odd.LowLevel = QStringLiteral("3");
    odd.Unit = QString();
    c.Add(odd, &error);
    c.Add(Input(QStringLiteral("长城干红"), QStringLiteral("0")), &error);
    // A category without any item, which must survive saving too. 自制饮品 above was not added by
    // itself; it joins the list through the item that names it.
    c.AddCategory(QStringLiteral("台球用品"), &error);
    c.Remove(3);  // its number is not given again
    c.Add(Input(QStringLiteral("音乐水"), QStringLiteral("2")), &error);
    return c;
}

// A file that cannot be opened reads as empty.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Qt Test needs the type registered to hold it in a column and fetch it. The macro specialises a
// Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(GoodsInput)

class TestGoodsCatalogue : public QObject {
    Q_OBJECT
private slots:
    void fileReadsBackAsWritten();
    void fileNotOurOwnIsRefusedWhole_data();
    void fileNotOurOwnIsRefusedWhole();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void saveIsWholeAndOwnerOnly();
    void searchByNameAndInitials_data();
    void searchByNameAndInitials();
    void barcodeIsExactAndEveryReadingCounts();
};

void TestGoodsCatalogue::fileReadsBackAsWritten() {
    const GoodsCatalogue c = Sample();
    // Four numbers were given and one item removed: the counter stands at 5, although only three
    // items are left.
    QCOMPARE(c.NextId(), qint64(5));
    QCOMPARE(c.Items().last().Id, qint64(4));
    GoodsCatalogue read;
    QString error;
    QVERIFY2(GoodsCatalogue::Parse(c.Format(), &read, &error), qPrintable(error));
    QCOMPARE(read, c);
    // The first four are there without Sample adding them; the other two follow in the order they
    // came in.
    QCOMPARE(read.Categories(),
             (QStringList{"饮料", "零食", "香烟", "其他", "自制饮品", "台球用品"}));
    const GoodsItem* juice = read.Find(2);
    QVERIFY(juice);
    QCOMPARE(juice->Name, QStringLiteral("果汁\\;大杯 🍹"));
    QCOMPARE(juice->Cost->Text(), QStringLiteral("0.8"));
    QCOMPARE(juice->LowLevel, qint64(3));
    // One line per item, tab-separated (停售 last); the header names the format and the next
    // number.
    const QList<QByteArray> lines = c.Format().split('\n');
    QCOMPARE(lines[0], QByteArray("QinvarGoods\t1\t5"));
    // An absent cost leaves its field empty between two tabs, so the fields after it keep their
    // places. A level that was not given is written as 0.
    QCOMPARE(lines[3],
             QStringLiteral("商品\t1\t可乐\t饮料\t3.5\t瓶\t\t6901234567890\t否\t0\t否").toUtf8());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set/商品.txt"));
    QVERIFY(c.Save(path, dir.filePath(QStringLiteral("set.lock")), &error));
    GoodsCatalogue loaded;
    QVERIFY(loaded.Load(path, &error));
    QCOMPARE(loaded, c);
    // No file yet: an empty catalogue, no fault.
    QVERIFY(loaded.Load(dir.filePath(QStringLiteral("set/无.txt")), &error));
    // The object still held the sample from the load before, so this also shows that loading a
    // missing file clears it.
    QVERIFY(loaded.Items().isEmpty());
}

void TestGoodsCatalogue::fileNotOurOwnIsRefusedWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // The next number is 9, so items 1 to 8 are valid in these rows.
    const QByteArray head = "QinvarGoods\t1\t9\n";
    const QByteArray item = QStringLiteral("商品\t1\t可乐\t饮料\t3.5\t瓶\t\t\t否\t0\n").toUtf8();
    auto line = [](const char* text) { return QString::fromUtf8(text).toUtf8(); };
    QTest::newRow("empty") << QByteArray() << QStringLiteral("第1行：不是商品文件的开头");
    QTest::newRow("another format")
        << QByteArray("[goods]\n") << QStringLiteral("第1行：不是商品文件的开头");
    QTest::newRow("another version") << QByteArray("QinvarGoods\t2\t9\n")
                                     << QStringLiteral("第1行：文件由另一版本（2）的程序写入");
    // Cuts off the last field and the line end, as a write broken off halfway would.
    QTest::newRow("cut short") << head + item.chopped(3) << QStringLiteral("第2行：文件不完整");
    QTest::newRow("three decimals") << head + line("商品\t1\t可乐\t饮料\t3.555\t瓶\t\t\t否\t0\n")
                                    << QStringLiteral("第2行：商品记录无法读取");
    QTest::newRow("negative price") << head + line("商品\t1\t可乐\t饮料\t-1\t瓶\t\t\t否\t0\n")
                                    << QStringLiteral("第2行：商品记录无法读取");
    // 9 equals the next number. Accepting it would let the following Add give the same number to a
    // second item.
    QTest::newRow("number not below the next")
        << head + line("商品\t9\t可乐\t饮料\t1\t瓶\t\t\t否\t0\n")
        << QStringLiteral("第2行：商品记录无法读取");
    QTest::newRow("no name") << head + line("商品\t1\t\t饮料\t1\t瓶\t\t\t否\t0\n")
                             << QStringLiteral("第2行：商品记录无法读取");
    QTest::newRow("stock flag") << head + line("商品\t1\t可乐\t饮料\t1\t瓶\t\t\t1\t0\n")
                                << QStringLiteral("第2行：商品记录无法读取");
    QTest::newRow("number twice") << head + item + item
                                  << QStringLiteral("第3行：编号 1 出现了两次");
    QTest::newRow("barcode twice") << head + line(
                                                 "商品\t1\t可乐\t饮料\t1\t瓶\t\t69\t否\t0\n商品\t2"
                                                 "\t雪碧\t饮料\t1\t瓶\t\t69\t否\t0\n")
                                   << QStringLiteral("第3行：条码 69 出现了两次");
    QTest::newRow("unknown line") << head + "x\n" << QStringLiteral("第2行：无法识别的内容");
    // Built without the line helper, because QString::fromUtf8 would turn the bad byte into a
    // valid replacement character and the fault would be gone.
    QTest::newRow("not UTF-8") << head + "商品\t1\t\xff\t饮料\t1\t瓶\t\t\t否\t0\n"
                               << QStringLiteral("第2行：商品记录无法读取");
}

void TestGoodsCatalogue::fileNotOurOwnIsRefusedWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    GoodsCatalogue read;
    QString why;
    QVERIFY(!GoodsCatalogue::Parse(bytes, &read, &why));
    QCOMPARE(why, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("商品.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Starts from a full catalogue, so the empty list after the refusal shows that no goods from
    // before remain, nor any read ahead of the bad line.
    GoodsCatalogue loaded = Sample();
    QVERIFY(!loaded.Load(path, &why));
    // Load may put more around the message, so only the part that Parse gives is looked for.
    QVERIFY(why.contains(error));
    QVERIFY(loaded.Items().isEmpty());
    QCOMPARE(Bytes(path), bytes);
}

void TestGoodsCatalogue::badInputIsRefused_data() {
    QTest::addColumn<GoodsInput>("input");
    QTest::addColumn<QString>("error");
    // Blanks are trimmed before the check, so a name of blanks alone counts as missing.
    QTest::newRow("no name") << Input(QStringLiteral("  "), QStringLiteral("3"))
                             << QStringLiteral("商品名称不能为空");
    QTest::newRow("name with a line end")
        << Input(QStringLiteral("可\n乐"), QStringLiteral("3"))
        << QStringLiteral("商品名称不能包含换行、制表符等控制字符");
    // The trimmed name is compared, so blanks around it do not make it a new one.
    QTest::newRow("name taken") << Input(QStringLiteral(" 可乐 "), QStringLiteral("3"))
                                << QStringLiteral("已经有名为“可乐”的商品");
    QTest::newRow("no price") << Input(QStringLiteral("雪碧"), QString())
                              << QStringLiteral("请填写售价");
    QTest::newRow("negative price")
        << Input(QStringLiteral("雪碧"), QStringLiteral("-3")) << QStringLiteral("售价不能是负数");
    QTest::newRow("three decimals") << Input(QStringLiteral("雪碧"), QStringLiteral("3.505"))
                                    << QStringLiteral("售价最多两位小数");
    QTest::newRow("letters") << Input(QStringLiteral("雪碧"), QStringLiteral("3元"))
                             << QStringLiteral("售价必须是数字（元），例如 3.5");
    QTest::newRow("too large") << Input(QStringLiteral("雪碧"), QStringLiteral("10000000"))
                               << QStringLiteral("售价过大");
    QTest::newRow("barcode taken")
        << Input(QStringLiteral("雪碧"), QStringLiteral("3"), QStringLiteral(" 6901234567890 "))
        << QStringLiteral("条码 6901234567890 已经属于“可乐”");
    QTest::newRow("barcode with a blank")
        << Input(QStringLiteral("雪碧"), QStringLiteral("3"), QStringLiteral("69 01"))
        << QStringLiteral("条码不能含空格或控制字符，最多48位");
    GoodsInput noCategory = Input(QStringLiteral("雪碧"), QStringLiteral("3"));
    noCategory.Category = QString();
    QTest::newRow("no category") << noCategory << QStringLiteral("请选择商品的类别");
    GoodsInput badCost = Input(QStringLiteral("雪碧"), QStringLiteral("3"));
    badCost.Cost = QStringLiteral("1.234");
    QTest::newRow("cost with three decimals") << badCost << QStringLiteral("进价最多两位小数");
    GoodsInput badLevel = Input(QStringLiteral("雪碧"), QStringLiteral("3"));
    badLevel.LowLevel = QStringLiteral("-1");
    QTest::newRow("negative level")
        << badLevel << QStringLiteral("库存预警数量必须是 0 到 999999 之间的整数");
}

void TestGoodsCatalogue::badInputIsRefused() {
    QFETCH(GoodsInput, input);
    QFETCH(QString, error);
    GoodsCatalogue c = Sample();
    const GoodsCatalogue before = c;
    QString why;
    // 0 is the sign of failure, which is free for that because the numbers begin at 1.
    QCOMPARE(c.Add(input, &why), qint64(0));
    QCOMPARE(why, error);
    QCOMPARE(c, before);
    // The same for an edit of another item.
    QVERIFY(!c.Update(2, input, &why));
    QCOMPARE(why, error);
    QCOMPARE(c, before);
    // Full-width digits from an input method are what they look like.
    GoodsInput wide = Input(QStringLiteral("雪碧"), QStringLiteral("３.５"));
    // Getting number 5 also shows that the refused input used up no number.
    QCOMPARE(c.Add(wide, &why), qint64(5));
    QCOMPARE(c.Find(5)->Price.Text(), QStringLiteral("3.5"));
}

void TestGoodsCatalogue::saveIsWholeAndOwnerOnly() {
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("set"));
    const QString path = set + QStringLiteral("/商品.txt");
    const QString lock = dir.filePath(QStringLiteral("set.lock"));
    QString error;
    // The set folder is made owner-only when missing.
    QVERIFY2(Sample().Save(path, lock, &error), qPrintable(error));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(set).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type, which stat reports in the same
    // field.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // Hidden files are listed too, so a temporary copy left by the save would be counted. The lock
    // lies outside this folder and is not.
    QVERIFY(QDir(set).entryList(QDir::Files | QDir::Hidden).size() == 1);  // no copy left

    // A link planted in its place is replaced, not written through.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    QFile::remove(path);
    // The link points to a file that does not exist. Writing through it would create that file, so
    // its absence afterwards proves that the link was replaced.
    QVERIFY(QFile::link(elsewhere, path));
    QVERIFY(Sample().Save(path, lock, &error));
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(!QFileInfo::exists(elsewhere));

    // A save that cannot be made leaves the old file as it was.
    const QByteArray before = Bytes(path);
    // Without write permission on the folder no file can be created or renamed in it, so the save
    // has to fail before it touches the old one.
    QVERIFY(::chmod(QFile::encodeName(set).constData(), 0500) == 0);
    GoodsCatalogue changed = Sample();
    changed.Remove(1);
    // The result is only checked after the permissions are back. A failed check returns at once
    // and would otherwise leave a folder that the temporary directory cannot clear away.
    const bool saved = changed.Save(path, lock, &error);
    ::chmod(QFile::encodeName(set).constData(), 0700);
    // Root is not held back by permission bits, so the save succeeds there and the refusal cannot
    // be tested.
    if (::geteuid() != 0) {
        QVERIFY(!saved);
        QVERIFY(error.startsWith(QStringLiteral("无法保存商品文件：")));
        QCOMPARE(Bytes(path), before);
    }
}

void TestGoodsCatalogue::searchByNameAndInitials_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // In catalogue order, which the comparison checks as well. 长城干红 is missing because Sample
    // removed it.
    const QStringList all{"可乐", "果汁\\;大杯 🍹", "音乐水"};
    QTest::newRow("nothing typed: all") << QString() << all;
    QTest::newRow("part of a name") << QStringLiteral("乐") << QStringList{"可乐", "音乐水"};
    QTest::newRow("initials") << QStringLiteral("kl") << QStringList{"可乐"};
    QTest::newRow("initials in capitals, blanks around")
        << QStringLiteral(" KL ") << QStringList{"可乐"};
    // 乐 counts as l or y, so both kl and ky find 可乐.
    QTest::newRow("乐 read yue") << QStringLiteral("ky") << QStringList{"可乐"};
    QTest::newRow("乐 read le in another name") << QStringLiteral("yls") << QStringList{"音乐水"};
    QTest::newRow("乐 read yue there too") << QStringLiteral("yys") << QStringList{"音乐水"};
    QTest::newRow("initials not in a row") << QStringLiteral("ds") << QStringList{};
    // The initials of 大杯, from the middle of the name: a match need not begin at the first
    // character.
    QTest::newRow("initials inside") << QStringLiteral("db") << QStringList{"果汁\\;大杯 🍹"};
    QTest::newRow("wrong initials") << QStringLiteral("kx") << QStringList{};
    QTest::newRow("emoji typed") << QStringLiteral("🍹") << QStringList{"果汁\\;大杯 🍹"};
}

void TestGoodsCatalogue::searchByNameAndInitials() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QStringList names;
    for (const GoodsItem& i : Sample().Search(typed)) names << i.Name;
    QCOMPARE(names, found);
}

void TestGoodsCatalogue::barcodeIsExactAndEveryReadingCounts() {
    // The barcode is exact: a part of one finds nothing.
    const GoodsCatalogue c = Sample();
    // The blank at the end is trimmed, so it does not spoil the exact match.
    QVERIFY(c.FindBarcode(QStringLiteral("6901234567890 ")));
    QCOMPARE(c.FindBarcode(QStringLiteral("6901234567890"))->Name, QStringLiteral("可乐"));
    QVERIFY(!c.FindBarcode(QStringLiteral("690123456789")));
    // Items 2 and 4 have no barcode, and an empty search text must not match them.
    QVERIFY(!c.FindBarcode(QString()));
    // 长 reads chang and zhang: either initial finds 长城.
    QVERIFY(PinyinInitials::Matches(QStringLiteral("长城干红"), QStringLiteral("ccgh")));
    QVERIFY(PinyinInitials::Matches(QStringLiteral("长城干红"), QStringLiteral("zcgh")));
    // Plain gives a single text: one initial per Chinese character, Latin letters in lower case,
    // blanks dropped.
    QCOMPARE(PinyinInitials::Plain(QStringLiteral("红牛 Red Bull")), QStringLiteral("hnredbull"));
}

// Runs without a graphical application object, so no display is needed.
QTEST_GUILESS_MAIN(TestGoodsCatalogue)
#include "tst_goodscatalogue.moc"
