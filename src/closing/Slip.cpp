/*
 * Collects a slip's parts in order and turns them into plain text; each Add method appends one
 * item and PlainText walks the list once.
 */
#include "Slip.h"

void Slip::AddTitle(const QString& text) { items_.append({SlipItemKind::Title, {text}, {}}); }

void Slip::AddText(const QString& text) { items_.append({SlipItemKind::Text, {text}, {}}); }

void Slip::AddPair(const QString& label, const QString& value) {
    items_.append({SlipItemKind::Pair, {label, value}, {}});
}

void Slip::AddRule() { items_.append({SlipItemKind::Rule, {}, {}}); }

void Slip::AddTable(const QStringList& header, const QList<QStringList>& rows) {
    SlipItem item{SlipItemKind::Table, {}, {header}};
    // Rows are taken by value, so padding does not touch the caller's. Under a header of three, a
    // row of two gains an empty cell and a row of four loses its last.
    for (QStringList row : rows) {
        while (row.size() < header.size()) row.append(QString());
        item.rows.append(row.mid(0, header.size()));
    }
    items_.append(item);
}

QString Slip::PlainText() const {
    QStringList lines;
    for (const SlipItem& item : items_) {
        switch (item.kind) {
            case SlipItemKind::Title:
            case SlipItemKind::Text:
                lines.append(item.cells.value(0));
                break;
            case SlipItemKind::Pair:
                lines.append(item.cells.value(0) + QStringLiteral("：") + item.cells.value(1));
                break;
            case SlipItemKind::Rule:
                lines.append(QStringLiteral("----------------"));
                break;
            case SlipItemKind::Table:
                for (const QStringList& row : item.rows)
                    lines.append(row.join(QStringLiteral("  ")));
                break;
        }
    }
    // The text ends in a newline even when the slip has no items.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
