#pragma once

#include "Data/Queries/QueryOrder.h"
#include "Data/Presets/TransferOptions.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

class JsonReader;

// A sort order of one table kept under a name: the sort keys in order of precedence.
struct SavedSort {
    QString name;
    QString table;
    QList<QueryOrder> orders;

    const QString &id() const { return name; }
    bool operator==(const SavedSort &other) const = default;
    // "name", "table" and "orders", all required when read; throws JsonReader::Failure.
    QJsonObject toJson() const;
    static SavedSort read(const JsonReader &reader);
    // The same, failing with a BrevastolError whose technical detail says what was wrong.
    static SavedSort fromJson(const QJsonValue &json);
};

// An export set-up of one table kept under a name: the fields in export order and the
// options of the export.
struct SavedExport {
    QString name;
    QString table;
    QStringList fields;
    TransferOptions options;

    const QString &id() const { return name; }
    bool operator==(const SavedExport &other) const = default;
    // "name", "table", "fields" and "options", all required when read; throws
    // JsonReader::Failure.
    QJsonObject toJson() const;
    static SavedExport read(const JsonReader &reader);
    // The same, failing with a BrevastolError whose technical detail says what was wrong.
    static SavedExport fromJson(const QJsonValue &json);
};

} // namespace brevastol
