#pragma once
// The goods the hall sells at the desk (drinks, snacks, cigarettes), as the administrator
// keeps them in set/商品.txt. Each item has a number that never changes and is never given
// again (the journal names items by it), a name, a category, a price, a unit, and
// optionally a cost price, a barcode, and whether its stock is counted with a low level.
// The stock itself is not kept here: it follows from the journal (GoodsStock).
//
// The file is UTF-8 with LF, one tab-separated line per item after a header line:
//
//   QinvarGoods <tab> 1 <tab> <next number>
//   类别 <tab> <name>                                           (the hall's own categories)
//   商品 <tab> 编号 名称 类别 售价 单位 进价 条码 管库存 预警 停售  (one per item)
//
// Text fields are escaped like the journal's free text (\\ \t \n \r). 售价 and 进价 are
// decimals with at most two places (进价 may be empty), 管库存 is 是 or 否, 预警 a whole
// number (the low level, 0 for none), 停售 是 or 否 (a line without it, written before
// items could be stopped, reads as 否).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Money.h"

struct GoodsItem {
    qint64 Id = 0;  // 编号, >= 1
    QString Name;
    QString Category;
    Money Price;  // 售价
    QString Unit;
    std::optional<Money> Cost;  // 进价, for the stock's value
    QString Barcode;            // empty: none; unique when set
    bool CountsStock = false;   // 管库存
    qint64 LowLevel = 0;        // 预警: named at login and at the day close at or below it
    // 停售: kept with its number, stock and name, but no longer offered for sale.
    bool Stopped = false;

    bool operator==(const GoodsItem&) const = default;
};

// An item as the administrator typed it; checked by GoodsCatalogue::Check.
struct GoodsInput {
    QString Name;
    QString Category;
    QString Price;
    QString Unit;
    QString Cost;  // may be empty
    QString Barcode;
    bool CountsStock = false;
    QString LowLevel;  // may be empty (0)
    bool Stopped = false;
};

class GoodsCatalogue {
public:
    static QString FileName() { return QStringLiteral("商品.txt"); }
    // 饮料, 零食, 香烟, 其他: always there, in this order, before the hall's own.
    static QStringList StandardCategories();

    // The file in the settings folder, and the lock its saves share with the settings file.
    // Missing file: an empty catalogue, true. A file that cannot be read or is not of this
    // format: false, *error says why, the catalogue is left empty and the file untouched.
    bool Load(const QString& path, QString* error);
    // Written like the settings file: under lockPath, to a temporary copy, flushed,
    // renamed over the file, the folder flushed; owner-only (or the shared hall folder's
    // group mode). Never a partial file. False with *error when the old file stays.
    bool Save(const QString& path, const QString& lockPath, QString* error) const;

    QByteArray Format() const;
    // The whole text. False (and *error naming the line) when any line is not of this format.
    static bool Parse(const QByteArray& bytes, GoodsCatalogue* out, QString* error);

    const QList<GoodsItem>& Items() const { return items_; }
    const GoodsItem* Find(qint64 id) const;
    // Exact, after trimming blanks around the typed code; nullptr when none or stopped.
    const GoodsItem* FindBarcode(const QString& code) const;
    // By a substring of the name, or a prefix or substring of its pinyin initials
    // (case-insensitive; a character with several readings matches on any). Empty text:
    // every item. In catalogue order; stopped items are not offered.
    QList<GoodsItem> Search(const QString& text) const;

    // The standard categories, then the hall's own, then any an item names that is neither.
    QStringList Categories() const;
    bool AddCategory(const QString& name, QString* error);
    // A category no item uses; the standard ones cannot be removed.
    bool RemoveCategory(const QString& name, QString* error);

    // The item the input describes, or nullopt with *error in Chinese: name not empty,
    // category known (or not empty: it is added), price >= 0 with at most two decimals,
    // cost likewise or empty, barcode unique among the other items, low level a whole
    // number >= 0. id: the item being edited (0 for a new one).
    std::optional<GoodsItem> Check(const GoodsInput& input, qint64 id, QString* error) const;
    // A new item with the next number; 0 with *error when the input is refused.
    qint64 Add(const GoodsInput& input, QString* error);
    bool Update(qint64 id, const GoodsInput& input, QString* error);
    // The number is not given again.
    bool Remove(qint64 id);
    // The number the next new item gets.
    qint64 NextId() const { return nextId_; }

    // Typed texts, each with its Chinese refusal: a price (>= 0, at most two decimals), a
    // quantity (whole, 1..max), a count (whole, 0..max).
    static std::optional<Money> ReadPrice(const QString& text, const QString& what, QString* error);
    static std::optional<int> ReadQuantity(const QString& text, QString* error, int max = 9999);
    static std::optional<qint64> ReadCount(const QString& text, const QString& what, QString* error,
                                           qint64 max = 999999);

    bool operator==(const GoodsCatalogue&) const = default;

private:
    QList<GoodsItem> items_;
    QStringList ownCategories_;
    qint64 nextId_ = 1;
};
