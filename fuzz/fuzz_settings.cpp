// Settings file reader and writer on arbitrary file bytes.
//
// Input layout: [file bytes][value bytes][value length][mode][key]. The file bytes become
// set/set.ini; then every key the program uses is read, one of them is written (with the
// value), and the file is read again. Properties: nothing crashes; the written key reads
// back as the value cut the way a read cuts it; every other key reads exactly as before.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "SettingsFile.h"

namespace {

struct Key {
    QString Section;
    QString Name;
    int Buffer;
};

const std::vector<Key>& ProgramKeys() {
    static const std::vector<Key> keys = [] {
        using namespace SettingsKeys;
        std::vector<Key> k;
        for (int i = 1; i <= 5; ++i) {
            k.push_back({kCashier, Name(i), kNameBuffer});
            k.push_back({kCashier, Psw(i), kPswBuffer});
        }
        k.push_back({kMaster, kPsw, kPswBuffer});
        for (int t = 1; t <= 10; ++t) k.push_back({kDanJia, DanJia(t), kPriceBuffer});
        return k;
    }();
    return keys;
}

// The value as the file can hold it: characters GBK writes and reads back, no line
// breaks or NULs, no blanks around it (1A, the DOS end-of-file mark, counts as one), and no quotes around it (the profile format may
// strip those). Other texts are still written, only not compared.
QString Storable(const QString& raw) {
    QString v;
    for (QChar ch : raw) {
        if (ch == QChar(0) || ch == u'\r' || ch == u'\n' || ch == QChar(0x1A)) continue;
        if (ch.isSpace() && ch != u' ') continue;
        if (!fuzz::GbkWritable(ch)) continue;
        v += ch;
    }
    for (bool changed = true; changed;) {
        const qsizetype size = v.size();
        while (v.startsWith(u' ')) v.remove(0, 1);
        while (v.endsWith(u' ')) v.chop(1);
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v.chop(1);
        changed = v.size() != size;
    }
    return v;
}

bool SameAsCut(const QString& got, const QString& value, int buffer) {
    const QString cut = fuzz::CutToBytes(value, buffer - 1);
    if (got == cut) return true;
    // A cut that ends in blanks may be trimmed again; both readings keep the value's text.
    QString trimmed = cut;
    while (trimmed.endsWith(u' ')) trimmed.chop(1);
    return got == trimmed;
}

QByteArray FileBytes(const ProgramFolder& folder) {
    QFile f(folder.SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every write flushes to disk; in memory (/dev/shm) that costs nothing, so the fuzzer
    // runs a hundred times faster there.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/qinvar-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/qinvar-fuzz-XXXXXX"));
    static const ProgramFolder folder(dir.path());
    static const bool made = QDir(dir.path()).mkpath(QStringLiteral("set"));
    FUZZ_CHECK(made, "temporary set folder");

    QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int keyIndex = -1;
    int mode = 0;
    QByteArray valueBytes;
    if (file.size() >= 3) {
        keyIndex = static_cast<uint8_t>(file.back());
        file.chop(1);
        mode = static_cast<uint8_t>(file.back());
        file.chop(1);
        const int len = qMin<int>(static_cast<uint8_t>(file.back()), static_cast<int>(file.size()) - 1);
        file.chop(1);
        valueBytes = file.right(len);
        file.chop(len);
    }

    // Each input starts from a clean folder: no temporary files of an earlier write.
    QDir setDir(folder.SettingsFolder());
    for (const QString& name : setDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        setDir.remove(name);
    {
        QFile f(folder.SettingsFilePath());
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(file) == file.size(), "write the fuzzed file");
    }

    SettingsFile settings(folder);
    const auto& keys = ProgramKeys();
    std::vector<QString> before;
    for (const Key& k : keys) before.push_back(settings.ReadSetting(k.Section, k.Name, k.Buffer));
    settings.ReadSetting(QStringLiteral("Cashier"), QStringLiteral("Name1"), 1);
    settings.ReadSetting(QStringLiteral("Cashier"), QStringLiteral("Name1"), 0);
    if (keyIndex < 0) return 0;

    const Key& target = keys[static_cast<size_t>(keyIndex) % keys.size()];
    QString section = target.Section;
    QString name = target.Name;
    if (mode & 1) section = section.toLower();
    if (mode & 2) name = name.toUpper();
    const QString raw = (mode & 4) ? QString::fromUtf8(valueBytes) : Gbk::Decode(valueBytes);
    const QString value = Storable(raw);
    // Mostly values the file can hold, compared after the write; sometimes the raw text
    // (line breaks, NULs, undecodable bytes), which must still leave every other key alone.
    const QString written = (mode & 16) ? raw : value;

    const bool storable = !(mode & 16) || value == raw;
    const QByteArray old = FileBytes(folder);
    if (!settings.WriteSetting(section, name, written)) {
        // Only a value that cannot be one line of the file may be refused, and then the
        // file stays as it was.
        FUZZ_CHECK(!storable, "write to a writable folder");
        FUZZ_CHECK(FileBytes(folder) == old, "a refused write leaves the file alone");
        return 0;
    }
    if (mode & 8) {
        // A second write over the program's own line.
        FUZZ_CHECK(settings.WriteSetting(section, name, written), "second write");
    }

    const QString got = settings.ReadSetting(target.Section, target.Name, target.Buffer);
    const QString whole = settings.ReadSetting(target.Section, target.Name, 4096);
    if (storable) {
        FUZZ_CHECK(SameAsCut(got, value, target.Buffer), "written key reads back cut");
        FUZZ_CHECK(SameAsCut(whole, value, 4096), "written key reads back whole");
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (&keys[i] == &target) continue;
        FUZZ_CHECK(settings.ReadSetting(keys[i].Section, keys[i].Name, keys[i].Buffer) == before[i],
                   "other keys unchanged by the write");
    }
    return 0;
}
