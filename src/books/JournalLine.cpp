// Parsing never trusts the file: each field is checked against the one form the program
// writes, so a line that reads back is the line that was written, byte for byte.

#include "JournalLine.h"

#include <sys/random.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

bool ToInt64(const QByteArray& text, qint64* out) {
    if (text.isEmpty() || text.size() > 20) return false;
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok && QByteArray::number(*out) == text;
}

bool IsHex(const QByteArray& text, int length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A decimal amount as the program writes it: optional minus, digits, optional fraction.
bool IsAmountText(const QByteArray& text) {
    static const QRegularExpression form(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,10})?$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

}  // namespace

QString JournalLine::Detail(const QString& name) const {
    for (const auto& pair : Details)
        if (pair.first == name) return pair.second;
    return QString();
}

QByteArray JournalLine::Escape(const QString& text, bool inDetails) {
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case ';':
                out += inDetails ? "\\;" : ";";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool JournalLine::Unescape(const QByteArray& bytes, QString* out, bool inDetails) {
    QByteArray raw;
    raw.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\t' || c == '\n' || c == '\r') return false;
        if (inDetails && c == ';') return false;
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (++i == bytes.size()) return false;
        switch (bytes[i]) {
            case '\\':
                raw += '\\';
                break;
            case 't':
                raw += '\t';
                break;
            case 'n':
                raw += '\n';
                break;
            case 'r':
                raw += '\r';
                break;
            case ';':
                if (!inDetails) return false;
                raw += ';';
                break;
            default:
                return false;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = utf8(raw);
    return !utf8.hasError();
}

QByteArray JournalLine::Body() const {
    QByteArray details;
    for (const auto& pair : Details) {
        if (!details.isEmpty()) details += ';';
        details += Escape(pair.first, true) + '=' + Escape(pair.second, true);
    }
    QByteArray out;
    out += QByteArray::number(Seq) + '\t';
    out += When.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '\t';
    out += When.time().toString(QStringLiteral("hh:mm:ss")).toLatin1() + '\t';
    out += Escape(BusinessDay) + '\t';
    out += Escape(Kind) + '\t';
    out += Escape(Operator) + '\t';
    out += (Table > 0 ? QByteArray::number(Table) : QByteArray()) + '\t';
    out += Amount.toLatin1() + '\t';
    out += QByteArray::number(AmountFen) + '\t';
    out += QByteArray::number(TakingsFen) + '\t';
    out += QByteArray::number(VoidsFen) + '\t';
    out += details + '\t';
    return out;
}

QByteArray JournalLine::ChainOf(const QByteArray& previousChain, const QByteArray& body) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previousChain);
    hash.addData(body);
    return hash.result().toHex();
}

QByteArray JournalLine::Seal(const QByteArray& previousChain) {
    const QByteArray body = Body();
    Chain = ChainOf(previousChain, body);
    return body + Chain + '\n';
}

QByteArray JournalLine::Bytes() const { return Body() + Chain + '\n'; }

bool JournalLine::Parse(const QByteArray& line, JournalLine* out, QByteArray* body, QString* why) {
    auto fail = [why](const QString& what) {
        if (why) *why = what;
        return false;
    };
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != kFields) return fail(QStringLiteral("字段数目不对"));
    JournalLine l;
    if (!ToInt64(f[0], &l.Seq) || l.Seq < 1) return fail(QStringLiteral("序号无法读取"));
    const QDate date = QDate::fromString(QString::fromLatin1(f[1]), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(QString::fromLatin1(f[2]), QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid() || f[1].size() != 10 || f[2].size() != 8)
        return fail(QStringLiteral("日期或时间无法读取"));
    l.When = QDateTime(date, time);
    if (!Unescape(f[3], &l.BusinessDay) || !Unescape(f[4], &l.Kind) || l.Kind.isEmpty() ||
        !Unescape(f[5], &l.Operator))
        return fail(QStringLiteral("文字字段无法读取"));
    if (!f[6].isEmpty()) {
        qint64 table = 0;
        if (!ToInt64(f[6], &table) || table < 1 || table > 99)
            return fail(QStringLiteral("桌号无法读取"));
        l.Table = int(table);
    }
    if (!f[7].isEmpty() && !IsAmountText(f[7])) return fail(QStringLiteral("金额无法读取"));
    l.Amount = QString::fromLatin1(f[7]);
    if (!ToInt64(f[8], &l.AmountFen) || !ToInt64(f[9], &l.TakingsFen) ||
        !ToInt64(f[10], &l.VoidsFen) || l.TakingsFen < 0 || l.VoidsFen < 0)
        return fail(QStringLiteral("金额（分）无法读取"));
    if (!f[11].isEmpty()) {
        for (qsizetype at = 0; at <= f[11].size();) {
            // Split at ";" not escaped by a backslash.
            qsizetype end = at;
            while (end < f[11].size() && f[11][end] != ';') end += f[11][end] == '\\' ? 2 : 1;
            const QByteArray pair = f[11].mid(at, end - at);
            const qsizetype eq = pair.indexOf('=');
            QString name, value;
            if (eq <= 0 || !Unescape(pair.left(eq), &name, true) ||
                !Unescape(pair.mid(eq + 1), &value, true))
                return fail(QStringLiteral("详情无法读取"));
            l.Details.append({name, value});
            at = end + 1;
        }
    }
    if (!IsHex(f[12], kChainChars)) return fail(QStringLiteral("校验值无法读取"));
    l.Chain = f[12];
    const QByteArray covered = line.left(line.size() - kChainChars);
    // Only the program's own form counts: the same fields written again give the same bytes.
    if (l.Body() != covered) return fail(QStringLiteral("不是程序写入的格式"));
    if (body) *body = covered;
    *out = l;
    return true;
}

namespace JournalHeader {

QByteArray Build(const QByteArray& startChain) {
    return kName + '\t' + QByteArray::number(kVersion) + '\t' + startChain + '\n';
}

QByteArray StartOf(const QByteArray& line, QString* why) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != 3 || f[0] != kName) {
        if (why) *why = QStringLiteral("文件开头不是账本的标题行");
        return QByteArray();
    }
    if (f[1] != QByteArray::number(kVersion)) {
        if (why)
            *why = QStringLiteral("账本由另一版本（%1）的程序写入")
                       .arg(QString::fromLatin1(f[1].left(20)));
        return QByteArray();
    }
    if (!IsHex(f[2], JournalLine::kChainChars)) {
        if (why) *why = QStringLiteral("标题行的起始校验值无法读取");
        return QByteArray();
    }
    return f[2];
}

QByteArray NewStartValue() {
    // From the kernel's random source: a start value nobody can guess before the journal
    // exists.
    QByteArray bytes(32, '\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + done, size_t(bytes.size() - done), 0);
        if (n > 0) done += n;
    }
    return bytes.toHex();
}

}  // namespace JournalHeader
