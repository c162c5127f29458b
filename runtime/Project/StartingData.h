#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace brevastol {

class JsonReader;

// Which tables' records a built application starts with. Tables are named by their
// ids, so a choice survives renames; an id that names no table is simply never matched.
struct StartingData {
    enum class Extent { nothing, everything, only };

    Extent extent = Extent::nothing;
    // Only read under `only`.
    QSet<QString> tableIdentities;

    static QString rawValue(Extent extent);

    // Nothing ships: `nothing`, or `only` without a chosen table.
    bool isEmpty() const;

    bool operator==(const StartingData &) const = default;
    // Both keys always; the identities sorted, so an unchanged choice writes the same bytes.
    QJsonObject toJson() const;
    // Both keys required; throws JsonReader::Failure.
    static StartingData read(const JsonReader &reader);
};

} // namespace brevastol
