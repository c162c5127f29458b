/*
 * Compares two data models and lists, per table, the computed fields whose stored values no longer
 * fit. The path runs from needed, which pairs tables and fields of both models and asks reasonFor
 * about each computed field, to childrenFirst, which orders the tables. Later changes are folded
 * into work still owed by merged, which orders the list again because new items can belong ahead
 * of old ones. The list travels as JSON between runs of that logic, and warning puts it into
 * words. Nothing is kept here between calls.
 */
#include "Schema/ComputationChanges.h"

#include "Schema/ComputationOrder.h"
#include "Schema/Schema.h"
#include "Schema/TextComparison.h"
#include "Support/BrevastolError.h"

#include <QJsonDocument>
#include <QStringList>

namespace brevastol {

namespace {

// The id is tried on every table before any name is, so a renamed table keeps its counterpart even
// if another table has taken its old name. The name serves a table that came back under a new id.
const Table *counterpartTable(const Table &table, const Schema &old)
{
    for (const Table &candidate : old.tables) {
        if (candidate.id == table.id)
            return &candidate;
    }
    for (const Table &candidate : old.tables) {
        if (sameText(candidate.name, table.name))
            return &candidate;
    }
    return nullptr;
}

const Field *counterpartField(const Field &field, const Table &old)
{
    for (const Field &candidate : old.fields) {
        if (candidate.id == field.id)
            return &candidate;
    }
    for (const Field &candidate : old.fields) {
        if (sameText(candidate.name, field.name))
            return &candidate;
    }
    return nullptr;
}

// Looks up by name and not by id because expressions refer to fields by name.
const Field *firstNamed(const Table &table, const QString &name)
{
    for (const Field &field : table.fields) {
        if (sameText(field.name, name))
            return &field;
    }
    return nullptr;
}

bool sameValue(const std::optional<FieldComputation::Condition::Value> &a,
               const std::optional<FieldComputation::Condition::Value> &b)
{
    // Two absent values are the same; an absent and a present one differ.
    if (!a || !b)
        return !a && !b;
    // Past this check both sides hold the same alternative, so the std::get calls below cannot
    // throw.
    if (a->payload.index() != b->payload.index())
        return false;
    if (const auto *text = std::get_if<QString>(&a->payload))
        return *text == std::get<QString>(b->payload);
    if (const auto *number = std::get_if<double>(&a->payload))
        return *number == std::get<double>(b->payload);
    return std::get<bool>(a->payload) == std::get<bool>(b->payload);
}

// Stricter than equality of definitions: an expression counts as changed as soon as its
// text changes at all, blanks included.
bool sameComputation(const FieldComputation &a, const FieldComputation &b)
{
    if (a.source.index() != b.source.index())
        return false;
    if (const auto *expression = std::get_if<QString>(&a.source))
        return *expression == std::get<QString>(b.source);
    const auto &left = std::get<FieldComputation::Aggregate>(a.source);
    const auto &right = std::get<FieldComputation::Aggregate>(b.source);
    if (left.function != right.function || left.relationship != right.relationship || left.field != right.field
        || left.conditions.size() != right.conditions.size())
        return false;
    // Conditions are compared by position, so the same conditions in another order count as a
    // change. The sizes were found equal above, which keeps the index valid on the right side.
    for (qsizetype i = 0; i < left.conditions.size(); ++i) {
        const auto &l = left.conditions[i];
        const auto &r = right.conditions[i];
        if (l.path != r.path || l.comparison != r.comparison || !sameValue(l.value, r.value))
            return false;
    }
    return true;
}

// Gives the first reason that applies, as the end of a sentence that starts with the field's name.
// The field must have a computation; needed skips those without one.
std::optional<QString> reasonFor(const Field &field, const Table &table, const Table *old)
{
    const Field *before = old ? counterpartField(field, *old) : nullptr;
    // A field that existed before as a plain field counts as new too, since its stored values were
    // not computed.
    if (!before || !before->computation)
        return QStringLiteral(" is new");
    if (!sameComputation(*before->computation, *field.computation))
        return QStringLiteral(" is worked out differently");
    if (before->type != field.type || before->scale != field.scale)
        return QStringLiteral(" changed its type or decimals");
    // Only expressions get past this point with names to check, as fieldsRead gives none for an
    // aggregate. A field missing from either model gives no reason here. With before set, old is
    // set as well.
    for (const QString &name : ComputationOrder::fieldsRead(*field.computation, table)) {
        const Field *now = firstNamed(table, name);
        const Field *then = firstNamed(*old, name);
        if (now && then && (now->type != then->type || now->scale != then->scale))
            return QStringLiteral(" reads a field that changed");
    }
    return std::nullopt;
}

QString stringMember(const QJsonObject &object, const QString &name)
{
    // A missing member yields an undefined value, which is not a string, so it fails like a member
    // of the wrong type.
    const QJsonValue value = object.value(name);
    if (!value.isString())
        throw BrevastolError(QStringLiteral("The list of computed fields still to be worked out could not be read."), {},
                             QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return value.toString();
}

} // namespace

QJsonObject ComputationChanges::Work::toJson() const
{
    return QJsonObject{{QStringLiteral("tableName"), tableName}, {QStringLiteral("reason"), reason}};
}

ComputationChanges::Work ComputationChanges::Work::fromJson(const QJsonValue &json)
{
    // toObject gives an empty object for any other kind of value, so the check below has to look
    // at json itself.
    const QJsonObject object = json.toObject();
    if (!json.isObject())
        throw BrevastolError(QStringLiteral("The list of computed fields still to be worked out could not be read."));
    return Work{stringMember(object, QStringLiteral("tableName")), stringMember(object, QStringLiteral("reason"))};
}

QList<ComputationChanges::Work> ComputationChanges::needed(const Schema &from, const Schema &to)
{
    QList<Work> work;
    for (const Table &table : to.tables) {
        const Table *old = counterpartTable(table, from);
        QStringList reasons;
        for (const Field &field : table.fields) {
            if (!field.computation)
                continue;
            // Builds texts such as "total is new"; a table with two stale fields ends up with
            // "total is new, tax is worked out differently".
            if (const auto reason = reasonFor(field, table, old))
                reasons.append(field.name + *reason);
        }
        if (!reasons.isEmpty())
            work.append(Work{table.name, reasons.join(QStringLiteral(", "))});
    }
    return childrenFirst(work, to);
}

QList<ComputationChanges::Work> ComputationChanges::childrenFirst(QList<Work> work, const Schema &schema)
{
    const qsizetype limit = work.size() + 1;
    qsizetype moves = 0;
    bool moved = true;
    while (moved && moves < limit) {
        moved = false;
        // Each pass makes at most one move and then starts over, since a move shifts the
        // positions. With Invoice at 0 and Line at 1, and Invoice summing up Line, tablesAffected
        // for Line names Invoice, so Line moves to 0.
        for (qsizetype i = 0; i < work.size() && !moved; ++i) {
            const QStringList affected = ComputationOrder::tablesAffected(work[i].tableName, schema);
            for (qsizetype k = 0; k < i; ++k) {
                // An exact comparison is enough here: tablesAffected returns names as the schema
                // spells them, and needed takes its names from the same schema.
                if (affected.contains(work[k].tableName)) {
                    work.move(i, k);
                    moved = true;
                    ++moves;
                    break;
                }
            }
        }
    }
    return work;
}

QList<ComputationChanges::Work> ComputationChanges::merged(const QList<Work> &owed, const QList<Work> &added,
                                                           const Schema &schema)
{
    QList<Work> all;
    for (const QList<Work> *list : {&owed, &added}) {
        for (const Work &item : *list) {
            auto same = std::find_if(all.begin(), all.end(), [&](const Work &w) { return w.tableName == item.tableName; });
            // The first item for a table fixes its place in the list, and owed work comes first. A
            // later reason is appended: "total is new" and "tax is new" become "total is new, tax
            // is new".
            if (same == all.end())
                all.append(item);
            else if (!item.reason.isEmpty() && !same->reason.contains(item.reason))
                same->reason += (same->reason.isEmpty() ? QString() : QStringLiteral(", ")) + item.reason;
        }
    }
    return childrenFirst(all, schema);
}

std::optional<QString> ComputationChanges::warning(const Schema &from, const Schema &to)
{
    const QList<Work> work = needed(from, to);
    if (work.isEmpty())
        return std::nullopt;
    QStringList items;
    for (const Work &item : work)
        items.append(item.tableName + QStringLiteral(" (") + item.reason + QLatin1Char(')'));
    return QStringLiteral("This version changes how values are worked out: ") + items.join(QStringLiteral("; "))
        + QStringLiteral(". Every existing ") + QStringLiteral("database recomputes those rows the first time it starts.");
}

QJsonArray ComputationChanges::toJson(const QList<Work> &work)
{
    QJsonArray array;
    for (const Work &item : work)
        array.append(item.toJson());
    return array;
}

QList<ComputationChanges::Work> ComputationChanges::fromJson(const QJsonValue &json)
{
    if (!json.isArray())
        throw BrevastolError(QStringLiteral("The list of computed fields still to be worked out could not be read."));
    QList<Work> work;
    for (const QJsonValue &item : json.toArray())
        work.append(Work::fromJson(item));
    return work;
}

} // namespace brevastol
