// The file is UTF-8 text, one line per entry, so a person can read it, and it ends with a
// line that counts and hashes everything before it, so a file cut short or changed by
// hand is told from a whole one. Reading never trusts it: each line is checked on its
// own, a bad one is named and skipped, the rest is kept. It is read line by line, so a
// file of the largest size the program writes needs no more memory than its state.
//
//   QinvarState 2 <creation ms>
//   table  <n> <hh:mm:ss> <wall ms> <boot id> <boot ms>
//   goods  <table> <seq> <item> <quantity> <price fen> <base64 name> <base64 category> <base64 unit>
//   record <seq> <target> <offset> <base64 of the bytes>     (one line kind per append kind)
//   note   <name> <base64 of the value>
//   end    <lines before> <sha256 of the bytes before>
//
// Version 1 (no creation time, records of UTF-8 text without an offset) is still read, and
// so is a file without goods lines (written before goods could go on a table).

#include "StateFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>

#include "AtomicFile.h"
#include "Gbk.h"
#include "RegularFile.h"
#include "TargetFile.h"

namespace {

const QByteArray kMagic = QByteArrayLiteral("QinvarState");
constexpr int kVersion = 2;
constexpr int kTables = 10;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
// No clock of the program reads beyond a thousand years either way: such a figure is no
// opening, and refusing it keeps every difference of two times far from overflow.
constexpr qint64 kSpanMs = qint64(1000) * 366 * kDayMs;
// A wall clock before this never showed a real opening (a machine whose clock was never
// set): after a restart it gives no usable time.
constexpr qint64 kEarliestWallMs = 946684800000;  // 2000-01-01
constexpr qint64 kMaxLine = StateFile::kMaxEntryBytes / 3 * 4 + 4096;
// A price per unit no goods line can reach (ten million yuan): beyond it the figures are
// not the program's own.
constexpr qint64 kMaxGoodsPriceFen = qint64(1000000000);
// An append kept by an older version is looked for in this much of its target's end.
constexpr qint64 kSearchTail = qint64(16) << 20;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString LineProblem(int line, const QString& what) {
    return QStringLiteral("第%1行：%2").arg(line).arg(what);
}

bool ToInt64(const QByteArray& text, qint64* out) {
    if (text.isEmpty() || text.size() > 20) return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || QByteArray::number(value) != text) return false;
    *out = value;
    return true;
}

bool ValidOpenTime(const QByteArray& text) {
    static const QRegularExpression form(
        QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

bool ValidBootId(const QByteArray& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f-]{0,64}$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

bool ValidNoteName(const QByteArray& text) {
    static const QRegularExpression form(QStringLiteral("^[a-z0-9_]{1,32}$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

QDate DayFromName(const QString& name) {
    // Exactly as the day log names its files: no leading zeros, a year of four digits.
    static const QRegularExpression form(
        QStringLiteral("^([1-9][0-9]{3})-([1-9][0-9]?)-([1-9][0-9]?)$"));
    const auto m = form.match(name);
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// A record the day log made: nine lines, each ending in CR LF, under its two rule lines.
// Anything else is not appended to the hall's takings.
bool WellFormedRecord(const QString& text) {
    if (!text.endsWith(QStringLiteral("\r\n\r\n"))) return false;
    if (text.count(QStringLiteral("\r\n")) != 9 || text.count(QLatin1Char('\n')) != 9) return false;
    return text.startsWith(QStringLiteral("=====================结账======================\r\n"));
}

// Each kind of append: how the operator's messages name its file and folder, and what a
// kept one must be. Another kind of append is one more row.
struct AppendKind {
    QByteArray Kind;
    QString FileName;
    QString FolderName;
    bool (*Valid)(const KeptAppend&);
    QByteArray LineEnd;  // the file's own: what goes before an append to a file cut mid-line
};

bool ValidDayRecord(const KeptAppend& a) {
    static const QString prefix = QStringLiteral("日志/");
    static const QString suffix = QStringLiteral(".txt");
    if (!a.Target.startsWith(prefix) || !a.Target.endsWith(suffix)) return false;
    const QString day =
        a.Target.mid(prefix.size(), a.Target.size() - prefix.size() - suffix.size());
    if (!DayFromName(day).isValid()) return false;
    const QString text = Gbk::Decode(a.Bytes);
    return WellFormedRecord(text) && Gbk::Encode(text) == a.Bytes;
}

// A line of the hall's journal, 账本/流水.txt: one UTF-8 line of thirteen tab-separated
// fields (the books check the rest when they read it back).
bool ValidJournalLine(const KeptAppend& a) {
    if (a.Target != QStringLiteral("账本/流水.txt")) return false;
    if (a.Bytes.isEmpty() || !a.Bytes.endsWith('\n') || a.Bytes.count('\n') != 1) return false;
    if (a.Bytes.count('\t') != 12 || a.Bytes.contains('\r')) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8(a.Bytes);
    return !utf8.hasError();
}

const QList<AppendKind>& AppendKinds() {
    static const QList<AppendKind> kinds{
        {QByteArrayLiteral("record"), QStringLiteral("日志文件"), QStringLiteral("日志文件夹"), ValidDayRecord,
         kLineEnd},
        {QByteArrayLiteral("journal"), QStringLiteral("账本"), QStringLiteral("账本文件夹"), ValidJournalLine,
         QByteArrayLiteral("\n")},
    };
    return kinds;
}

const AppendKind* KindOf(const QByteArray& kind) {
    for (const AppendKind& k : AppendKinds())
        if (k.Kind == kind) return &k;
    return nullptr;
}

// Why an opening time is none the program could have written; empty when it could be.
QString TimeProblem(const OpenTableEntry& t, qint64 createdMs, const StateFile::Times& times) {
    if (t.WallMs < -kSpanMs || t.WallMs > kSpanMs || t.BootMs < -kSpanMs || t.BootMs > kSpanMs)
        return QStringLiteral("%1号桌的开桌时间不是一个可能的时间").arg(t.Number);
    if (createdMs > 0 && t.WallMs < createdMs)
        return QStringLiteral("%1号桌的开桌时间早于球桌状态文件的创建时间").arg(t.Number);
    if (times.NowMs > 0 && t.WallMs > times.NowMs + kDayMs)
        return QStringLiteral("%1号桌的开桌时间比现在晚一天以上").arg(t.Number);
    const bool sameBoot = !times.BootId.isEmpty() && t.BootId == times.BootId;
    if (sameBoot && t.BootMs > times.BootMs + kDayMs)
        return QStringLiteral("%1号桌的开桌时间比现在晚一天以上").arg(t.Number);
    if (!times.BootId.isEmpty() && !sameBoot && t.WallMs < kEarliestWallMs)
        return QStringLiteral("%1号桌开桌后电脑重新启动过，而开桌时的系统时间无法使用")
            .arg(t.Number);
    return QString();
}

// Reads the file's lines one at a time: each is checked and taken, or named and skipped.
class Parser {
public:
    Parser(const StateFile::Times& times, QStringList* problems)
        : times_(times), problems_(problems), hash_(QCryptographicHash::Sha256) {}

    // One line without its line end; complete: it had one.
    void Line(const QByteArray& line, bool complete) {
        const int number = ++lines_;
        if (stopped_) return;
        if (ended_) {
            problem(number, QStringLiteral("结束标记之后还有内容"));
            stopped_ = true;
            return;
        }
        // A last line without its line end was cut short: its figures may be too.
        if (!complete) {
            problem(number, QStringLiteral("这一行不完整"));
            stopped_ = true;
            return;
        }
        if (line.startsWith("end\t")) {
            end(line, number);
            return;
        }
        hash_.addData(line);
        hash_.addData(QByteArrayView("\n", 1));
        if (number == 1 && head(line)) return;
        const QList<QByteArray> f = line.split('\t');
        if (f[0] == "table") {
            table(f, number);
        } else if (f[0] == "goods") {
            goods(f, number);
        } else if (f[0] == "note") {
            note(f, number);
        } else if (const AppendKind* kind = KindOf(f[0])) {
            append(*kind, f, number);
        } else {
            problem(number, QStringLiteral("无法识别的内容"));
        }
    }
    // A line longer than any the program writes: named, and its bytes go unread.
    void TooLong() {
        const int number = ++lines_;
        if (stopped_) return;
        problem(number, QStringLiteral("这一行过长，不是程序写入的内容"));
        tooLong_ = true;  // its bytes are not in the hash: the end line cannot match
    }

    HallState Finish() {
        if (!ended_) problems_->append(QStringLiteral("文件不完整，末尾缺失"));
        return std::move(state_);
    }

private:
    void problem(int line, const QString& what) { problems_->append(LineProblem(line, what)); }

    bool head(const QByteArray& line) {
        const QList<QByteArray> head = line.split(' ');
        qint64 version = 0;
        if (head.size() < 2 || head[0] != kMagic || !ToInt64(head[1], &version)) {
            problem(1, QStringLiteral("不是球桌状态文件的开头"));
            return false;
        }
        qint64 created = 0;
        if (version == 1 && head.size() == 2) {
            version_ = 1;
            return true;
        }
        if (version == kVersion && head.size() == 3 && ToInt64(head[2], &created) && created >= 0 &&
            created <= kSpanMs) {
            version_ = kVersion;
            state_.CreatedMs = created;
            return true;
        }
        if (version != 1 && version != kVersion)
            problems_->append(QStringLiteral("文件由另一版本（%1）的程序写入").arg(version));
        else
            problem(1, QStringLiteral("文件开头的创建时间无法读取"));
        return false;
    }

    void table(const QList<QByteArray>& f, int number) {
        OpenTableEntry t;
        qint64 n = 0;
        if (f.size() != 6 || !ToInt64(f[1], &n) || n < 1 || n > kTables || !ValidOpenTime(f[2]) ||
            !ToInt64(f[3], &t.WallMs) || !ValidBootId(f[4]) || !ToInt64(f[5], &t.BootMs)) {
            problem(number, QStringLiteral("一张球桌的记录无法读取"));
            return;
        }
        t.Number = int(n);
        t.OpenTime = QString::fromLatin1(f[2]);
        t.BootId = QString::fromLatin1(f[4]);
        if (const QString why = TimeProblem(t, state_.CreatedMs, times_); !why.isEmpty()) {
            problem(number, why);
            return;
        }
        for (const OpenTableEntry& other : state_.Tables) {
            if (other.Number == t.Number) {
                problem(number, QStringLiteral("%1号桌出现了两次，只取第一次").arg(t.Number));
                return;
            }
        }
        state_.Tables.append(t);
    }

    // A goods line of a table read before it (tables come first in the file).
    void goods(const QList<QByteArray>& f, int number) {
        TableGoodsEntry g;
        qint64 table = 0, quantity = 0;
        bool ok = version_ == kVersion && f.size() == 9 && ToInt64(f[1], &table) &&
                  ToInt64(f[2], &g.Seq) && g.Seq > 0 && ToInt64(f[3], &g.ItemId) &&
                  g.ItemId > 0 && ToInt64(f[4], &quantity) && quantity >= 1 &&
                  quantity <= TableGoodsEntry::kMaxQuantity && ToInt64(f[5], &g.PriceFen) &&
                  g.PriceFen >= 0 && g.PriceFen <= kMaxGoodsPriceFen;
        QString* texts[] = {&g.Name, &g.Category, &g.Unit};
        for (int i = 0; ok && i < 3; ++i) {
            const auto decoded = QByteArray::fromBase64Encoding(
                f[6 + i], QByteArray::AbortOnBase64DecodingErrors);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            *texts[i] = decoded ? QString(utf8(decoded.decoded)) : QString();
            ok = decoded && !utf8.hasError() && decoded.decoded.toBase64() == f[6 + i];
        }
        ok = ok && !g.Name.isEmpty();
        if (!ok) {
            problem(number, QStringLiteral("一条球桌上的商品记录无法读取"));
            return;
        }
        g.Table = int(table);
        g.Quantity = int(quantity);
        bool inUse = false;
        for (const OpenTableEntry& t : state_.Tables) inUse = inUse || t.Number == g.Table;
        if (!inUse) {
            problem(number, QStringLiteral("%1号桌不在使用中，它的商品记录无法取用").arg(table));
            return;
        }
        for (const TableGoodsEntry& other : state_.Goods) {
            if (other.Seq == g.Seq) {
                problem(number, QStringLiteral("一条球桌上的商品记录出现了两次，只取第一次"));
                return;
            }
        }
        state_.Goods.append(std::move(g));
    }

    void append(const AppendKind& kind, const QList<QByteArray>& f, int number) {
        KeptAppend a;
        a.Kind = kind.Kind;
        bool ok = false;
        QByteArray data;
        // A file whose first line is lost is read in either version's form.
        if ((version_ == 1 || version_ == 0) && f.size() == 4) {
            // An older version's record: its day and its UTF-8 text, no offset.
            const auto decoded =
                QByteArray::fromBase64Encoding(f[3], QByteArray::AbortOnBase64DecodingErrors);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoded ? QString(utf8(decoded.decoded)) : QString();
            a.Target = QStringLiteral("日志/") + QString::fromLatin1(f[2]) + QStringLiteral(".txt");
            a.Offset = KeptAppend::kSomewhere;
            a.Bytes = Gbk::Encode(text);
            ok = decoded && !utf8.hasError() && ToInt64(f[1], &a.Seq) && WellFormedRecord(text) &&
                 Gbk::Decode(a.Bytes) == text;
        } else if ((version_ == kVersion || version_ == 0) && f.size() == 5) {
            const auto decoded =
                QByteArray::fromBase64Encoding(f[4], QByteArray::AbortOnBase64DecodingErrors);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            a.Target = utf8(f[2]);
            a.Bytes = decoded.decoded;
            ok = decoded && !utf8.hasError() && ToInt64(f[1], &a.Seq) && ToInt64(f[3], &a.Offset) &&
                 (a.Offset >= 0 || a.Offset == KeptAppend::kNotYet ||
                  a.Offset == KeptAppend::kSomewhere) &&
                 a.Offset <= kSpanMs && a.Bytes.size() <= StateFile::kMaxEntryBytes &&
                 QByteArray::fromBase64(a.Bytes.toBase64()) == a.Bytes &&
                 f[4] == a.Bytes.toBase64();
        }
        ok = ok && a.Seq >= 0 && !a.Bytes.isEmpty() && kind.Valid(a);
        if (ok && seqs_.contains(a.Seq)) ok = false;
        if (!ok) {
            problem(number, QStringLiteral("一条未写入%1的内容无法读取").arg(kind.FileName));
            return;
        }
        seqs_.insert(a.Seq);
        state_.Kept.append(std::move(a));
    }

    void note(const QList<QByteArray>& f, int number) {
        const auto decoded = f.size() == 3 ? QByteArray::fromBase64Encoding(
                                                 f[2], QByteArray::AbortOnBase64DecodingErrors)
                                           : QByteArray::FromBase64Result{};
        if (version_ != kVersion || f.size() != 3 || !ValidNoteName(f[1]) || !decoded ||
            decoded.decoded.toBase64() != f[2] || state_.Notes.contains(f[1])) {
            problem(number, QStringLiteral("一条其他模块的记录无法读取"));
            return;
        }
        state_.Notes.insert(f[1], decoded.decoded);
    }

    void end(const QByteArray& line, int number) {
        ended_ = true;
        const QList<QByteArray> f = line.split('\t');
        qint64 count = 0;
        if (f.size() != 3 || !ToInt64(f[1], &count) || count != number - 1 || tooLong_ ||
            f[2] != hash_.result().toHex())
            problem(number, QStringLiteral("结束标记与文件内容不符"));
    }

    const StateFile::Times& times_;
    QStringList* problems_;
    QCryptographicHash hash_;
    HallState state_;
    QSet<qint64> seqs_;
    int lines_ = 0;
    int version_ = 0;
    bool ended_ = false;
    bool stopped_ = false;
    bool tooLong_ = false;
};

enum class ReadOutcome { Missing, Read, Unreadable };

// The file, line by line, into parser: a regular file of at most kMaxBytes, opened without
// following a link or blocking on a pipe. Out of memory is an unreadable file, not an abort.
ReadOutcome ReadLines(const QString& path, Parser* parser, QString* why) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    FileReadError error;
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        error.What =
            errno == ELOOP ? FileReadError::Kind::NotRegularFile : FileReadError::Kind::SystemError;
        error.Errno = errno;
        *why = FileReadErrorReason(error, StateFile::kMaxBytes);
        return ReadOutcome::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error.What = FileReadError::Kind::NotRegularFile;
        *why = FileReadErrorReason(error, StateFile::kMaxBytes);
        return ReadOutcome::Unreadable;
    }
    if (info.st_size > StateFile::kMaxBytes) {
        ::close(fd);
        error.What = FileReadError::Kind::TooLarge;
        *why = FileReadErrorReason(error, StateFile::kMaxBytes);
        return ReadOutcome::Unreadable;
    }
    QByteArray line;
    bool skipping = false;  // inside a line too long to hold
    qint64 total = 0;
    try {
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error.What = FileReadError::Kind::SystemError;
                error.Errno = errno;
                break;
            }
            if (n == 0) break;
            total += n;
            if (total > StateFile::kMaxBytes) {
                error.What = FileReadError::Kind::TooLarge;
                break;
            }
            for (qsizetype at = 0; at < n;) {
                const void* nl = std::memchr(chunk.constData() + at, '\n', size_t(n - at));
                const qsizetype stop =
                    nl ? static_cast<const char*>(nl) - chunk.constData() : qsizetype(n);
                if (!skipping) {
                    line.append(chunk.constData() + at, stop - at);
                    if (line.size() > kMaxLine) {
                        parser->TooLong();
                        line.clear();
                        skipping = true;
                    }
                }
                if (stop == n) break;
                if (!skipping) parser->Line(line, true);
                line.clear();
                skipping = false;
                at = stop + 1;
            }
        }
        if (!error.Failed() && !skipping && !line.isEmpty()) parser->Line(line, false);
    } catch (const std::bad_alloc&) {
        error.What = FileReadError::Kind::OutOfMemory;
    }
    ::close(fd);
    if (!error.Failed()) return ReadOutcome::Read;
    *why = FileReadErrorReason(error, StateFile::kMaxBytes);
    return ReadOutcome::Unreadable;
}

// Keeps the damaged file under the name aside: a second name of it (a hard link, which
// needs no room on the disk), or else a flushed copy. The file at its path stays as it is
// until a complete new one replaces it. A folder in the file's place holds nothing to
// read: it is moved aside, since nothing else can make room for the file.
bool SetAside(const QString& path, const QString& aside, int* err) {
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(aside);
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0) {
        *err = errno;
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        if (::rename(from.constData(), to.constData()) != 0) {
            *err = errno;
            return false;
        }
        AtomicFile::SyncFolderOf(aside);
        return true;
    }
    if (::link(from.constData(), to.constData()) == 0) {
        AtomicFile::SyncFolderOf(aside);
        return true;
    }
    *err = errno;
    if (*err == EEXIST || !S_ISREG(info.st_mode)) return false;
    QByteArray bytes;
    FileReadError error;
    if (!ReadRegularFile(path, StateFile::kMaxBytes, &bytes, &error, false)) return false;
    const int fd =
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (n > 0) done += n;
        if (n == 0) errno = ENOSPC;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) *err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(to.constData());
        return false;
    }
    AtomicFile::SyncFolderOf(aside);
    return true;
}

}  // namespace

StateFile::StateFile(QString path) : path_(std::move(path)) {}

QString StateFile::Folder() const { return QFileInfo(path_).absolutePath(); }

QByteArray StateFile::Format(const HallState& state) {
    QByteArray out = kMagic + ' ' + QByteArray::number(kVersion) + ' ' +
                     QByteArray::number(state.CreatedMs) + '\n';
    for (const OpenTableEntry& t : state.Tables) {
        out += "table\t" + QByteArray::number(t.Number) + '\t' + t.OpenTime.toLatin1() + '\t' +
               QByteArray::number(t.WallMs) + '\t' + t.BootId.toLatin1() + '\t' +
               QByteArray::number(t.BootMs) + '\n';
    }
    for (const TableGoodsEntry& g : state.Goods) {
        out += "goods\t" + QByteArray::number(g.Table) + '\t' + QByteArray::number(g.Seq) + '\t' +
               QByteArray::number(g.ItemId) + '\t' + QByteArray::number(g.Quantity) + '\t' +
               QByteArray::number(g.PriceFen) + '\t' + g.Name.toUtf8().toBase64() + '\t' +
               g.Category.toUtf8().toBase64() + '\t' + g.Unit.toUtf8().toBase64() + '\n';
    }
    for (const KeptAppend& a : state.Kept) {
        out += a.Kind + '\t' + QByteArray::number(a.Seq) + '\t' + a.Target.toUtf8() + '\t' +
               QByteArray::number(a.Offset) + '\t' + a.Bytes.toBase64() + '\n';
    }
    for (auto it = state.Notes.cbegin(); it != state.Notes.cend(); ++it)
        out += "note\t" + it.key() + '\t' + it.value().toBase64() + '\n';
    const int lines = int(out.count('\n'));
    out += "end\t" + QByteArray::number(lines) + '\t' +
           QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex() + '\n';
    return out;
}

HallState StateFile::Parse(const QByteArray& bytes, QStringList* problems, const Times& times) {
    Parser parser(times, problems);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', at);
        if (nl < 0) {
            parser.Line(bytes.mid(at), false);
            break;
        }
        if (nl - at > kMaxLine)
            parser.TooLong();
        else
            parser.Line(bytes.mid(at, nl - at), true);
        at = nl + 1;
    }
    return parser.Finish();
}

HallState StateFile::Parse(const QByteArray& bytes, QStringList* problems) {
    return Parse(bytes, problems, Times{});
}

StateFile::Loaded StateFile::Load(const QDateTime& now) {
    return Load(Times{now.toMSecsSinceEpoch(), QString(), 0});
}

StateFile::Loaded StateFile::Load(const Times& times) {
    Loaded loaded;
    state_ = HallState();
    onDisk_.clear();
    overflow_.clear();
    current_ = true;
    nowMs_ = times.NowMs;
    QStringList problems;
    Parser parser(times, &problems);
    QString why;
    ReadOutcome outcome;
    try {
        outcome = ReadLines(path_, &parser, &why);
        state_ = parser.Finish();
    } catch (const std::bad_alloc&) {
        outcome = ReadOutcome::Unreadable;
        why = FileErrorReason(ENOMEM);
    }
    if (outcome == ReadOutcome::Missing) return loaded;
    loaded.Found = true;
    if (outcome == ReadOutcome::Unreadable) {
        state_ = HallState();
        loaded.Problems << QStringLiteral("整个文件无法读取：%1").arg(why);
    } else {
        loaded.Problems = problems;
        for (const KeptAppend& a : state_.Kept) onDisk_.insert(a.Seq, a.Offset);
    }
    if (loaded.Problems.isEmpty()) return loaded;

    // Kept for whoever wants to look at it, under a second name; the file itself stays in
    // place until the complete repaired one replaces it.
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(times.NowMs).toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    int err = 0;
    for (int attempt = 1; attempt < 100 && loaded.KeptAside.isEmpty(); ++attempt) {
        const QString aside = path_ + QStringLiteral(".无法读取-") + stamp +
                              (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString());
        struct stat taken {};
        if (::lstat(QFile::encodeName(aside).constData(), &taken) == 0) continue;
        if (SetAside(path_, aside, &err))
            loaded.KeptAside = aside;
        else if (err != EEXIST)
            break;
    }
    if (!replace()) {
        loaded.RepairError = lastError_;
        // The damaged file is still at its path and gives the same lines at the next start.
        current_ = outcome == ReadOutcome::Read;
    }
    return loaded;
}

void StateFile::SetNote(const QByteArray& name, const QByteArray& value) {
    state_.Notes.insert(name, value);
}

bool StateFile::replace() {
    QString refused;
    if (writeCheck_ && !writeCheck_(&refused)) {
        current_ = false;
        lastError_ = refused;
        return false;
    }
    // Appends that waited in memory only go into the file as soon as it has room again.
    if (!overflow_.isEmpty()) {
        qint64 keptBytes = 0;
        for (const KeptAppend& a : state_.Kept) keptBytes += a.Bytes.size();
        while (!overflow_.isEmpty() && state_.Kept.size() < kMaxKept &&
               overflow_.first().Bytes.size() <= kMaxEntryBytes &&
               keptBytes + overflow_.first().Bytes.size() <= kMaxKeptBytes) {
            keptBytes += overflow_.first().Bytes.size();
            state_.Kept.append(overflow_.takeFirst());
        }
    }
    // The creation time goes back to the earliest opening the program itself writes, so a
    // wall clock put back never makes its own tables unreadable.
    if (state_.CreatedMs <= 0)
        state_.CreatedMs = nowMs_ > 0 ? nowMs_ : QDateTime::currentMSecsSinceEpoch();
    for (const OpenTableEntry& t : state_.Tables)
        if (t.WallMs >= kEarliestWallMs && t.WallMs < state_.CreatedMs) state_.CreatedMs = t.WallMs;
    QByteArray bytes;
    try {
        bytes = Format(state_);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    // Always written as a new owner-only file, so a link in its place is replaced, not
    // followed.
    current_ = !bytes.isEmpty() && AtomicFile::Replace(path_, bytes, true);
    lastError_ =
        current_
            ? QString()
            : QStringLiteral("无法写入球桌状态文件：%1（%2）").arg(path_, FileErrorReason(errno));
    if (current_) {
        onDisk_.clear();
        for (const KeptAppend& a : state_.Kept) onDisk_.insert(a.Seq, a.Offset);
        if (!overflow_.isEmpty()) {
            current_ = false;
            lastError_ = keptFullError();
        }
    }
    return current_;
}

bool StateFile::Save() { return replace(); }

QString StateFile::keptFullError() const {
    return QStringLiteral("球桌状态文件中未写入的内容已达上限（%1条，%2 MB），后面的内容只在内存中")
        .arg(kMaxKept)
        .arg(kMaxKeptBytes >> 20);
}

void StateFile::dropGoodsOfGoneTables() {
    state_.Goods.removeIf([this](const TableGoodsEntry& g) {
        for (const OpenTableEntry& t : state_.Tables)
            if (t.Number == g.Table) return false;
        return true;
    });
}

bool StateFile::AddTable(const OpenTableEntry& table) {
    for (OpenTableEntry& t : state_.Tables) {
        if (t.Number == table.Number) {
            // Another opening of the table: the goods of the one before are not its own.
            if (t.WallMs != table.WallMs || t.BootMs != table.BootMs)
                state_.Goods.removeIf([&](const TableGoodsEntry& g) { return g.Table == t.Number; });
            t = table;
            return Save();
        }
    }
    state_.Tables.append(table);
    dropGoodsOfGoneTables();
    return Save();
}

bool StateFile::RemoveTable(int number) {
    const qsizetype before = state_.Tables.size();
    state_.Tables.removeIf([number](const OpenTableEntry& t) { return t.Number == number; });
    dropGoodsOfGoneTables();
    return state_.Tables.size() == before && current_ ? true : Save();
}

bool StateFile::SetTables(const QList<OpenTableEntry>& tables) {
    if (tables == state_.Tables && current_) return true;
    // A table still in use keeps its goods (a resumed one gets this boot's clock, and is
    // the same opening); one no longer listed takes them with it.
    state_.Tables = tables;
    dropGoodsOfGoneTables();
    return Save();
}

QList<TableGoodsEntry> StateFile::TableGoods(int number) const {
    QList<TableGoodsEntry> goods;
    for (const TableGoodsEntry& g : state_.Goods)
        if (g.Table == number) goods.append(g);
    return goods;
}

qint64 StateFile::nextSeq() const {
    qint64 next = 0;
    for (const KeptAppend& a : state_.Kept) next = std::max(next, a.Seq + 1);
    for (const KeptAppend& a : overflow_) next = std::max(next, a.Seq + 1);
    // The file on disk may still name appends already made.
    if (!onDisk_.isEmpty()) next = std::max(next, onDisk_.lastKey() + 1);
    return next;
}

qint64 StateFile::lengthOf(const KeptAppend& append, const QSet<QString>& waiting) const {
    if (waiting.contains(append.Target)) return KeptAppend::kNotYet;
    const qint64 length = TargetFile::LengthOf(Folder() + QLatin1Char('/') + append.Target);
    return length >= 0 ? length : KeptAppend::kNotYet;
}

bool StateFile::Keep(Change& change) {
    if (change.GoodsTable > 0) {
        const bool inUse = std::any_of(state_.Tables.cbegin(), state_.Tables.cend(),
                                       [&](const OpenTableEntry& t) {
                                           return t.Number == change.GoodsTable;
                                       });
        if (!inUse) {
            lastError_ = QStringLiteral("%1号桌不在使用中").arg(change.GoodsTable);
            return false;
        }
        // The table's goods keep their place among the others: replaced where they were.
        QList<TableGoodsEntry> given = change.Goods;
        for (TableGoodsEntry& g : given) g.Table = change.GoodsTable;
        QList<TableGoodsEntry> goods;
        bool placed = false;
        for (const TableGoodsEntry& g : state_.Goods) {
            if (g.Table != change.GoodsTable) {
                goods.append(g);
            } else if (!placed) {
                placed = true;
                goods += given;
            }
        }
        if (!placed) goods += given;
        state_.Goods = goods;
    }
    if (change.RemoveTable > 0)
        state_.Tables.removeIf(
            [n = change.RemoveTable](const OpenTableEntry& t) { return t.Number == n; });
    dropGoodsOfGoneTables();
    for (auto it = change.Notes.cbegin(); it != change.Notes.cend(); ++it)
        state_.Notes.insert(it.key(), it.value());
    qint64 keptBytes = 0;
    for (const KeptAppend& a : state_.Kept) keptBytes += a.Bytes.size();
    // The targets with an earlier append still waiting: a later one's place follows it.
    QSet<QString> waiting;
    for (const KeptAppend& a : state_.Kept) waiting.insert(a.Target);
    for (const KeptAppend& a : overflow_) waiting.insert(a.Target);
    qint64 seq = nextSeq();
    bool fits = true;
    for (KeptAppend& given : change.Appends) {
        given.Seq = seq++;
        given.Offset = lengthOf(given, waiting);
        waiting.insert(given.Target);
        const KeptAppend& a = given;
        // Past the most the file holds, an append waits in memory only, and so does every
        // later one, in order.
        if (!overflow_.isEmpty() || state_.Kept.size() >= kMaxKept ||
            keptBytes + a.Bytes.size() > kMaxKeptBytes || a.Bytes.size() > kMaxEntryBytes) {
            overflow_.append(a);
            fits = false;
            continue;
        }
        keptBytes += a.Bytes.size();
        state_.Kept.append(a);
    }
    const bool written = replace();
    return written && fits;
}

bool StateFile::WriteKept(QString* error) {
    error->clear();
    if (state_.Kept.isEmpty() && overflow_.isEmpty()) return true;
    struct Target {
        std::unique_ptr<TargetFile> File;
        bool Failed = false;
        qint64 End = 0;      // where the next planned append goes
        QByteArray Planned;  // the bytes of the planned appends, in order
        QList<qint64> Seqs;  // theirs, and the offsets planned for them
        QList<qint64> Offsets;
        std::optional<QByteArray> Tail;  // the last part, for appends of an older version
    };
    std::map<QString, Target> targets;
    QSet<qint64> done;
    auto fail = [error](const QString& why) {
        if (error->isEmpty()) *error = why;
    };

    // What each target holds already, and where each append not yet made goes.
    auto plan = [&](KeptAppend& a) {
        Target& t = targets[a.Target];
        if (!t.File) {
            const AppendKind* kind = KindOf(a.Kind);
            t.File =
                std::make_unique<TargetFile>(Folder() + QLatin1Char('/') + a.Target,
                                             kind ? kind->FileName : QStringLiteral("文件"),
                                             kind ? kind->FolderName : QStringLiteral("文件夹"));
            QString why;
            t.Failed = !t.File->Open(&why);
            if (t.Failed) fail(why);
            t.End = t.File->Size();
        }
        if (t.Failed) return;
        const QByteArray lineEnd = KindOf(a.Kind) ? KindOf(a.Kind)->LineEnd : kLineEnd;
        const QByteArray joined = lineEnd + a.Bytes;
        if (t.Planned.isEmpty() && a.Offset >= 0 && a.Offset < t.File->Size()) {
            const QByteArray there = t.File->ReadAt(a.Offset, joined.size());
            if (there.startsWith(a.Bytes) || there.startsWith(joined)) {
                done.insert(a.Seq);
                return;
            }
            // The remains of this very append, cut short by a kill: the whole replaces them.
            if (a.Offset + there.size() == t.File->Size() &&
                (a.Bytes.startsWith(there) || joined.startsWith(there)) && t.File->CutTo(a.Offset))
                t.End = a.Offset;
        } else if (a.Offset == KeptAppend::kSomewhere && t.Planned.isEmpty()) {
            if (!t.Tail) {
                const qint64 from = std::max<qint64>(0, t.File->Size() - kSearchTail);
                t.Tail = (from == 0 ? QByteArray("\n") : QByteArray()) +
                         t.File->ReadAt(from, t.File->Size() - from);
            }
            for (qsizetype at = t.Tail->indexOf(a.Bytes); at >= 0;
                 at = t.Tail->indexOf(a.Bytes, at + 1)) {
                if (at > 0 && t.Tail->at(at - 1) == '\n') {
                    done.insert(a.Seq);
                    return;
                }
            }
        }
        // A record always starts on a line of its own.
        QByteArray bytes = a.Bytes;
        if (t.Planned.isEmpty() && t.End > 0 && t.File->ReadAt(t.End - 1, 1) != "\n") bytes.prepend(lineEnd);
        a.Offset = t.End;
        t.End += bytes.size();
        t.Planned += bytes;
        t.Seqs << a.Seq;
        t.Offsets << a.Offset;
    };
    for (KeptAppend& a : state_.Kept) plan(a);
    for (KeptAppend& a : overflow_) plan(a);

    // The file on disk must hold each append's offset before the append is made, or the
    // next start could not tell it is there: one replacement for the whole batch.
    auto unsafe = [this](const Target& t) {
        for (qsizetype i = 0; i < t.Seqs.size(); ++i) {
            const auto it = onDisk_.constFind(t.Seqs[i]);
            if (it != onDisk_.cend() && it.value() != t.Offsets[i]) return true;
        }
        return false;
    };
    auto made = [&done](const KeptAppend& a) { return done.contains(a.Seq); };
    state_.Kept.removeIf(made);
    overflow_.removeIf(made);
    bool safe = true;
    for (const auto& [name, t] : targets) safe = safe && !unsafe(t);
    if (!safe && !replace()) fail(lastError_);

    for (auto& [name, t] : targets) {
        if (t.Failed || t.Planned.isEmpty() || unsafe(t)) continue;
        QString why;
        bool left = false;
        if (t.File->Append(t.Planned, &why, &left)) {
            for (qint64 seq : t.Seqs) done.insert(seq);
        } else {
            fail(why);
        }
    }
    state_.Kept.removeIf(made);
    overflow_.removeIf(made);
    // Taken out of the file by its next replacement; until then the file names them at
    // the offsets where they are.
    return state_.Kept.isEmpty() && overflow_.isEmpty();
}

QList<KeptAppend> StateFile::Unwritten() const { return state_.Kept + overflow_; }

bool StateFile::OnDisk(qint64 seq) const { return onDisk_.contains(seq); }
