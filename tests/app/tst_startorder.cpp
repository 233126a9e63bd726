// The program's code is laid out in the order a start runs it: the functions a start runs,
// listed in src/app/start-functions.txt, sit side by side at the front of its code. The
// kernel maps 64 KB of code around each page a process first touches, so a start spread
// over the whole program maps nearly all of it. These checks read the built executable's
// symbols: the layout is in effect, and the list still names the program's functions.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QtTest>
#include <algorithm>

namespace {

struct Symbol {
    quint64 Address = 0;
    quint64 Size = 0;
};

// The executable's functions with a size, by name (a local name may occur more than once).
QMultiHash<QByteArray, Symbol> Functions(const QString& executable, QString* error) {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-S"), QStringLiteral("--defined-only"), executable});
    QMultiHash<QByteArray, Symbol> out;
    if (!nm.waitForFinished(60000) || nm.exitCode() != 0) {
        *error = QStringLiteral("nm failed: ") + QString::fromLocal8Bit(nm.readAllStandardError());
        return out;
    }
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 4 || !QByteArray("tTwW").contains(f.at(2))) continue;
        bool a = false, s = false;
        const Symbol symbol{f.at(0).toULongLong(&a, 16), f.at(1).toULongLong(&s, 16)};
        if (a && s && symbol.Size > 0) out.insert(f.at(3), symbol);
    }
    return out;
}

}  // namespace

class TestStartOrder : public QObject {
    Q_OBJECT
private slots:
    void startFunctionsSitTogether() {
        if (!QINVAR_START_ORDERED)
            QSKIP(
                "this build links the program without its start-up order (no lld, or sanitizers)");
        QFile list(QStringLiteral(QINVAR_START_LIST));
        QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(list.fileName()));
        QList<QByteArray> names = list.readAll().split('\n');
        names.removeAll(QByteArray());
        QVERIFY(names.size() > 100);

        QString error;
        const QMultiHash<QByteArray, Symbol> functions =
            Functions(QStringLiteral(QINVAR_PROGRAM), &error);
        QVERIFY2(!functions.isEmpty(), qPrintable(error));
        quint64 total = 0, lowest = ~quint64(0), highest = 0;
        qsizetype found = 0;
        for (const QByteArray& name : names) {
            const QList<Symbol> same = functions.values(name);
            if (!same.isEmpty()) ++found;
            for (const Symbol& s : same) {
                total += s.Size;
                lowest = std::min(lowest, s.Address);
                highest = std::max(highest, s.Address + s.Size);
            }
        }
        // A list of names the program no longer has orders nothing.
        QVERIFY2(found * 10 >= names.size() * 8,
                 qPrintable(QStringLiteral("only %1 of the %2 listed functions are in the program: "
                                           "run bench/start-order.sh")
                                .arg(found)
                                .arg(names.size())));
        // Side by side: the block they make is their own size and the alignment between
        // them, not the whole program's code.
        const quint64 span = highest - lowest;
        QVERIFY2(span * 4 <= total * 5,
                 qPrintable(QStringLiteral("the %1 KB of start-up functions are spread over %2 KB")
                                .arg(total / 1024)
                                .arg(span / 1024)));
    }
};

QTEST_GUILESS_MAIN(TestStartOrder)
#include "tst_startorder.moc"
