/*
 * Converts relationships between their in-memory form and JSON, and compares them. The two enums
 * travel as raw texts: rawValue defines the spelling, and the reverse lookups search the lists of
 * known kinds and rules with it, so writing and reading cannot drift apart. read fills a
 * relationship member by member and throws on the first problem, while fromJson runs it inside
 * readDataModelPart.
 */
#include "Schema/Relationship.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/OptionalText.h"

namespace brevastol {

QString Relationship::rawValue(Kind kind)
{
    // Whatever is not oneToMany is written as manyToMany, so a further kind would need its own
    // branch here.
    return kind == Kind::oneToMany ? QStringLiteral("oneToMany") : QStringLiteral("manyToMany");
}

QString Relationship::rawValue(DeleteRule rule)
{
    switch (rule) {
    case DeleteRule::prevent: return QStringLiteral("prevent");
    case DeleteRule::cascade: return QStringLiteral("cascade");
    case DeleteRule::nullify: return QStringLiteral("nullify");
    }
    return {};
}

// kindFromRawValue searches this list; a kind left out of it could be written but not read back.
QList<Relationship::Kind> Relationship::allKinds() { return {Kind::oneToMany, Kind::manyToMany}; }

QList<Relationship::DeleteRule> Relationship::allDeleteRules()
{
    return {DeleteRule::prevent, DeleteRule::cascade, DeleteRule::nullify};
}

std::optional<Relationship::Kind> Relationship::kindFromRawValue(const QString &text)
{
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

std::optional<Relationship::DeleteRule> Relationship::deleteRuleFromRawValue(const QString &text)
{
    // Compares exactly and case-sensitively against each rule's raw text, so "Cascade" finds
    // nothing.
    for (DeleteRule rule : allDeleteRules()) {
        if (rawValue(rule) == text)
            return rule;
    }
    return std::nullopt;
}

bool Relationship::operator==(const Relationship &other) const
{
    // Covers the same twelve members that toJson writes. Two absent optionals count as equal, an
    // absent and a present one do not.
    return sameText(id, other.id) && sameText(name, other.name) && kind == other.kind
        && sameText(tableA, other.tableA) && sameText(tableB, other.tableB) && sameText(nameFromA, other.nameFromA)
        && sameText(nameFromB, other.nameFromB) && sameOptionalText(foreignKeyField, other.foreignKeyField)
        && deleteRule == other.deleteRule && sameOptionalText(joinTable, other.joinTable)
        && sameOptionalText(joinColumnA, other.joinColumnA) && sameOptionalText(joinColumnB, other.joinColumnB);
}

QJsonObject Relationship::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("tableA"), tableA},
        {QStringLiteral("tableB"), tableB},
        {QStringLiteral("nameFromA"), nameFromA},
        {QStringLiteral("nameFromB"), nameFromB},
        {QStringLiteral("deleteRule"), rawValue(deleteRule)},
    };
    // The optional members are added only when set; read takes a missing one as absent, so an
    // empty optional survives a round trip.
    insertIfPresent(object, QStringLiteral("foreignKeyField"), foreignKeyField);
    insertIfPresent(object, QStringLiteral("joinTable"), joinTable);
    insertIfPresent(object, QStringLiteral("joinColumnA"), joinColumnA);
    insertIfPresent(object, QStringLiteral("joinColumnB"), joinColumnB);
    return object;
}

// The order of the steps decides which problem is reported: with both an unknown kind and an
// unknown delete rule, the kind is named. The kind is not checked against the optional members, so
// a oneToMany without foreignKeyField reads without error.
Relationship Relationship::read(const JsonReader &reader)
{
    Relationship relationship;
    relationship.id = reader.string(QStringLiteral("id"));
    relationship.name = reader.string(QStringLiteral("name"));
    // The member's own reader is kept so that a failure carries its path, as in "kind: “oneToOne”
    // is not a relationship kind."
    const JsonReader kindReader = reader.member(QStringLiteral("kind"));
    const QString kindText = kindReader.string();
    const auto kind = kindFromRawValue(kindText);
    if (!kind)
        kindReader.fail(QStringLiteral("“%1” is not a relationship kind.").arg(kindText));
    relationship.kind = *kind;
    relationship.tableA = reader.string(QStringLiteral("tableA"));
    relationship.tableB = reader.string(QStringLiteral("tableB"));
    relationship.nameFromA = reader.string(QStringLiteral("nameFromA"));
    relationship.nameFromB = reader.string(QStringLiteral("nameFromB"));
    relationship.foreignKeyField = reader.optionalString(QStringLiteral("foreignKeyField"));
    // Required for both kinds, so a manyToMany relationship without a delete rule is rejected too.
    const JsonReader ruleReader = reader.member(QStringLiteral("deleteRule"));
    const QString ruleText = ruleReader.string();
    const auto rule = deleteRuleFromRawValue(ruleText);
    if (!rule)
        ruleReader.fail(QStringLiteral("“%1” is not a delete rule.").arg(ruleText));
    relationship.deleteRule = *rule;
    relationship.joinTable = reader.optionalString(QStringLiteral("joinTable"));
    relationship.joinColumnA = reader.optionalString(QStringLiteral("joinColumnA"));
    relationship.joinColumnB = reader.optionalString(QStringLiteral("joinColumnB"));
    return relationship;
}

Relationship Relationship::fromJson(const QJsonValue &json)
{
    // The reader starts with an empty path, so error locations are relative to this relationship.
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
