#pragma once
// What a table in use costs by now and when that next steps up, as a customer asks at the
// desk: the checkout's own charge rule and amount format, for the table's figures now.

#include <QString>

struct TableState;

// Empty for an idle table. "到现在应付 X 元" and, while the amount can still rise,
// "再过 N 分钟为 Y 元" on a second line; a table without a valid price says so and is
// counted at a price of 0, as its checkout is.
QString AmountSoFarText(const TableState& table);
