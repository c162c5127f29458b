#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

struct Schema;

// Which computed fields a change of the data model leaves stale, table by table, in an
// order that works child tables out before the parents whose aggregates sum them up.
namespace ComputationChanges {

struct Work {
    QString tableName;
    // Each stale field's name with why it is stale, joined with ", ".
    QString reason;

    bool operator==(const Work &other) const = default;
    QJsonObject toJson() const;
    // Throws BrevastolError for anything but an object with two texts.
    static Work fromJson(const QJsonValue &json);
};

QList<Work> needed(const Schema &from, const Schema &to);
// The developer's warning about the rows that will be worked out again; none without work.
std::optional<QString> warning(const Schema &from, const Schema &to);

// Moves each item ahead of the earlier items whose aggregates its saves touch; stops
// after one move more than there are items, so tables that sum each other up in a
// circle still end.
QList<Work> childrenFirst(QList<Work> work, const Schema &schema);
// Work still owed from before followed by new work, one item per table (reasons of the
// same table joined, none twice), put children first against the data model.
QList<Work> merged(const QList<Work> &owed, const QList<Work> &added, const Schema &schema);

QJsonArray toJson(const QList<Work> &work);
// Throws BrevastolError when the array or one of its items is not work.
QList<Work> fromJson(const QJsonValue &json);

} // namespace ComputationChanges

} // namespace brevastol
