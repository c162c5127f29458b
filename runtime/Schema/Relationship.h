#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// A relationship between table A and table B. In a one-to-many relationship A is
// the "one" side and B holds the foreign key.
struct Relationship {
    enum class Kind { oneToMany, manyToMany };
    // What deleting an A record does to the B records that point at it.
    enum class DeleteRule { prevent, cascade, nullify };

    static QString rawValue(Kind kind);
    static QString rawValue(DeleteRule rule);
    static std::optional<Kind> kindFromRawValue(const QString &rawValue);
    static std::optional<DeleteRule> deleteRuleFromRawValue(const QString &rawValue);
    static QList<Kind> allKinds();
    static QList<DeleteRule> allDeleteRules();

    QString id;
    // Unique among the data model's relationships; also the managedByRelationship
    // of everything the relationship made.
    QString name;
    Kind kind = Kind::oneToMany;
    QString tableA;
    QString tableB;
    // The property of an A record reaching its B records (always a list).
    QString nameFromA;
    // The property of a B record reaching its A record (a list for many-to-many).
    QString nameFromB;
    // One-to-many only: B's field holding the id of the A record.
    std::optional<QString> foreignKeyField;
    DeleteRule deleteRule = DeleteRule::prevent;
    // Many-to-many only: the link table and its two key columns.
    std::optional<QString> joinTable;
    std::optional<QString> joinColumnA;
    std::optional<QString> joinColumnB;

    bool operator==(const Relationship &other) const;
    QJsonObject toJson() const;
    static Relationship fromJson(const QJsonValue &json);
    static Relationship read(const JsonReader &reader);
};

} // namespace brevastol
