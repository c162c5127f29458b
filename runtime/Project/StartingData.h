#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace brevastol {

class JsonReader;
struct Schema;
struct Table;

// Which tables' records a built application starts with. Tables are named by their
// ids, so a choice survives renames; an id that names no table is simply never matched.
struct StartingData {
    enum class Extent { nothing, everything, only };

    // A shipped table whose relationship reaches a table that does not ship.
    struct DanglingReference {
        QString table;
        QString missing;
        bool operator==(const DanglingReference &) const = default;
    };

    Extent extent = Extent::nothing;
    // Only read under `only`.
    QSet<QString> tableIdentities;

    static QString rawValue(Extent extent);

    // Nothing ships: `nothing`, or `only` without a chosen table.
    bool isEmpty() const;

    // The tables whose rows ship, in data-model order. Under `only`, the link table of
    // a many-to-many relationship ships when both of its ends were chosen.
    QList<Table> tables(const Schema &schema) const;
    // Only under `only`: sorted by table, then by the missing table.
    QList<DanglingReference> danglingReferences(const Schema &schema) const;
    // Only under `only`: the visible tables not chosen, in data-model order.
    QList<Table> unselectedTables(const Schema &schema) const;

    bool operator==(const StartingData &) const = default;
    // Both keys always; the identities sorted, so an unchanged choice writes the same bytes.
    QJsonObject toJson() const;
    // Both keys required; throws JsonReader::Failure.
    static StartingData read(const JsonReader &reader);
};

} // namespace brevastol
