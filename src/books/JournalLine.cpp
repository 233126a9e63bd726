// Parsing never trusts the file: each field is checked against the one form the program
// writes, so a line that reads back is the line that was written, byte for byte.

#include "JournalLine.h"

#include <sys/random.h>

#include <QCryptographicHash>
#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <cstring>
#include <limits>

namespace JournalKinds {
const QString kProgramStart = QStringLiteral("开机");
const QString kProgramEnd = QStringLiteral("关机");
const QString kEndedInUse = QStringLiteral("未结账关闭");
const QString kLogin = QStringLiteral("登录");
const QString kLogout = QStringLiteral("注销");
const QString kTableOpened = QStringLiteral("开桌");
const QString kCheckout = QStringLiteral("结账");
const QString kVoid = QStringLiteral("作废");
const QString kResumed = QStringLiteral("恢复球桌");
const QString kDiscarded = QStringLiteral("放弃球桌");
const QString kCashIn = QStringLiteral("备用金");
const QString kCashOut = QStringLiteral("支出");
const QString kRepayment = QStringLiteral("还款");
const QString kProblem = QStringLiteral("账本问题");
const QString kProblemTold = QStringLiteral("问题已告知");
const QString kGoodsAdded = QStringLiteral("加商品");
const QString kGoodsRemoved = QStringLiteral("撤销商品");
const QString kCounterSale = QStringLiteral("零售");
const QString kDelivery = QStringLiteral("入库");
const QString kStockTake = QStringLiteral("盘点");
const QString kNobody = QStringLiteral("无");
}  // namespace JournalKinds

namespace JournalHeader {
const QByteArray kName = QByteArrayLiteral("QinvarJournal");
}  // namespace JournalHeader

namespace {

// A whole number exactly as QByteArray::number writes it: an optional minus, no leading
// zero, no "-0", within 64 bits.
bool ReadInt64(QByteArrayView text, qint64* out) {
    if (text.isEmpty() || text.size() > 20) return false;
    const bool negative = text[0] == '-';
    const qsizetype first = negative ? 1 : 0;
    if (first == text.size()) return false;
    if (text[first] == '0' && (negative || text.size() > 1)) return false;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const unsigned digit = unsigned(c - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

bool IsHex(QByteArrayView text, int length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A decimal amount as the program writes it: optional minus, digits, optional fraction.
bool IsAmountText(QByteArrayView text) {
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits < 1 || intDigits > 15) return false;
    if (i == text.size()) return true;
    if (text[i] != '.') return false;
    const qsizetype fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i == text.size() && i - fracStart >= 1 && i - fracStart <= 10;
}

// Fixed-width decimal fields, written and read without the locale machinery: the whole
// check reads every line of years of journal.
void PutDigits(QByteArray* out, int value, int width) {
    char digits[8];
    for (int k = width - 1; k >= 0; --k) {
        digits[k] = char('0' + value % 10);
        value /= 10;
    }
    out->append(digits, width);
}

int TakeDigits(QByteArrayView text, qsizetype at, int width) {
    int value = 0;
    for (int k = 0; k < width; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray DateText(const QDate& date) {
    QByteArray out;
    out.reserve(10);
    PutDigits(&out, date.year(), 4);
    out += '-';
    PutDigits(&out, date.month(), 2);
    out += '-';
    PutDigits(&out, date.day(), 2);
    return out;
}

QByteArray TimeText(const QTime& time) {
    QByteArray out;
    out.reserve(8);
    PutDigits(&out, time.hour(), 2);
    out += ':';
    PutDigits(&out, time.minute(), 2);
    out += ':';
    PutDigits(&out, time.second(), 2);
    return out;
}

QDate DateOf(QByteArrayView text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return QDate();
    const int y = TakeDigits(text, 0, 4), m = TakeDigits(text, 5, 2), d = TakeDigits(text, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

QTime TimeOf(QByteArrayView text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return QTime();
    const int h = TakeDigits(text, 0, 2), m = TakeDigits(text, 3, 2), s = TakeDigits(text, 6, 2);
    return h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s);
}

// Unescapes one text field and decodes its UTF-8; false for anything the program never
// writes there (a raw tab or line break, an unknown escape, a lone backslash, bytes that
// are no UTF-8, and inside 详情 a raw ";").
bool DecodeView(QByteArrayView bytes, QString* out, bool inDetails);

// Short texts come back on line after line (the names of details, kinds, operators, small
// amounts): each is decoded once and shared, which spares an allocation per field.
constexpr qsizetype kSharedUpTo = 12;
constexpr qsizetype kSharedTexts = 4096;

bool UnescapeView(QByteArrayView bytes, QString* out, bool inDetails) {
    if (bytes.size() > kSharedUpTo) return DecodeView(bytes, out, inDetails);
    thread_local QHash<QByteArray, QString> shared[2];
    QHash<QByteArray, QString>& texts = shared[inDetails ? 1 : 0];
    const auto found = texts.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (found != texts.cend()) {
        *out = *found;
        return true;
    }
    if (!DecodeView(bytes, out, inDetails)) return false;
    if (texts.size() >= kSharedTexts) texts.clear();
    texts.insert(bytes.toByteArray(), *out);
    return true;
}

bool DecodeView(QByteArrayView bytes, QString* out, bool inDetails) {
    // Most fields are plain ASCII with nothing escaped: taken as they are.
    bool plain = true;
    for (char c : bytes) {
        if (uchar(c) >= 0x80 || c == '\\' || c == '\t' || c == '\n' || c == '\r' ||
            (inDetails && c == ';')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        *out = QString::fromLatin1(bytes);
        return true;
    }
    QVarLengthArray<char, 256> raw;
    raw.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\t' || c == '\n' || c == '\r') return false;
        if (inDetails && c == ';') return false;
        if (c != '\\') {
            raw.append(c);
            continue;
        }
        if (++i == bytes.size()) return false;
        switch (bytes[i]) {
            case '\\':
                raw.append('\\');
                break;
            case 't':
                raw.append('\t');
                break;
            case 'n':
                raw.append('\n');
                break;
            case 'r':
                raw.append('\r');
                break;
            case ';':
                if (!inDetails) return false;
                raw.append(';');
                break;
            default:
                return false;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = utf8(QByteArrayView(raw.constData(), raw.size()));
    return !utf8.hasError();
}

// A text field. Decoded and escaped again it gives the same bytes, but for a byte-order
// mark at its start, which the decoder drops and writing would not put back: *foreign
// notes that the line is not in the program's own form.
bool ReadText(QByteArrayView bytes, QString* out, bool inDetails, bool* foreign) {
    if (bytes.startsWith("\xEF\xBB\xBF")) *foreign = true;
    return UnescapeView(bytes, out, inDetails);
}

}  // namespace

QString JournalLine::Detail(const QString& name) const {
    for (const auto& pair : Details)
        if (pair.first == name) return pair.second;
    return QString();
}

// The local date and time of a line. Asking the system for the zone's offset costs a look
// at /etc/localtime every time, and years of journal have a few lines a minute: a day whose
// offset is the same at its start and its end takes that offset for all its lines; a day
// with a change of offset asks for each line.
QDateTime JournalLine::LocalTime(const QDate& date, const QTime& time) {
    struct DayOffset {
        QDate Day;
        bool Even = false;
        int Offset = 0;
    };
    thread_local DayOffset day;
    if (day.Day != date) {
        const QDateTime first(date, QTime(0, 0)), last(date, QTime(23, 59, 59));
        day.Day = date;
        day.Even =
            first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc();
        day.Offset = first.offsetFromUtc();
    }
    return day.Even ? QDateTime(date, time, Qt::OffsetFromUTC, day.Offset) : QDateTime(date, time);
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
    return UnescapeView(bytes, out, inDetails);
}

QByteArray JournalLine::Body() const {
    return bodyWith(DateText(When.date()), TimeText(When.time()));
}

QByteArray JournalLine::bodyWith(const QByteArray& dateText, const QByteArray& timeText) const {
    QByteArray details;
    for (const auto& pair : Details) {
        if (!details.isEmpty()) details += ';';
        details += Escape(pair.first, true) + '=' + Escape(pair.second, true);
    }
    QByteArray out;
    out += QByteArray::number(Seq) + '\t';
    out += dateText + '\t';
    out += timeText + '\t';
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

bool JournalLine::Parse(const QByteArray& line, JournalLine* out, QByteArray* body, QString* why,
                        bool withTime) {
    auto fail = [why](const QString& what) {
        if (why) *why = what;
        return false;
    };
    // The fields are views into the line: nothing is copied before it is known to be good.
    QByteArrayView f[kFields];
    {
        const char* const begin = line.constData();
        const char* const stop = begin + line.size();
        const char* at = begin;
        for (int i = 0; i < kFields - 1; ++i) {
            const void* tab = std::memchr(at, '\t', size_t(stop - at));
            if (!tab) return fail(QStringLiteral("字段数目不对"));
            f[i] = QByteArrayView(at, static_cast<const char*>(tab) - at);
            at = static_cast<const char*>(tab) + 1;
        }
        if (std::memchr(at, '\t', size_t(stop - at))) return fail(QStringLiteral("字段数目不对"));
        f[kFields - 1] = QByteArrayView(at, stop - at);
    }
    JournalLine l;
    if (!ReadInt64(f[0], &l.Seq) || l.Seq < 1) return fail(QStringLiteral("序号无法读取"));
    const QDate date = DateOf(f[1]);
    const QTime time = TimeOf(f[2]);
    if (!date.isValid() || !time.isValid()) return fail(QStringLiteral("日期或时间无法读取"));
    if (withTime) l.When = LocalTime(date, time);
    bool foreign = false;
    if (!ReadText(f[3], &l.BusinessDay, false, &foreign) ||
        !ReadText(f[4], &l.Kind, false, &foreign) || l.Kind.isEmpty() ||
        !ReadText(f[5], &l.Operator, false, &foreign))
        return fail(QStringLiteral("文字字段无法读取"));
    if (!f[6].isEmpty()) {
        qint64 table = 0;
        if (!ReadInt64(f[6], &table) || table < 1 || table > 99)
            return fail(QStringLiteral("桌号无法读取"));
        l.Table = int(table);
    }
    if (!f[7].isEmpty() && !IsAmountText(f[7])) return fail(QStringLiteral("金额无法读取"));
    l.Amount = QString::fromLatin1(f[7]);
    if (!ReadInt64(f[8], &l.AmountFen) || !ReadInt64(f[9], &l.TakingsFen) ||
        !ReadInt64(f[10], &l.VoidsFen) || l.TakingsFen < 0 || l.VoidsFen < 0)
        return fail(QStringLiteral("金额（分）无法读取"));
    const QByteArrayView details = f[11];
    if (!details.isEmpty()) {
        l.Details.reserve(details.count(';') + 1);
        for (qsizetype at = 0; at <= details.size();) {
            // Split at ";" not escaped by a backslash.
            qsizetype end = at;
            while (end < details.size() && details[end] != ';') end += details[end] == '\\' ? 2 : 1;
            const QByteArrayView pair = details.sliced(at, std::min(end, details.size()) - at);
            // The name is what comes before the first "=": a name never holds one (it is
            // written unescaped), a value may.
            const qsizetype eq = pair.indexOf('=');
            QString name, value;
            if (eq <= 0 || !ReadText(pair.first(eq), &name, true, &foreign) ||
                !ReadText(pair.sliced(eq + 1), &value, true, &foreign))
                return fail(QStringLiteral("详情无法读取"));
            l.Details.append({std::move(name), std::move(value)});
            at = end + 1;
        }
    }
    if (!IsHex(f[12], kChainChars)) return fail(QStringLiteral("校验值无法读取"));
    // Every other field was read in the one form the program writes it in, so the same
    // fields written again give these very bytes: what the chain value covers is the line
    // as read.
    if (foreign) return fail(QStringLiteral("不是程序写入的格式"));
    l.Chain = f[12].toByteArray();
    if (body) *body = line.first(line.size() - kChainChars);
    *out = std::move(l);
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
