#pragma once

#include "Schema/RelationshipStep.h"
#include "Schema/Relationship.h"
#include "Schema/Table.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

// The data model of one application: tables with their fields, and the
// relationships between them. A plain value; nothing in it refers to a database.
struct Schema {
    // The shared writer of every definition file: pretty-printed with two-space
    // indentation, `"key" : value`, members sorted, "/" unescaped, non-finite
    // numbers refused. It only hands over to JsonWriter, so there is one writer.
    struct Encoder {
        QByteArray encode(const QJsonValue &value) const;
        QString text(const QJsonValue &value) const;
    };
    static Encoder makeEncoder() { return {}; }

    // An empty data model is version 1.
    qint64 version = 1;
    QList<Table> tables;
    QList<Relationship> relationships;

    // Lookups compare names exactly and return the first match in data model order.
    std::optional<Table> table(const QString &name) const;
    std::optional<Table> tableWithId(const QString &id) const;
    std::optional<Relationship> relationship(const QString &name) const;
    // A relationship of a table with itself is listed once.
    QList<Relationship> relationshipsInvolving(const QString &tableName) const;
    // Every table but the link tables.
    QList<Table> visibleTables() const;

    // id, createdAt, modifiedAt and revision, in that order.
    static const QList<Field> &systemFields();
    static const QSet<QString> &systemFieldNames();
    // The columns of a table's database table: a link table's own two fields, or
    // the system fields followed by the table's fields (minus any that reuse a
    // system field's name).
    static QList<Field> allColumns(const Table &table);

    // Property names and paths.
    std::optional<RelationshipStep> relationshipStep(const QString &fromTable, const QString &property) const;
    // A system field of that name (for any table name), else the table's own field.
    std::optional<Field> storedField(const QString &ofTable, const QString &name) const;
    // System field names, the fields no relationship manages, then the relationship
    // names from the table's side. Duplicates stay.
    QStringList propertyNames(const QString &ofTable) const;
    // Walks to-one steps of a dotted path; the last piece must be a stored field.
    std::optional<Field> field(const QString &atPath, const QString &fromTable) const;

    // The data model document. Both throw the writer's error for a non-finite canvas position.
    QJsonObject toJson() const;
    QByteArray jsonData() const;
    QString jsonText() const;
    // Throws BrevastolError "The data model file could not be read. …" with the reason
    // as technical detail; never returns a partial data model.
    static Schema fromJSON(const QByteArray &bytes);
    static Schema fromJson(const QJsonValue &json);
    static Schema read(const JsonReader &reader);

    bool operator==(const Schema &other) const;
};

} // namespace brevastol
