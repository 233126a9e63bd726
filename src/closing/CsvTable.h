#pragma once
// A report's table as a CSV file that LibreOffice and Excel open with the Chinese intact:
// UTF-8 with its byte-order mark, CR LF line ends, a cell quoted when it holds a comma, a
// quote or a line end. A name the operator typed can begin with "=" or "+": a spreadsheet
// would run it as a formula, so a text cell beginning with one of = + - @ or a tab gets a
// leading apostrophe. Figure columns are written as they are (a negative amount stays a
// number), and a figure column's cell that is not a plain decimal is guarded as text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class CsvColumn { Text, Figure };

class CsvTable {
public:
    // One kind per header cell; missing kinds are Text.
    CsvTable(const QStringList& header, const QList<CsvColumn>& kinds);

    void AddRow(const QStringList& cells);
    int RowCount() const { return static_cast<int>(rows_.size()); }

    QByteArray Bytes() const;
    // Writes the file through a whole-file replacement, owner-only when new. False, and
    // the file as it was, when the write failed.
    bool Save(const QString& path) const;

    // One cell as it is written.
    static QString Cell(const QString& value, CsvColumn kind);

private:
    QStringList header_;
    QList<CsvColumn> kinds_;
    QList<QStringList> rows_;
};
