#pragma once

#include "Schema/FieldType.h"

#include <QList>
#include <QString>

namespace brevastol {

// Ready-made groups of fields that an add menu offers, so that an address or a pair of
// dates is added in one step. The table cards and the field editor show the same entries.
namespace FieldBlocks {

// The recipe of one field; its name is made unique when the field is added.
struct Blueprint {
    QString name;
    FieldType type = FieldType::text;
    bool required = false;
    qint64 scale = 2;

    bool operator==(const Blueprint &) const = default;
};

struct Block {
    // Also the block's identity in a menu.
    QString name;
    QString symbol;
    QString summary;
    QList<Blueprint> fields;

    bool operator==(const Block &) const = default;
};

// Address, Contact, Money and Dates, in that order.
const QList<Block> &blocks();

// The text of a block's menu entry: "Money — an amount with its decimal places".
QString menuTitle(const Block &block);

} // namespace FieldBlocks
} // namespace brevastol
