#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brevastol {

class JsonReader;

// One sort key of a query: a property path and its direction.
struct QueryOrder {
    QString path;
    bool descending = false;

    QueryOrder() = default;
    QueryOrder(QString path, bool descending = false) : path(std::move(path)), descending(descending) {}

    bool operator==(const QueryOrder &other) const = default;
    // {"path": …, "descending": …}; saved searches and sort orders keep their orders so.
    QJsonObject toJson() const;
    // Both keys are required with their own types; other keys are ignored.
    static QueryOrder fromJson(const QJsonValue &json);
    // The same for documents read strictly; throws JsonReader::Failure.
    static QueryOrder read(const JsonReader &reader);
};

} // namespace brevastol
