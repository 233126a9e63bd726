// The charge only moves at 6 and 36 minutes into an hour: the full hour at 60 minutes
// costs what 36 minutes already did, so after 36 the next step is 6 minutes into the next
// hour.

#include "AmountSoFar.h"

#include "ChargeRule.h"
#include "TableState.h"

namespace {

constexpr unsigned kHalfFrom = 6;
constexpr unsigned kFullFrom = 36;
constexpr unsigned kHour = 60;

}  // namespace

QString AmountSoFarText(const TableState& table) {
    if (!table.IsInUse()) return QString();
    // As the checkout bills such a table: at a price of 0, which it says in its notice.
    const bool priced = IsNumberText(table.UnitPrice);
    const float price = priced ? ReadNumber(table.UnitPrice) : 0.0f;
    const unsigned hours = table.Hours.toUInt();
    const unsigned minutes = table.Minutes.toUInt();
    const float now = ComputeCharge(hours, minutes, price);
    QString text = QStringLiteral("到现在应付 %1 元").arg(FormatAmount(now));
    if (!priced) return QStringLiteral("本桌没有有效的单价，按单价 0 元计算\n") + text;

    unsigned wait = 0;
    float next = now;
    if (minutes < kHalfFrom) {
        wait = kHalfFrom - minutes;
        next = ComputeCharge(hours, kHalfFrom, price);
    } else if (minutes < kFullFrom) {
        wait = kFullFrom - minutes;
        next = ComputeCharge(hours, kFullFrom, price);
    } else if (minutes < kHour) {
        wait = kHour - minutes + kHalfFrom;
        next = ComputeCharge(hours + 1, kHalfFrom, price);
    }
    // A price of 0 (or below) never steps up.
    if (wait > 0 && next > now)
        text += QStringLiteral("\n再过 %1 分钟为 %2 元").arg(wait).arg(FormatAmount(next));
    return text;
}
