#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

namespace brevastol {

// Names a record by its table and id without holding the record itself.
struct RecordReference {
    QString tableName;
    QUuid id;

    RecordReference() = default;
    RecordReference(QString tableName, QUuid id) : tableName(std::move(tableName)), id(id) {}

    bool operator==(const RecordReference &other) const = default;
    // {"tableName": …, "id": lower-case canonical id}.
    QJsonObject toJson() const;
    // Throws BrevastolError for anything but that object with a well-formed id.
    static RecordReference fromJson(const QJsonValue &json);
};

} // namespace brevastol

Q_DECLARE_METATYPE(brevastol::RecordReference)
