#pragma once
// The texts the goods windows share (the picker of a table and the counter sale), in one
// place.

#include <QString>

namespace GoodsTexts {
inline const QString kNotCounted = QStringLiteral("不计");
inline const QString kBadQuantity = QStringLiteral("数量必须是 1 到 %1 的整数。");
inline const QString kChooseFirst = QStringLiteral("请先在搜索框输入名称或拼音首字母，选中商品。");
inline const QString kNothingFound = QStringLiteral("没有找到“%1”。");
inline const QString kUnknownCode = QStringLiteral("条码 %1 没有对应的商品，没有加入。");
inline const QString kNoGoods =
    QStringLiteral("商品目录里还没有商品：请管理员在“设    置”里添加。");
inline const QString kYuan = QStringLiteral("元");
// A line as the lists and the messages show it: 可乐 ×2.
inline const QString kTimes = QStringLiteral("%1 ×%2");
}  // namespace GoodsTexts
