// The file is UTF-8 text, one line per entry, so a person can read it, and it ends with a
// line that counts and hashes everything before it, so a file cut short or changed by
// hand is told from a whole one. Reading never trusts it: each line is checked on its
// own, a bad one is named and skipped, the rest is kept.

#include "StateFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <new>

#include "AtomicFile.h"
#include "RegularFile.h"

namespace {

const QByteArray kMagic = QByteArrayLiteral("QinvarState");
constexpr int kVersion = 1;
constexpr int kTables = 10;

QByteArray Hash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString LineProblem(int line, const QString& what) {
    return QStringLiteral("第%1行：%2").arg(line).arg(what);
}

bool ToInt64(const QByteArray& text, qint64* out) {
    if (text.isEmpty() || text.size() > 20) return false;
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok && QByteArray::number(*out) == text;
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

QDate DayFromName(const QByteArray& name) {
    // Exactly as DayName writes it: no leading zeros, a year of four digits.
    static const QRegularExpression form(
        QStringLiteral("^([1-9][0-9]{3})-([1-9][0-9]?)-([1-9][0-9]?)$"));
    const auto m = form.match(QString::fromLatin1(name));
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QByteArray DayName(const QDate& day) {
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()).toLatin1();
}

// A record the day log made: nine lines, each ending in CR LF, under its two rule lines.
// Anything else is not appended to the hall's takings.
bool WellFormedRecord(const QString& text) {
    if (!text.endsWith(QStringLiteral("\r\n\r\n"))) return false;
    if (text.count(QStringLiteral("\r\n")) != 9 || text.count(QLatin1Char('\n')) != 9) return false;
    return text.startsWith(QStringLiteral("=====================结账======================\r\n"));
}

enum class ReadOutcome { Missing, Read, Unreadable };

// At most kMaxBytes of a regular file, opened without following a link or blocking on
// a pipe. Out of memory is an unreadable file, not an abort.
ReadOutcome ReadCapped(const QString& path, QByteArray* bytes, QString* why) {
    FileReadError error;
    if (ReadRegularFile(path, StateFile::kMaxBytes, bytes, &error, false)) return ReadOutcome::Read;
    if (error.What == FileReadError::Kind::Missing) return ReadOutcome::Missing;
    *why = FileReadErrorReason(error, StateFile::kMaxBytes);
    return ReadOutcome::Unreadable;
}

}  // namespace

StateFile::StateFile(QString path) : path_(std::move(path)) {}

QByteArray StateFile::Format(const HallState& state) {
    QByteArray out = kMagic + ' ' + QByteArray::number(kVersion) + '\n';
    for (const OpenTableEntry& t : state.Tables) {
        out += "table\t" + QByteArray::number(t.Number) + '\t' + t.OpenTime.toLatin1() + '\t' +
               QByteArray::number(t.WallMs) + '\t' + t.BootId.toLatin1() + '\t' +
               QByteArray::number(t.BootMs) + '\n';
    }
    for (const PendingRecord& r : state.Pending) {
        out += "record\t" + QByteArray::number(r.Seq) + '\t' + DayName(r.Day) + '\t' +
               r.Text.toUtf8().toBase64() + '\n';
    }
    const int lines = int(out.count('\n'));
    out += "end\t" + QByteArray::number(lines) + '\t' + Hash(out) + '\n';
    return out;
}

HallState StateFile::Parse(const QByteArray& bytes, QStringList* problems) {
    HallState state;
    const QList<QByteArray> lines = bytes.split('\n');
    bool ended = false;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const int number = int(i + 1);
        const qsizetype lineStart = offset;
        offset += line.size() + 1;
        if (i == lines.size() - 1 && line.isEmpty()) break;  // after the last line end
        if (ended) {
            problems->append(LineProblem(number, QStringLiteral("结束标记之后还有内容")));
            break;
        }
        // A last line without its line end was cut short: its figures may be too.
        if (i == lines.size() - 1) {
            problems->append(LineProblem(number, QStringLiteral("这一行不完整")));
            break;
        }
        if (i == 0) {
            const QList<QByteArray> head = line.split(' ');
            qint64 version = 0;
            if (head.size() != 2 || head[0] != kMagic || !ToInt64(head[1], &version)) {
                problems->append(LineProblem(number, QStringLiteral("不是球桌状态文件的开头")));
            } else if (version != kVersion) {
                problems->append(QStringLiteral("文件由另一版本（%1）的程序写入").arg(version));
            } else {
                continue;
            }
        }
        const QList<QByteArray> f = line.split('\t');
        if (f[0] == "table") {
            OpenTableEntry t;
            qint64 n = 0;
            if (f.size() != 6 || !ToInt64(f[1], &n) || n < 1 || n > kTables ||
                !ValidOpenTime(f[2]) || !ToInt64(f[3], &t.WallMs) || !ValidBootId(f[4]) ||
                !ToInt64(f[5], &t.BootMs)) {
                problems->append(LineProblem(number, QStringLiteral("一张球桌的记录无法读取")));
                continue;
            }
            t.Number = int(n);
            t.OpenTime = QString::fromLatin1(f[2]);
            t.BootId = QString::fromLatin1(f[4]);
            bool twice = false;
            for (const OpenTableEntry& other : state.Tables)
                twice = twice || other.Number == t.Number;
            if (twice) {
                problems->append(LineProblem(
                    number, QStringLiteral("%1号桌出现了两次，只取第一次").arg(t.Number)));
                continue;
            }
            state.Tables.append(t);
        } else if (f[0] == "record") {
            PendingRecord r;
            const auto decoded = f.size() == 4 ? QByteArray::fromBase64Encoding(
                                                     f[3], QByteArray::AbortOnBase64DecodingErrors)
                                               : QByteArray::FromBase64Result{};
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoded ? QString(utf8(decoded.decoded)) : QString();
            bool seqUsed = false;
            if (decoded && ToInt64(f[1], &r.Seq))
                for (const PendingRecord& other : state.Pending)
                    seqUsed = seqUsed || other.Seq == r.Seq;
            r.Day = f.size() == 4 ? DayFromName(f[2]) : QDate();
            if (f.size() != 4 || !decoded || utf8.hasError() || r.Seq < 0 || seqUsed ||
                !r.Day.isValid() || !WellFormedRecord(text)) {
                problems->append(
                    LineProblem(number, QStringLiteral("一条未写入日志的结账记录无法读取")));
                continue;
            }
            r.Text = text;
            state.Pending.append(r);
        } else if (f[0] == "end") {
            ended = true;
            qint64 count = 0;
            if (f.size() != 3 || !ToInt64(f[1], &count) || count != i ||
                f[2] != Hash(bytes.left(lineStart))) {
                problems->append(LineProblem(number, QStringLiteral("结束标记与文件内容不符")));
            }
        } else {
            problems->append(LineProblem(number, QStringLiteral("无法识别的内容")));
        }
    }
    if (!ended) problems->append(QStringLiteral("文件不完整，末尾缺失"));
    return state;
}

StateFile::Loaded StateFile::Load(const QDateTime& now) {
    Loaded loaded;
    state_ = HallState();
    QByteArray bytes;
    QString why;
    const ReadOutcome outcome = ReadCapped(path_, &bytes, &why);
    if (outcome == ReadOutcome::Missing) return loaded;
    loaded.Found = true;
    if (outcome == ReadOutcome::Unreadable) {
        loaded.Problems << QStringLiteral("整个文件无法读取：%1").arg(why);
    } else {
        try {
            state_ = Parse(bytes, &loaded.Problems);
        } catch (const std::bad_alloc&) {
            state_ = HallState();
            loaded.Problems << QStringLiteral("整个文件无法读取：内存不足");
        }
    }
    if (loaded.Problems.isEmpty()) return loaded;

    // Kept for whoever wants to look at it; the next write starts a fresh file.
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    for (int attempt = 1; attempt < 100 && loaded.KeptAside.isEmpty(); ++attempt) {
        const QString aside = path_ + QStringLiteral(".无法读取-") + stamp +
                              (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString());
        const QByteArray to = QFile::encodeName(aside);
        struct stat taken {};
        if (::lstat(to.constData(), &taken) == 0) continue;
        if (::rename(QFile::encodeName(path_).constData(), to.constData()) == 0) {
            AtomicFile::SyncFolderOf(aside);
            loaded.KeptAside = aside;
        } else {
            break;
        }
    }
    if (!state_.Tables.isEmpty() || !state_.Pending.isEmpty() || !loaded.KeptAside.isEmpty())
        Save();
    return loaded;
}

bool StateFile::Save() {
    QString refused;
    if (writeCheck_ && !writeCheck_(&refused)) {
        current_ = false;
        lastError_ = refused;
        return false;
    }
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
    return current_;
}

bool StateFile::AddTable(const OpenTableEntry& table) {
    for (OpenTableEntry& t : state_.Tables) {
        if (t.Number == table.Number) {
            t = table;
            return Save();
        }
    }
    state_.Tables.append(table);
    return Save();
}

bool StateFile::RemoveTable(int number) {
    const qsizetype before = state_.Tables.size();
    state_.Tables.removeIf([number](const OpenTableEntry& t) { return t.Number == number; });
    return state_.Tables.size() == before && current_ ? true : Save();
}

bool StateFile::SetTables(const QList<OpenTableEntry>& tables) {
    if (tables == state_.Tables && current_) return true;
    state_.Tables = tables;
    return Save();
}

bool StateFile::Settle(int number, const PendingRecord& record) {
    state_.Tables.removeIf([number](const OpenTableEntry& t) { return t.Number == number; });
    state_.Pending.append(record);
    return Save();
}

bool StateFile::AddRecord(const PendingRecord& record) {
    state_.Pending.append(record);
    return Save();
}

bool StateFile::RemoveRecord(qint64 seq) {
    const qsizetype before = state_.Pending.size();
    state_.Pending.removeIf([seq](const PendingRecord& r) { return r.Seq == seq; });
    return state_.Pending.size() == before && current_ ? true : Save();
}

qint64 StateFile::NextSeq() const {
    qint64 next = 0;
    for (const PendingRecord& r : state_.Pending) next = std::max(next, r.Seq + 1);
    return next;
}
