#pragma once

#include "Schema/FieldComputation.h"
#include "Schema/FieldType.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// One field of a table: a database column and the record property of the same name.
struct Field {
    // Stays the same when the field is renamed; unique within its table.
    QString id;
    QString name;
    FieldType type = FieldType::text;
    bool required = false;
    bool unique = false;
    // A unique field gets no index of its own.
    bool indexed = false;
    // Decimal places of a decimal or amount field; fields the system makes carry 2.
    qint64 scale = 2;
    // Set on a foreign-key field or a link-table column: the relationship that made it.
    std::optional<QString> managedByRelationship;
    std::optional<QString> note;
    std::optional<FieldComputation> computation;

    bool isComputed() const { return computation.has_value(); }
    bool isSystemManaged() const { return managedByRelationship.has_value(); }

    bool operator==(const Field &other) const;
    QJsonObject toJson() const;
    static Field fromJson(const QJsonValue &json);
    static Field read(const JsonReader &reader);
};

} // namespace brevastol
