// ICU's Han-Latin transliterator picks one reading per character (乐 → lè); the readings it
// knows besides (in context rules, and in the variant for names: 乐 → yuè, 长 → cháng)
// are in its rules. The rules of both are read once into a table of each character's
// initials, so any of its readings matches.

#include "PinyinInitials.h"

#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <QHash>
#include <memory>

namespace {

using Table = QHash<char32_t, QSet<QChar>>;

// The initial of a reading: its first letter without the tone mark.
QChar InitialOf(const QString& reading) {
    for (const QChar c : reading.normalized(QString::NormalizationForm_D)) {
        const QChar l = c.toLower();
        if (l >= QLatin1Char('a') && l <= QLatin1Char('z')) return l;
    }
    return QChar();
}

void Add(Table* table, char32_t character, QChar initial) {
    if (!initial.isNull()) (*table)[character].insert(initial);
}

// One rule of the transliterator's rules: "[set] > reading;", "{X}context > reading;",
// "X > reading;" (a marker character before X is the names variant's own).
void ReadRule(const QString& rule, Table* table) {
    const qsizetype arrow = rule.indexOf(QStringLiteral(" > "));
    if (arrow <= 0) return;
    const QString left = rule.left(arrow).trimmed();
    const QChar initial = InitialOf(rule.mid(arrow + 3));
    if (initial.isNull()) return;
    if (left.startsWith(QLatin1Char('['))) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString pattern(reinterpret_cast<const char16_t*>(left.utf16()),
                                         int32_t(left.size()));
        icu::UnicodeSet set(pattern, status);
        if (U_FAILURE(status)) return;
        for (int32_t i = 0; i < set.getRangeCount(); ++i)
            for (UChar32 c = set.getRangeStart(i); c <= set.getRangeEnd(i); ++c)
                Add(table, char32_t(c), initial);
        return;
    }
    QString target = left;
    if (const qsizetype open = left.indexOf(QLatin1Char('{')); open >= 0) {
        const qsizetype close = left.indexOf(QLatin1Char('}'), open);
        if (close < 0) return;
        target = left.mid(open + 1, close - open - 1);
    }
    const QList<uint> points = target.toUcs4();
    // A rule for one character (a marker of the names variant aside).
    QList<uint> han;
    for (uint p : points)
        if (QChar::script(p) == QChar::Script_Han) han << p;
    if (han.size() == 1) Add(table, char32_t(han.first()), initial);
}

void ReadRules(const char* id, Table* table) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !t) return;
    icu::UnicodeString rules;
    t->toRules(rules, false);
    const QString text(reinterpret_cast<const QChar*>(rules.getBuffer()), rules.length());
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        QString rule = line.trimmed().toString();
        if (rule.endsWith(QLatin1Char(';'))) rule.chop(1);
        ReadRule(rule, table);
    }
}

const Table& Readings() {
    static const Table table = [] {
        Table t;
        ReadRules("Han-Latin", &t);
        ReadRules("Han-Latin/Names", &t);
        return t;
    }();
    return table;
}

// What the transliterator gives a character the rules did not name.
QChar TransliteratedInitial(char32_t character) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    if (!t) return QChar();
    icu::UnicodeString s{UChar32(character)};
    t->transliterate(s);
    const QString out(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
    return InitialOf(out);
}

}  // namespace

namespace PinyinInitials {

QList<QSet<QChar>> Of(const QString& name) {
    QList<QSet<QChar>> initials;
    for (const uint p : name.toUcs4()) {
        if (QChar::script(p) == QChar::Script_Han) {
            QSet<QChar> set = Readings().value(char32_t(p));
            if (set.isEmpty()) {
                const QChar i = TransliteratedInitial(char32_t(p));
                if (!i.isNull()) set.insert(i);
            }
            if (!set.isEmpty()) initials.append(set);
        } else if (p < 0x80 && QChar(p).isLetterOrNumber()) {
            initials.append({QChar(p).toLower()});
        }
    }
    return initials;
}

bool Matches(const QString& name, const QString& typed) {
    QString wanted;
    for (const QChar c : typed.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace()) wanted += c.toLower();
    if (wanted.isEmpty()) return true;
    const QList<QSet<QChar>> initials = Of(name);
    for (qsizetype start = 0; start + wanted.size() <= initials.size(); ++start) {
        bool all = true;
        for (qsizetype j = 0; all && j < wanted.size(); ++j)
            all = initials[start + j].contains(wanted[j]);
        if (all) return true;
    }
    return false;
}

QString Plain(const QString& name) {
    QString plain;
    for (const uint p : name.toUcs4()) {
        if (QChar::script(p) == QChar::Script_Han) {
            const QChar i = TransliteratedInitial(char32_t(p));
            if (!i.isNull()) plain += i;
        } else if (p < 0x80 && QChar(p).isLetterOrNumber()) {
            plain += QChar(p).toLower();
        }
    }
    return plain;
}

}  // namespace PinyinInitials
