/*
 * Holds the single shared sender of the goods-changed signal, built on first use.
 */
#include "GoodsChanges.h"

GoodsChanges& GoodsChanges::Instance() {
    static GoodsChanges changes;
    return changes;
}
