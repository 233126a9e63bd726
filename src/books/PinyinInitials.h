#pragma once
// The pinyin initials of a name, for the goods search: 可乐 matches "kl" and also "ky"
// (乐 reads le and yue). Built from ICU's Han-Latin transliteration and the readings its
// rules give each character, so a character with several readings matches on any of them.
// Letters and digits in the name stand for themselves (lowercase); other signs are skipped.

#include <QList>
#include <QSet>
#include <QString>

namespace PinyinInitials {

// Per kept character of the name, the initials it may stand for (lowercase a..z, 0..9).
QList<QSet<QChar>> Of(const QString& name);
// Whether typed (case-insensitive, blanks ignored) is a substring of some reading of the
// name's initials; an empty text matches.
bool Matches(const QString& name, const QString& typed);
// The initials with each character's first reading: "kl" for 可乐 (for showing).
QString Plain(const QString& name);

}  // namespace PinyinInitials
