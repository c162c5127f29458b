// Following relationships from one record to others, as part of the database session.
#include "Data/DatabaseSession.h"

#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "SQLite/UUIDStorage.h"

namespace brevastol {

// Turns a relationship step into records and keeps each answer in the record it was asked of,
// under the step's property name. Reads call startCache first, which empties a record's cache once
// the data generation has moved on, so an entry is used only while rows are unchanged. To-one
// steps read a foreign key and go through find; collections come from a join table or from a query
// on the other side's foreign key. Writers either set a foreign key in memory, for a later save,
// or change join rows in the store at once, and then adjust the caches they affect.
void DatabaseSession::startCache(BrevastolRecord &record)
{
    const qint64 generation = dataGeneration();
    if (record.relationshipsBuiltAt != generation) {
        record.resolvedRelationships.clear();
        record.relationshipsBuiltAt = generation;
    }
}

RecordPointer DatabaseSession::relatedRecord(BrevastolRecord &from, const RelationshipStep &step)
{
    startCache(from);
    if (const auto cached = from.resolvedRelationships.constFind(step.propertyName);
        cached != from.resolvedRelationships.constEnd()) {
        // The outer optional tells whether the entry is a to-one answer at all. A cached null
        // pointer is therefore a hit and returns null without another lookup.
        if (const std::optional<RecordPointer> record = cached->toOneRecord())
            return *record;
    }

    RecordPointer target;
    if (step.foreignKeyColumn) {
        const SQLiteValue reference = from.storedValue(*step.foreignKeyColumn);
        if (!reference.isNull()) {
            // A reference that does not read as a UUID leaves the target null, just as an empty
            // reference does.
            if (const auto id = UUIDStorage::uuid(reference))
                target = find(step.targetTable, *id);
        }
    }
    // Null is cached too, so a missing parent is not searched for again until the generation
    // changes.
    from.resolvedRelationships.insert(step.propertyName, RelationshipCacheEntry::toOne(target));
    return target;
}

QList<RecordPointer> DatabaseSession::relatedRecords(BrevastolRecord &from, const RelationshipStep &step)
{
    startCache(from);
    if (const auto cached = from.resolvedRelationships.constFind(step.propertyName);
        cached != from.resolvedRelationships.constEnd()) {
        if (const std::optional<QList<RecordPointer>> records = cached->toManyRecords())
            return *records;
    }

    const Relationship &relationship = step.relationship;
    QList<RecordPointer> found;
    if (relationship.kind == Relationship::Kind::manyToMany) {
        if (!relationship.joinTable || !relationship.joinColumnA || !relationship.joinColumnB)
            return {};
        // The join is described from the near side: its column comes first, the far column second.
        // If `from` is in tableB, the pair is joinColumnB, joinColumnA.
        const bool nearIsA = relationship.tableA == from.tableName();
        const JoinDescription join{*relationship.joinTable,
                                   nearIsA ? *relationship.joinColumnA : *relationship.joinColumnB,
                                   nearIsA ? *relationship.joinColumnB : *relationship.joinColumnA};
        // This branch reads the store directly, so it does its own reporting and its own
        // cancellation check. The other branch leaves both to records().
        found = reported(
            step.targetTable, QStringLiteral("linked"),
            [&] {
                CancelToken::checkHere();
                QList<RecordPointer> linked;
                m_store->linkedRecords(step.targetTable, join, from.id(),
                                       [&](const QStringList &columns, const SQLiteRow &row) {
                                           // Rows become records through materialise, so a linked
                                           // row takes the same path into the session as other
                                           // rows the store hands over.
                                           linked.append(materialise(step.targetTable, columns, row));
                                       });
                return linked;
            },
            [](const QList<RecordPointer> &linked) { return linked.size(); });
    } else {
        if (!step.foreignKeyColumn)
            return {};
        // The foreign key sits on the target table here, so the children are those whose column
        // refers to `from`, in order of creation.
        const Query query = Query(step.targetTable)
                                .adding(QueryCondition::comparison(
                                    *step.foreignKeyColumn, QueryOperator::equals,
                                    QVariant::fromValue(RecordReference(from.tableName(), from.id()))))
                                .ordered(QStringLiteral("createdAt"));
        found = records(query);
    }
    from.resolvedRelationships.insert(step.propertyName, RelationshipCacheEntry::toMany(found));
    return found;
}

// Both checks come before any change, so a refused call leaves the record as it was. A null target
// clears the reference. Only `record` is touched: a collection already cached in the target stays
// until the generation changes.
void DatabaseSession::setRelatedRecord(const RecordPointer &target, BrevastolRecord &record,
                                       const RelationshipStep &step)
{
    if (!step.isToOne || !step.foreignKeyColumn)
        throw BrevastolError(
            QStringLiteral("“%@.%@” is a collection of records. Set the reference on the other side instead — a %@ chooses which %@ it belongs to."),
            {record.tableName(), step.propertyName, singularName(step.targetTable), singularName(record.tableName())});
    if (target && target->tableName() != step.targetTable)
        throw BrevastolError(QStringLiteral("“%@.%@” holds a %@, but was given a %@."),
                             {record.tableName(), step.propertyName, singularName(step.targetTable),
                              singularName(target->tableName())});
    record.setStoredValue(target ? UUIDStorage::value(target->id()) : SQLiteValue::null(), *step.foreignKeyColumn);
    // Marked changed even when the value was the same, so the next save writes it.
    record.changedColumns.insert(*step.foreignKeyColumn);
    // Must come before the insert. With an older generation still noted in the record, the next
    // read would clear the cache and lose the entry just added.
    startCache(record);
    record.resolvedRelationships.insert(step.propertyName, RelationshipCacheEntry::toOne(target));
}

QString DatabaseSession::reverseName(const RelationshipStep &step)
{
    return step.relationship.nameFromA == step.propertyName ? step.relationship.nameFromB
                                                            : step.relationship.nameFromA;
}

// Serves link, unlink and isLinked, and throws for a step that has no complete join table behind
// it. With the near record in tableA the result is joinTable, joinColumnA, joinColumnB; otherwise
// the two columns swap. The store calls must pass the ids in that same order, near before far.
DatabaseSession::JoinDescription DatabaseSession::joinDescription(const RelationshipStep &step,
                                                                  const BrevastolRecord &near,
                                                                  const BrevastolRecord &far) const
{
    const Relationship &relationship = step.relationship;
    if (relationship.kind == Relationship::Kind::manyToMany && relationship.joinTable && relationship.joinColumnA
        && relationship.joinColumnB) {
        if (far.tableName() != step.targetTable)
            throw BrevastolError(QStringLiteral("“%@.%@” holds %@, but was given a %@."),
                                 {near.tableName(), step.propertyName, step.targetTable, singularName(far.tableName())});
        const bool nearIsA = relationship.tableA == near.tableName();
        return {*relationship.joinTable, nearIsA ? *relationship.joinColumnA : *relationship.joinColumnB,
                nearIsA ? *relationship.joinColumnB : *relationship.joinColumnA};
    }
    throw BrevastolError(
        QStringLiteral("“%@.%@” is filled in by the records on the other side, so records cannot be added to it directly. Set “%@.%@” instead."),
        {near.tableName(), step.propertyName, singularName(step.targetTable), reverseName(step)});
}

// Forgets both ends of the pair, since each may hold a collection that includes or lacks the
// other. The step names the property on the owner's side; the record's own property is the name
// seen from its table.
void DatabaseSession::dropLinkCaches(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step)
{
    owner.resolvedRelationships.remove(step.propertyName);
    record.resolvedRelationships.remove(step.relationship.tableA == record.tableName() ? step.relationship.nameFromA
                                                                                      : step.relationship.nameFromB);
}

void DatabaseSession::link(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step)
{
    // The owner is the near side, because the step leads from its table, so the arguments swap
    // here. A wrong table or kind of relationship is refused before anything is written.
    const JoinDescription join = joinDescription(step, owner, record);
    requireSaved(owner, record, QStringLiteral("linked"));
    m_store->link(join, owner.id(), record.id());
    dropLinkCaches(record, owner, step);
}

void DatabaseSession::unlink(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step)
{
    const JoinDescription join = joinDescription(step, owner, record);
    m_store->unlink(join, owner.id(), record.id());
    dropLinkCaches(record, owner, step);
}

bool DatabaseSession::isLinked(const BrevastolRecord &record, const BrevastolRecord &owner, const RelationshipStep &step)
{
    const JoinDescription join = joinDescription(step, owner, record);
    // Asks the store rather than a cached collection, so neither record's cache is read or filled.
    return m_store->isLinked(join, owner.id(), record.id());
}

} // namespace brevastol
