#pragma once
// A slip as the owner keeps it: a title, lines of text, label/value pairs and small tables
// of figures, in the order they were added. It knows nothing of paper: the same slip is
// printed on 58 mm and 80 mm receipt rolls and on A4, and its plain text goes into the
// journal, so the layout is decided only when it is printed.

#include <QList>
#include <QString>
#include <QStringList>

enum class SlipItemKind { Title, Text, Pair, Rule, Table };

struct SlipItem {
    SlipItemKind kind = SlipItemKind::Text;
    // Title and Text: one cell; Pair: label and value; Rule: none.
    QStringList cells;
    // Table: the header row first, then one row per line of figures, each as wide as the
    // header.
    QList<QStringList> rows;
};

class Slip {
public:
    void AddTitle(const QString& text);
    void AddText(const QString& text);
    void AddPair(const QString& label, const QString& value);
    void AddRule();
    // Rows shorter than the header are padded with empty cells, longer ones cut to it.
    void AddTable(const QStringList& header, const QList<QStringList>& rows);

    const QList<SlipItem>& Items() const { return items_; }
    // The slip as lines of text, for the journal and for a reader without a printer.
    QString PlainText() const;

private:
    QList<SlipItem> items_;
};
