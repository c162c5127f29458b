#pragma once

#include "Schema/CanvasPoint.h"
#include "Schema/Field.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// A table of the data model with its own fields; the system columns are not among them.
struct Table {
    // Stays the same when the table is renamed.
    QString id;
    QString name;
    QList<Field> fields;
    // Set only on the link table of a many-to-many relationship: that relationship's name.
    std::optional<QString> managedByRelationship;
    std::optional<CanvasPoint> canvasPosition;
    // "blue", "green", "orange", "purple", "red" or "teal"; any other text shows as no colour.
    std::optional<QString> colorLabel;
    std::optional<QString> note;
    // Only an explicit true makes a table searchable.
    std::optional<bool> isSearchable;

    // The first of the table's own fields with that exact name (system fields are
    // not found here; see Schema::storedField).
    std::optional<Field> field(const QString &name) const;
    std::optional<Field> fieldWithId(const QString &id) const;
    // The fields no relationship manages.
    QList<Field> visibleFields() const;
    bool isHidden() const { return managedByRelationship.has_value(); }

    bool operator==(const Table &other) const;
    QJsonObject toJson() const;
    static Table fromJson(const QJsonValue &json);
    static Table read(const JsonReader &reader);
};

} // namespace brevastol
