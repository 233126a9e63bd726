// The goods on the tables in use, in the state file: they read back as written, a table
// that leaves takes its goods with it (settled, discarded, ended), a resumed table keeps
// them, and a line that does not fit (a table not in use, figures the program never
// writes) is named and skipped while the rest is kept. A file without goods lines, as
// the program wrote before, reads as it did.

#include <QTemporaryDir>
#include <QtTest>

#include "StateFile.h"

namespace {

const QString kBoot = QStringLiteral("4b2a8f0e-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QDateTime kNow(QDate(2024, 3, 7), QTime(20, 0, 0));

OpenTableEntry Table(int n, qint64 bootMs = 5000) {
    return {n, QStringLiteral("14:05:12"), 1709791512000 + n, kBoot, bootMs};
}

TableGoodsEntry Cola(int table, qint64 seq, int quantity = 2) {
    return {table, seq,     1, QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶"),
            350,   quantity};
}

TableGoodsEntry Odd(int table, qint64 seq) {
    // Tabs, a line end and an emoji in the texts: base64 keeps them apart from the fields.
    return {table,     seq, 7,   QStringLiteral("果汁\t🍹\n大杯"), QStringLiteral("自制"),
            QString(), 0,   9999};
}

HallState WithGoods() {
    HallState s;
    s.CreatedMs = 1709700000000;
    s.Tables << Table(3) << Table(10);
    s.Goods << Cola(3, 12) << Odd(10, 13) << Cola(3, 15, 1);
    return s;
}

}  // namespace

class TestTableGoods : public QObject {
    Q_OBJECT
private slots:
    void goodsReadBackAfterARestart();
    void fileWithoutGoodsReadsAsBefore();
    void linesThatDoNotFitAreNamed_data();
    void linesThatDoNotFitAreNamed();
    void aTableLeavingTakesItsGoods_data();
    void aTableLeavingTakesItsGoods();
    void goodsChangeWithTheirLineInOneWrite();
};

void TestTableGoods::goodsReadBackAfterARestart() {
    QStringList problems;
    QCOMPARE(StateFile::Parse(StateFile::Format(WithGoods()), &problems), WithGoods());
    QCOMPARE(problems, QStringList());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("球桌状态.txt"));
    {
        StateFile state(path);
        state.Load(kNow);
        QVERIFY(state.SetTables({Table(3), Table(10)}));
        StateFile::Change change;
        change.GoodsTable = 3;
        change.Goods = {Cola(0, 12), Cola(0, 15, 1)};  // the table is set by the change
        QVERIFY(state.Keep(change));
    }
    StateFile again(path);
    const StateFile::Loaded loaded = again.Load(kNow);
    QCOMPARE(loaded.Problems, QStringList());
    QCOMPARE(again.TableGoods(3), (QList<TableGoodsEntry>{Cola(3, 12), Cola(3, 15, 1)}));
    QCOMPARE(again.TableGoods(10), QList<TableGoodsEntry>());
}

void TestTableGoods::fileWithoutGoodsReadsAsBefore() {
    // Written by the program before goods went on tables (same version, no goods lines).
    HallState before;
    before.CreatedMs = 1709700000000;
    before.Tables << Table(3);
    before.Notes.insert("journal", "mark");
    QByteArray bytes = StateFile::Format(before);
    QVERIFY(!bytes.contains("goods"));
    QStringList problems;
    const HallState read = StateFile::Parse(bytes, &problems);
    QCOMPARE(problems, QStringList());
    QCOMPARE(read, before);
    QVERIFY(read.Goods.isEmpty());
}

void TestTableGoods::linesThatDoNotFitAreNamed_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("problem");
    const QByteArray name = QStringLiteral("可乐").toUtf8().toBase64();
    const QByteArray rest = '\t' + name + '\t' + name + '\t' + name;
    const QString unreadable = QStringLiteral("第3行：一条球桌上的商品记录无法读取");
    QTest::newRow("table not in use")
        << "goods\t4\t20\t1\t2\t350" + rest
        << QStringLiteral("第3行：4号桌不在使用中，它的商品记录无法取用");
    QTest::newRow("quantity 0") << "goods\t3\t20\t1\t0\t350" + rest << unreadable;
    QTest::newRow("quantity past 9999") << "goods\t3\t20\t1\t10000\t350" + rest << unreadable;
    QTest::newRow("negative price") << "goods\t3\t20\t1\t2\t-1" + rest << unreadable;
    QTest::newRow("no item") << "goods\t3\t20\t0\t2\t350" + rest << unreadable;
    QTest::newRow("leading zero") << "goods\t3\t020\t1\t2\t350" + rest << unreadable;
    QTest::newRow("bad base64") << "goods\t3\t20\t1\t2\t350\t!!\t" + name + '\t' + name
                                << unreadable;
    QTest::newRow("empty name") << "goods\t3\t20\t1\t2\t350\t\t" + name + '\t' + name << unreadable;
    QTest::newRow("not UTF-8") << "goods\t3\t20\t1\t2\t350\t" + QByteArray("\xff\xfe").toBase64() +
                                      '\t' + name + '\t' + name
                               << unreadable;
    QTest::newRow("field missing")
        << "goods\t3\t20\t1\t2\t350\t" + name + '\t' + name << unreadable;
    QTest::newRow("seq twice") << "goods\t3\t12\t1\t2\t350" + rest
                               << QStringLiteral(
                                      "第4行：一条球桌上的商品记录出现了两次，只取第一次");
}

void TestTableGoods::linesThatDoNotFitAreNamed() {
    QFETCH(QByteArray, line);
    QFETCH(QString, problem);
    // Header, table 3, the line under test, then a good goods line that must survive it.
    HallState s;
    s.CreatedMs = 1709700000000;
    s.Tables << Table(3);
    s.Goods << Cola(3, 12);
    QByteArray bytes = StateFile::Format(s);
    const qsizetype second = bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1;
    bytes.insert(second, line + '\n');
    // The end line no longer matches what is before it; the problem under test is named first.
    QStringList problems;
    const HallState read = StateFile::Parse(bytes, &problems);
    QCOMPARE(problems.value(0), problem);
    QCOMPARE(read.Goods.size(), 1);
    QCOMPARE(read.Goods.first().Seq, qint64(12));
}

void TestTableGoods::aTableLeavingTakesItsGoods_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<QList<int>>("left");  // the tables whose goods remain
    QTest::newRow("settled by its checkout's write") << 0 << QList<int>{10};
    QTest::newRow("taken out") << 1 << QList<int>{10};
    QTest::newRow("all ended") << 2 << QList<int>{};
    QTest::newRow("resumed on a new boot clock") << 3 << QList<int>{3, 10};
    QTest::newRow("discarded but one") << 4 << QList<int>{10};
    QTest::newRow("opened again without leaving") << 5 << QList<int>{10};
}

void TestTableGoods::aTableLeavingTakesItsGoods() {
    QFETCH(int, how);
    QFETCH(QList<int>, left);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("球桌状态.txt"));
    StateFile state(path);
    state.Load(kNow);
    QVERIFY(state.SetTables({Table(3), Table(10)}));
    for (int n : {3, 10}) {
        StateFile::Change change;
        change.GoodsTable = n;
        change.Goods = {Cola(n, 100 + n)};
        QVERIFY(state.Keep(change));
    }
    StateFile::Change settle;
    switch (how) {
        case 0:
            settle.RemoveTable = 3;
            QVERIFY(state.Keep(settle));
            break;
        case 1:
            QVERIFY(state.RemoveTable(3));
            break;
        case 2:
            QVERIFY(state.SetTables({}));
            break;
        case 3:
            QVERIFY(state.SetTables({Table(3, 77), Table(10, 78)}));
            break;
        case 4:
            QVERIFY(state.SetTables({Table(10)}));
            break;
        case 5: {
            OpenTableEntry again = Table(3);
            again.WallMs += 60000;
            QVERIFY(state.AddTable(again));
            break;
        }
    }
    StateFile reread(path);
    reread.Load(kNow);
    for (const StateFile* s : {&state, &reread}) {
        QList<int> tables;
        for (const TableGoodsEntry& g : s->State().Goods) tables << g.Table;
        QCOMPARE(tables, left);
    }
}

void TestTableGoods::goodsChangeWithTheirLineInOneWrite() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("球桌状态.txt"));
    StateFile state(path);
    state.Load(kNow);
    QVERIFY(state.AddTable(Table(3)));
    StateFile::Change change;
    change.GoodsTable = 3;
    change.Goods = {Cola(3, 1)};
    change.Appends << KeptAppend{"journal", 0, QStringLiteral("账本/流水.txt"), 0,
                                 QByteArray("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\n")};
    QVERIFY(state.Keep(change));
    // Nothing appended yet: the file on disk holds both the goods and the line.
    StateFile reread(path);
    reread.Load(kNow);
    QCOMPARE(reread.TableGoods(3), QList<TableGoodsEntry>{Cola(3, 1)});
    QCOMPARE(reread.Unwritten().size(), 1);

    // Goods for a table not in use are refused whole: neither the goods nor the line.
    StateFile::Change refused;
    refused.GoodsTable = 4;
    refused.Goods = {Cola(4, 2)};
    QVERIFY(!state.Keep(refused));
    QCOMPARE(state.TableGoods(4), QList<TableGoodsEntry>());
}

QTEST_GUILESS_MAIN(TestTableGoods)
#include "tst_tablegoods.moc"
