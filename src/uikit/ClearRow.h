#pragma once
// A row of controls kept clear by KeepRowClear (a figure, its unit, the next figure...),
// re-checked only when one of them has changed width: a minute's tick that leaves every
// width as it was moves nothing, so it costs no walk of the row and its containers.

#include <QWidget>
#include <initializer_list>
#include <vector>

class ClearRow {
public:
    ClearRow() = default;
    ClearRow(std::initializer_list<QWidget*> items);

    // KeepRowClear on the row when a width differs from the last check (always the first
    // time).
    void Keep();

private:
    std::vector<QWidget*> items_;
    std::vector<int> widths_;  // at the last check; empty before the first
};
