#pragma once
// The list of goods lines a window shows (a table's goods, a counter sale's basket, the
// goods of a checkout): 商品, 单价, 数量, 金额, one row per line, each row carrying its
// line's place in the list the window keeps.

#include <QList>

#include "GoodsLine.h"

class QTableWidget;

// Rows one line of text high.
void SetCompactRows(QTableWidget* list);
// Columns and their sizes, once, for a list built by the window's table.
void SetUpGoodsList(QTableWidget* list);
// Rows for the lines, in order; the row chosen stays chosen where it can.
void ShowGoodsLines(QTableWidget* list, const QList<GoodsLine>& lines);
