/*
 * Takes the row's current widths and has it spaced again only when they differ from those kept.
 */
#include "ClearRow.h"

#include "WindowTable.h"

ClearRow::ClearRow(std::initializer_list<QWidget*> items) : items_(items) {}

void ClearRow::Keep() {
    std::vector<int> widths;
    widths.reserve(items_.size());
    // A null item counts as -1, a width no widget has.
    for (const QWidget* item : items_) widths.push_back(item ? item->width() : -1);
    if (widths == widths_) return;
    KeepRowClear(items_);
    widths_ = std::move(widths);
}
