// The catalogue file is small (a hall sells tens of items, a few hundred at most) and read
// whole; it is refused whole when any line is not the program's own, so a file edited by
// hand into something else is never half taken and then saved over.

#include "GoodsCatalogue.h"

#include <errno.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "AtomicFile.h"
#include "JournalLine.h"
#include "PinyinInitials.h"
#include "RegularFile.h"
#include "SaveLock.h"
#include "SharedFolder.h"

namespace {

// Holds the list of goods in memory, turns it into its text file and back, and checks typed input
// before it enters the list. Load hands the bytes to Parse, which fills a separate object, so the
// list is replaced in one step; Save writes what Format produces while holding a lock. Add and
// Update both go through Check, which builds a complete item from the typed texts or gives a
// reason for refusing. Typed input and file reading share the same length, price and low-level
// limits, so both ends must change together. Changes stay in memory until Save is called.
const QByteArray kMagic = QByteArrayLiteral("QinvarGoods");
constexpr int kVersion = 1;
const QByteArray kCategoryLine = QByteArrayLiteral("类别");
const QByteArray kItemLine = QByteArrayLiteral("商品");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
constexpr qint64 kMaxFileBytes = qint64(4) << 20;
// Counts the leading 商品 tag and the fields up to 预警, so the 停售 field of a newer line sits at index
// 10, which is this same number.
constexpr int kItemFields = 10;
constexpr int kMaxNameChars = 40;
constexpr int kMaxUnitChars = 8;
constexpr int kMaxCategoryChars = 12;
constexpr int kMaxBarcodeChars = 48;
// Ten million yuan per unit: nothing a hall sells, and far from any overflow of a line's
// amount (price × 9999).
constexpr qint64 kMaxPriceFen = qint64(1000000000) - 1;

// What a cashier's input method may type instead of ASCII digits and the point.
QString Normalised(const QString& text) {
    // Compatibility normalisation turns full-width forms into ASCII: "３．５" becomes "3.5" and "－"
    // becomes "-". Trimming comes last, so an ideographic space, which normalises to a plain one,
    // is dropped at the ends too.
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// A text of the program's own kind: no control characters, not only blanks, at most max.
QString TextProblem(const QString& text, const QString& what, int max, bool required) {
    if (required && text.trimmed().isEmpty()) return QStringLiteral("%1不能为空").arg(what);
    if (HasControl(text)) return QStringLiteral("%1不能包含换行、制表符等控制字符").arg(what);
    if (text.size() > max) return QStringLiteral("%1不能超过%2个字").arg(what).arg(max);
    return QString();
}

QByteArray Field(const QString& text) { return JournalLine::Escape(text); }

// The control check runs on the unescaped text: an escaped line break or tab in the file decodes
// to a real one and is refused here, as TextProblem refuses it in typed input.
bool ReadField(const QByteArray& bytes, QString* out) {
    return JournalLine::Unescape(bytes, out) && !HasControl(*out);
}

bool ReadWhole(const QByteArray& text, qint64 min, qint64 max, qint64* out) {
    // Eighteen digits fit in a qint64 with room to spare, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18) return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Writing the number back and comparing accepts just the one spelling Format produces: "7"
    // passes, while "007", "+7" and "7" followed by a carriage return are refused.
    if (!ok || QByteArray::number(value) != text || value < min || value > max) return false;
    *out = value;
    return true;
}

// An amount as the file writes it: Money::Text's strict form, >= 0.
bool ReadAmount(const QByteArray& text, Money* out) {
    const std::optional<Money> m = Money::FromText(QString::fromLatin1(text));
    if (!m || m->IsNegative() || m->Fen() > kMaxPriceFen) return false;
    *out = *m;
    return true;
}

}  // namespace

QStringList GoodsCatalogue::StandardCategories() {
    return {QStringLiteral("饮料"), QStringLiteral("零食"), QStringLiteral("香烟"),
            QStringLiteral("其他")};
}

bool GoodsCatalogue::Load(const QString& path, QString* error) {
    *this = GoodsCatalogue();
    QByteArray bytes;
    FileReadError readError;
    if (!ReadRegularFile(path, kMaxFileBytes, &bytes, &readError, false)) {
        // A missing file is the normal state before the first save, so it counts as success with
        // an empty catalogue; other read errors are reported.
        if (readError.What == FileReadError::Kind::Missing) {
            if (error) error->clear();
            return true;
        }
        if (error)
            *error = QStringLiteral("无法读取商品文件：%1（%2）")
                         .arg(QDir::toNativeSeparators(path),
                              FileReadErrorReason(readError, kMaxFileBytes));
        return false;
    }
    // Parsed into a separate object, so a refusal leaves this catalogue in the empty state set at
    // the top.
    GoodsCatalogue read;
    QString why;
    if (!Parse(bytes, &read, &why)) {
        if (error)
            *error = QStringLiteral("商品文件无法读取：%1（%2）")
                         .arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    *this = read;
    if (error) error->clear();
    return true;
}

bool GoodsCatalogue::Save(const QString& path, const QString& lockPath, QString* error) const {
    const QString folder = QFileInfo(path).absolutePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // Creates one level only, so the parent must already exist. EEXIST is accepted because
        // another process may create the folder between the isDir test and this call.
        if (::mkdir(QFile::encodeName(folder).constData(), SharedFolder::FolderMode(parent)) != 0 &&
            errno != EEXIST) {
            if (error)
                *error =
                    QStringLiteral("无法创建设置文件夹：%1").arg(QDir::toNativeSeparators(folder));
            return false;
        }
        SharedFolder::ShareFolder(folder, parent);
    }
    // Held until the function returns, so it covers the replacement below. A non-empty Problem
    // ends the save before the file is touched.
    const SaveLock lock(lockPath, path, QStringLiteral("商品文件"));
    if (!lock.Problem().isEmpty()) {
        if (error) *error = lock.Problem();
        return false;
    }
    int err = 0;
    // Always made anew (owner-only, or the shared folder's group mode): a link planted in
    // its place is replaced, never written through.
    if (!AtomicFile::Replace(path, Format(), true, &err)) {
        if (error)
            *error = QStringLiteral("无法保存商品文件：%1（%2）").arg(shown, FileErrorReason(err));
        return false;
    }
    if (error) error->clear();
    return true;
}

QByteArray GoodsCatalogue::Format() const {
    QByteArray out =
        kMagic + '\t' + QByteArray::number(kVersion) + '\t' + QByteArray::number(nextId_) + '\n';
    // Categories are written before the items because Parse refuses a category line whose name an
    // earlier item line has already used.
    for (const QString& c : ownCategories_) out += kCategoryLine + '\t' + Field(c) + '\n';
    for (const GoodsItem& i : items_) {
        // The order of fields here is the order of the indexes in Parse, from f[1] for the number
        // to f[10] for 停售. A missing cost is written as an empty field, which keeps the later ones
        // in place.
        out += kItemLine + '\t' + QByteArray::number(i.Id) + '\t' + Field(i.Name) + '\t' +
               Field(i.Category) + '\t' + i.Price.Text().toLatin1() + '\t' + Field(i.Unit) + '\t' +
               (i.Cost ? i.Cost->Text().toLatin1() : QByteArray()) + '\t' + Field(i.Barcode) +
               '\t' + (i.CountsStock ? kYes : kNo).toUtf8() + '\t' +
               QByteArray::number(i.LowLevel) + '\t' + (i.Stopped ? kYes : kNo).toUtf8() + '\n';
    }
    return out;
}

bool GoodsCatalogue::Parse(const QByteArray& bytes, GoodsCatalogue* out, QString* error) {
    GoodsCatalogue c;
    auto refuse = [error](int line, const QString& what) {
        if (error) *error = QStringLiteral("第%1行：%2").arg(line).arg(what);
        return false;
    };
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return refuse(int(bytes.count('\n')) + 1, QStringLiteral("文件不完整"));
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped here. An empty file
    // yields one empty piece, so nothing is left and the next test refuses it.
    if (!lines.isEmpty()) lines.removeLast();  // after the last LF
    if (lines.isEmpty()) return refuse(1, QStringLiteral("不是商品文件的开头"));
    const QList<QByteArray> head = lines.first().split('\t');
    qint64 version = 0;
    // The version is first read over a wide range, so that a header with version 2 reaches the
    // message about another version instead of being called a foreign file.
    if (head.size() != 3 || head[0] != kMagic || !ReadWhole(head[1], 1, 1000, &version))
        return refuse(1, QStringLiteral("不是商品文件的开头"));
    if (version != kVersion)
        return refuse(1, QStringLiteral("文件由另一版本（%1）的程序写入").arg(version));
    // Read before the items because it bounds their numbers: with a next number of 5, item numbers
    // 1 to 4 are accepted. That keeps Add from handing out a number already in the list.
    if (!ReadWhole(head[2], 1, qint64(1) << 40, &c.nextId_))
        return refuse(1, QStringLiteral("下一个编号无法读取"));
    QSet<qint64> ids;
    QSet<QString> codes;
    for (int n = 1; n < lines.size(); ++n) {
        const int number = n + 1;
        const QList<QByteArray> f = lines[n].split('\t');
        if (f[0] == kCategoryLine) {
            QString name;
            // Categories() covers the standard names, the own ones read so far and those of items
            // already read, so a repeated or standard name is refused. TextProblem gets an empty
            // label because its message is not shown.
            if (f.size() != 2 || !ReadField(f[1], &name) ||
                !TextProblem(name, QString(), kMaxCategoryChars, true).isEmpty() ||
                c.Categories().contains(name))
                return refuse(number, QStringLiteral("类别无法读取"));
            c.ownCategories_ << name;
            continue;
        }
        // Files written before items could be stopped have one field less.
        if (f[0] != kItemLine || (f.size() != kItemFields && f.size() != kItemFields + 1))
            return refuse(number, QStringLiteral("无法识别的内容"));
        GoodsItem i;
        const QString yesNo = QString::fromUtf8(f[8]);
        // The checks run left to right and stop at the first failure, leaving the item half
        // filled; it is not appended unless ok is still true further down.
        bool ok = ReadWhole(f[1], 1, c.nextId_ - 1, &i.Id) && ReadField(f[2], &i.Name) &&
                  ReadField(f[3], &i.Category) && ReadAmount(f[4], &i.Price) &&
                  ReadField(f[5], &i.Unit) && ReadField(f[7], &i.Barcode) &&
                  (yesNo == kYes || yesNo == kNo) && ReadWhole(f[9], 0, 999999, &i.LowLevel);
        // An empty field leaves Cost unset, which differs from a cost of zero: an amount of zero
        // is read and kept as a known cost.
        if (ok && !f[6].isEmpty()) {
            Money cost;
            ok = ReadAmount(f[6], &cost);
            i.Cost = cost;
        }
        ok = ok && TextProblem(i.Name, QString(), kMaxNameChars, true).isEmpty() &&
             TextProblem(i.Category, QString(), kMaxCategoryChars, true).isEmpty() &&
             TextProblem(i.Unit, QString(), kMaxUnitChars, false).isEmpty() &&
             i.Barcode == i.Barcode.trimmed() && i.Barcode.size() <= kMaxBarcodeChars;
        if (!ok) return refuse(number, QStringLiteral("商品记录无法读取"));
        if (ids.contains(i.Id))
            return refuse(number, QStringLiteral("编号 %1 出现了两次").arg(i.Id));
        if (!i.Barcode.isEmpty() && codes.contains(i.Barcode))
            return refuse(number, QStringLiteral("条码 %1 出现了两次").arg(i.Barcode));
        i.CountsStock = yesNo == kYes;
        // A line of 10 fields skips this and keeps Stopped at its default of false; a line of 11
        // must say 是 or 否.
        if (f.size() > kItemFields) {
            const QString stopped = QString::fromUtf8(f[kItemFields]);
            if (stopped != kYes && stopped != kNo)
                return refuse(number, QStringLiteral("商品记录无法读取"));
            i.Stopped = stopped == kYes;
        }
        ids.insert(i.Id);
        if (!i.Barcode.isEmpty()) codes.insert(i.Barcode);
        c.items_.append(i);
    }
    *out = c;
    return true;
}

// The pointer leads into items_, so it must not be kept across a change to the list or a new Load.
// Stopped items are found here too, unlike in FindBarcode and Search.
const GoodsItem* GoodsCatalogue::Find(qint64 id) const {
    for (const GoodsItem& i : items_)
        if (i.Id == id) return &i;
    return nullptr;
}

const GoodsItem* GoodsCatalogue::FindBarcode(const QString& code) const {
    const QString wanted = Normalised(code);
    if (wanted.isEmpty()) return nullptr;
    for (const GoodsItem& i : items_)
        if (i.Barcode == wanted) return i.Stopped ? nullptr : &i;
    return nullptr;
}

QList<GoodsItem> GoodsCatalogue::Search(const QString& text) const {
    const QString typed = Normalised(text);
    QList<GoodsItem> found;
    for (const GoodsItem& i : items_)
        if (!i.Stopped && (typed.isEmpty() || i.Name.contains(typed, Qt::CaseInsensitive) ||
                           PinyinInitials::Matches(i.Name, typed)))
            found.append(i);
    return found;
}

QStringList GoodsCatalogue::Categories() const {
    QStringList all = StandardCategories() + ownCategories_;
    // Adds a category that only an item names, as can happen with a file that has no 类别 line for
    // it. The contains test keeps the result free of duplicates.
    for (const GoodsItem& i : items_)
        if (!all.contains(i.Category)) all << i.Category;
    return all;
}

bool GoodsCatalogue::AddCategory(const QString& name, QString* error) {
    const QString n = name.trimmed();
    // The trimmed name is what is checked, compared and stored, so "酒 " is refused when "酒" is
    // already there.
    QString why = TextProblem(n, QStringLiteral("类别名称"), kMaxCategoryChars, true);
    if (why.isEmpty() && Categories().contains(n)) why = QStringLiteral("类别“%1”已经有了").arg(n);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    ownCategories_ << n;
    return true;
}

bool GoodsCatalogue::RemoveCategory(const QString& name, QString* error) {
    QString why;
    if (StandardCategories().contains(name)) why = QStringLiteral("类别“%1”不能删除").arg(name);
    // The loop keeps the first reason found, so a standard category gets its own message even when
    // items use it, and otherwise the first item in the list is named. Stopped items count as
    // using their category.
    for (const GoodsItem& i : items_)
        if (why.isEmpty() && i.Category == name)
            why = QStringLiteral("“%1”还属于类别“%2”，请先修改它的类别").arg(i.Name, name);
    if (why.isEmpty() && !ownCategories_.contains(name))
        why = QStringLiteral("没有类别“%1”").arg(name);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    ownCategories_.removeAll(name);
    return true;
}

std::optional<Money> GoodsCatalogue::ReadPrice(const QString& text, const QString& what,
                                               QString* error) {
    // Accepts "3", "3.", "3.5" and ".5"; a lone point, a sign, an exponent or a thousands
    // separator does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]+)(\\.([0-9]*))?$|^\\.([0-9]+)$"));
    const QString t = Normalised(text);
    auto refuse = [error](const QString& why) -> std::optional<Money> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (t.isEmpty()) return refuse(QStringLiteral("请填写%1").arg(what));
    // Tested before the pattern, which would also refuse a minus sign but with the less helpful
    // message about numbers.
    if (t.startsWith(QLatin1Char('-'))) return refuse(QStringLiteral("%1不能是负数").arg(what));
    const auto m = form.match(t);
    if (!m.hasMatch()) return refuse(QStringLiteral("%1必须是数字（元），例如 3.5").arg(what));
    // Groups 3 and 4 belong to different alternatives, so at most one has text: "3.5" gives "5"
    // and ".25" gives "25". Places are counted as typed, so "3.500" is refused although its value
    // would fit.
    const QString fraction = m.captured(3) + m.captured(4);
    if (fraction.size() > 2) return refuse(QStringLiteral("%1最多两位小数").arg(what));
    const Money::Reading r = Money::Read(t);
    if (!r.InRange || r.Fen > kMaxPriceFen) return refuse(QStringLiteral("%1过大").arg(what));
    if (error) error->clear();
    return Money::FromFen(r.Fen);
}

std::optional<int> GoodsCatalogue::ReadQuantity(const QString& text, QString* error, int max) {
    qint64 value = 0;
    const QString t = Normalised(text);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // At most nine digits keeps the value below the int limit, so the cast at the end loses
    // nothing. The conversion runs only after the pattern has matched.
    if (!digits.match(t).hasMatch() || (value = t.toLongLong()) < 1 || value > max) {
        if (error) *error = QStringLiteral("数量必须是 1 到 %1 之间的整数").arg(max);
        return std::nullopt;
    }
    if (error) error->clear();
    return int(value);
}

std::optional<qint64> GoodsCatalogue::ReadCount(const QString& text, const QString& what,
                                                QString* error, qint64 max) {
    qint64 value = 0;
    const QString t = Normalised(text);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    // The pattern admits no sign, so there is no lower bound to test; 0 is valid here, unlike in
    // ReadQuantity.
    if (!digits.match(t).hasMatch() || (value = t.toLongLong()) > max) {
        if (error) *error = QStringLiteral("%1必须是 0 到 %2 之间的整数").arg(what).arg(max);
        return std::nullopt;
    }
    if (error) error->clear();
    return value;
}

std::optional<GoodsItem> GoodsCatalogue::Check(const GoodsInput& input, qint64 id,
                                               QString* error) const {
    auto refuse = [error](const QString& why) -> std::optional<GoodsItem> {
        if (error) *error = why;
        return std::nullopt;
    };
    GoodsItem item;
    item.Id = id;
    item.Name = input.Name.trimmed();
    item.Category = input.Category.trimmed();
    item.Unit = input.Unit.trimmed();
    // Normalised in the same way as the code given to FindBarcode, which compares exactly; the two
    // must stay alike or a stored code would no longer be found.
    item.Barcode = Normalised(input.Barcode);
    item.CountsStock = input.CountsStock;
    item.Stopped = input.Stopped;
    if (QString why = TextProblem(item.Name, QStringLiteral("商品名称"), kMaxNameChars, true);
        !why.isEmpty())
        return refuse(why);
    // The item's own number is skipped so that an edit may keep its name. Stopped items are
    // compared as well, so their names stay taken; the barcode test below works likewise.
    for (const GoodsItem& other : items_)
        if (other.Id != id && other.Name == item.Name)
            return refuse(QStringLiteral("已经有名为“%1”的商品").arg(item.Name));
    if (item.Category.isEmpty()) return refuse(QStringLiteral("请选择商品的类别"));
    if (QString why =
            TextProblem(item.Category, QStringLiteral("类别名称"), kMaxCategoryChars, true);
        !why.isEmpty())
        return refuse(why);
    if (QString why = TextProblem(item.Unit, QStringLiteral("单位"), kMaxUnitChars, false);
        !why.isEmpty())
        return refuse(why);
    QString why;
    const std::optional<Money> price = ReadPrice(input.Price, QStringLiteral("售价"), &why);
    if (!price) return refuse(why);
    item.Price = *price;
    // A blank cost leaves Cost unset, whereas a typed "0" sets it to zero.
    if (!Normalised(input.Cost).isEmpty()) {
        item.Cost = ReadPrice(input.Cost, QStringLiteral("进价"), &why);
        if (!item.Cost) return refuse(why);
    }
    if (item.Barcode.size() > kMaxBarcodeChars || HasControl(item.Barcode) ||
        item.Barcode.contains(QLatin1Char(' ')))
        return refuse(QStringLiteral("条码不能含空格或控制字符，最多%1位").arg(kMaxBarcodeChars));
    if (!item.Barcode.isEmpty()) {
        for (const GoodsItem& other : items_)
            if (other.Id != id && other.Barcode == item.Barcode)
                return refuse(QStringLiteral("条码 %1 已经属于“%2”").arg(item.Barcode, other.Name));
    }
    if (!Normalised(input.LowLevel).isEmpty()) {
        const std::optional<qint64> level =
            ReadCount(input.LowLevel, QStringLiteral("库存预警数量"), &why);
        if (!level) return refuse(why);
        item.LowLevel = *level;
    }
    if (error) error->clear();
    return item;
}

qint64 GoodsCatalogue::Add(const GoodsInput& input, QString* error) {
    // No item in the list has nextId_ yet, so Check compares the input with all of them.
    const std::optional<GoodsItem> item = Check(input, nextId_, error);
    if (!item) return 0;
    items_.append(*item);
    // Records a new category as the hall's own, so it remains after the last item using it is
    // removed or moved to another.
    if (!StandardCategories().contains(item->Category) && !ownCategories_.contains(item->Category))
        ownCategories_ << item->Category;
    // Returns the number the item was given and then moves on; a refused input returns earlier and
    // uses up no number.
    return nextId_++;
}

bool GoodsCatalogue::Update(qint64 id, const GoodsInput& input, QString* error) {
    for (GoodsItem& i : items_) {
        if (i.Id != id) continue;
        const std::optional<GoodsItem> item = Check(input, id, error);
        if (!item) return false;
        // The item is replaced whole and in place, after Check has succeeded, so a refusal changes
        // nothing and the item keeps its position in the list.
        i = *item;
        if (!StandardCategories().contains(item->Category) &&
            !ownCategories_.contains(item->Category))
            ownCategories_ << item->Category;
        return true;
    }
    if (error) *error = QStringLiteral("没有编号为 %1 的商品").arg(id);
    return false;
}

bool GoodsCatalogue::Remove(qint64 id) {
    // nextId_ is left as it is, so removing item 4 when the next number is 5 still gives 5 to the
    // next new item. The item's category also stays in ownCategories_.
    return items_.removeIf([id](const GoodsItem& i) { return i.Id == id; }) > 0;
}
