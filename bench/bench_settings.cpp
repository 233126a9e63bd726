// ReadSetting and WriteSetting against the size of the settings file, 1 KB to 1 MB. The
// file is the hall's sections behind filler sections, and the key asked for sits in the
// last section, so every read walks the whole file. Writes replace the file atomically
// and flush it to disk, so their time is mostly the disk's.
//
// bench_settings [folder for the files=current folder]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchStats.h"
#include "Gbk.h"
#include "SettingsFile.h"

namespace {

QByteArray HallFile(qsizetype size) {
    QByteArray tail = Gbk::Encode(QStringLiteral(
        "[DanJia]\r\nDanJia1=6\r\nDanJia2=8\r\nDanJia3=10\r\n[Master]\r\nPsw=50#50#52#57\r\n"
        "[Cashier]\r\nName1=张三\r\nPsw1=50#50#52#57\r\nName2=李四\r\nPsw2=50#50#52#57\r\n"));
    QByteArray bytes;
    for (int section = 1; bytes.size() + tail.size() < size; ++section) {
        bytes += "[Filler" + QByteArray::number(section) + "]\r\n";
        for (int key = 1; key <= 10 && bytes.size() + tail.size() < size; ++key)
            bytes += "Key" + QByteArray::number(key) + "=" + QByteArray(40, 'x') + "\r\n";
    }
    return bytes + tail;
}

double MedianMs(int runs, const std::function<void()>& op) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        times << double(t.nsecsElapsed()) / 1e6;
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(base + QStringLiteral("/bench-settings-XXXXXX"));
    QDir(dir.path()).mkpath(QStringLiteral("set"));
    const ProgramFolder folder(dir.path());
    SettingsFile settings(folder);

    for (const qsizetype kb : {1, 10, 100, 1000}) {
        {
            QFile f(folder.SettingsFilePath());
            if (!f.open(QIODevice::WriteOnly)) return 1;
            f.write(HallFile(kb * 1024));
        }
        const int runs = kb >= 1000 ? 30 : 300;
        QString seen;
        const double read = MedianMs(runs, [&] {
            seen = settings.ReadSetting(QStringLiteral("Cashier"), QStringLiteral("Name2"), 40);
        });
        if (seen != QStringLiteral("李四")) return 2;
        int flip = 0;
        const double write = MedianMs(runs / 10, [&] {
            settings.WriteSetting(QStringLiteral("Cashier"), QStringLiteral("Psw2"),
                                  (flip++ % 2) ? QStringLiteral("50#50") : QStringLiteral("51#51"));
        });
        const QString key =
            QStringLiteral("settings.") + QString::number(kb) + QStringLiteral("KB");
        Result(key + QStringLiteral(".read_ms"), read);
        Result(key + QStringLiteral(".write_ms"), write);
    }
    return 0;
}
