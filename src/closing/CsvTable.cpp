/*
 * Collects rows under a fixed header and writes them as CSV in UTF-8. Bytes passes each cell
 * through Cell, which guards and quotes it by its column's kind.
 */
#include "CsvTable.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "AtomicFile.h"

CsvTable::CsvTable(const QStringList& header, const QList<CsvColumn>& kinds)
    : header_(header), kinds_(kinds) {
    while (kinds_.size() < header_.size()) kinds_.append(CsvColumn::Text);
}

void CsvTable::AddRow(const QStringList& cells) { rows_.append(cells); }

QString CsvTable::Cell(const QString& value, CsvColumn kind) {
    static const QRegularExpression figure(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QString text = value;
    // Spreadsheets may run a text starting with one of these characters as a formula, so it gets
    // an apostrophe in front. In a Figure column -5.00 stays a number; in a Text column it becomes
    // '-5.00.
    const bool plainFigure = kind == CsvColumn::Figure && figure.match(text).hasMatch();
    if (!plainFigure && !text.isEmpty()) {
        const QChar first = text.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r')) {
            text.prepend(QLatin1Char('\''));
        }
    }
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer ones go on, so a"b becomes "a""b".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QByteArray CsvTable::Bytes() const {
    // The byte order mark lets spreadsheets recognise UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&](const QStringList& cells, bool header) {
        QStringList written;
        // The header sets the width: short rows are filled with empty cells and extra cells are
        // dropped.
        for (int c = 0; c < header_.size(); ++c) {
            written.append(Cell(cells.value(c), header ? CsvColumn::Text : kinds_[c]));
        }
        out += written.join(QLatin1Char(',')).toUtf8() + "\r\n";
    };
    line(header_, true);
    for (const QStringList& row : rows_) line(row, false);
    return out;
}

bool CsvTable::Save(const QString& path) const {
    return AtomicFile::Replace(path, Bytes(), !QFileInfo::exists(path));
}
