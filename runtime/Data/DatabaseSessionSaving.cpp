// Saving, validation and deletion of records, and the files of their image and file
// fields, as part of the database session.
#include "Data/DatabaseSession.h"

#include "Data/ComputedFieldEngine.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Data/StoredFile.h"
#include "Schema/CanonicalFormat.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "SQLite/UUIDStorage.h"

#include <QDateTime>
#include <algorithm>

namespace brevastol {

namespace {

// The three system columns a save fills in itself: an insert sets them all, an update rewrites the
// last two, and undoJournal() gives them back.
const QString createdAtColumn = QStringLiteral("createdAt");
const QString modifiedAtColumn = QStringLiteral("modifiedAt");
const QString revisionColumn = QStringLiteral("revision");

// Fields of these two types are the ones whose content is checked for size, moved to the
// attachment store and kept by the journal.
bool holdsFiles(const Field &field)
{
    return field.type == FieldType::image || field.type == FieldType::file;
}

// Only null counts as missing: an empty text, a zero or an empty blob satisfies a required field.
bool satisfiesRequired(const SQLiteValue &value)
{
    return !value.isNull();
}

// A foreign key may be held as a 16-byte blob or as text, and both lead to the same id. Null,
// numbers and blobs of another length give nullopt, which the callers take as no reference at all.
std::optional<QUuid> referencedId(const SQLiteValue &value)
{
    if (value.kind() == SQLiteValue::Kind::blob && value.asBlob().size() == 16)
        return UUIDStorage::uuid(value);
    if (value.kind() == SQLiteValue::Kind::text)
        return UUIDStorage::uuidFromText(value.asText());
    return std::nullopt;
}

// The time of a save as its system columns hold it. Many rows are saved within one
// millisecond: its text is made once.
const QString &nowText()
{
    // One cache per thread, so no lock is needed. The reference returned points into it, and a
    // call in a later millisecond on the same thread rewrites it: whoever needs the text for
    // longer copies it, as save() does.
    static thread_local std::pair<qint64, QString> lastNow{-1, QString()};
    const qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    if (lastNow.first != milliseconds)
        lastNow = {milliseconds, CanonicalFormat::timestampText(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC))};
    return lastNow.second;
}

// Built here and thrown by save() and saveStoredRow() when their update finds no row to change.
BrevastolError noLongerStored(const QString &tableName)
{
    return BrevastolError(
        QStringLiteral("This %@ is no longer in the database — it was deleted, or the transaction that saved it was undone — so its changes were not saved."),
        {DatabaseSession::singularName(tableName)});
}

} // namespace

// MARK: Saving

QList<Field> DatabaseSession::takingPartFiles(const BrevastolRecord &record, const Table &table) const
{
    // Asked three times by every save: the table's own list answers without copying fields.
    if (const TableColumns *entry = columnsEntry(table)) {
        // A new record takes part with all its file fields, so the cached list answers as it
        // stands, and an empty list answers for any record. Only a stored record of a table with
        // file fields needs the filter below.
        if (entry->files.isEmpty() || record.isNew)
            return entry->files;
    }
    QList<Field> fields;
    for (const Field &field : table.fields) {
        // For a stored record only the changed file fields count: with a changed photo and an
        // untouched contract, only the photo is checked, journaled and moved.
        if (holdsFiles(field) && (record.isNew || record.changedColumns.contains(field.name)))
            fields.append(field);
    }
    return fields;
}

// The order carries the method. The hook and the computed fields may still change values, so they
// run before the checks; the journal is taken before attachments become references; the row is
// written next; and only after that is the record marked as stored and unchanged and are its
// parents told.
void DatabaseSession::save(const RecordPointer &pointer)
{
    BrevastolRecord &record = *pointer;
    if (record.isDeleted) {
        const QString sentence = QStringLiteral("This ") + singularName(record.tableName())
            + QStringLiteral(" has been deleted and cannot be saved again.");
        throw BrevastolError(sentence);
    }
    const Table &table = requireTable(record.tableName());
    // A loop of saves (an import, a script's) stops here once its work is cancelled.
    CancelToken::checkHere();
    // What the hook changes is computed, validated and written by this same save, because the
    // changed columns are looked at only further down. An exception from it ends the save before
    // the row is written.
    if (recordWillSave)
        recordWillSave(pointer);
    const bool computes = std::any_of(table.fields.cbegin(), table.fields.cend(),
                                      [](const Field &field) { return field.isComputed(); });
    // Worked out before validation, so that the checks see the final values.
    if (computes) {
        if (ComputedFieldEngine *engine = computedFields())
            engine->compute(record, table);
    }
    validate(record, table);
    refuseOversizedAttachments(record, table);
    // A stored record without changes stops here, still validated: its revision and modification
    // time stay as they are, and recordDidSave is not called.
    if (!record.isNew && record.changedColumns.isEmpty())
        return;

    // Has to come before the next step, which replaces the inline file bytes the journal wants to
    // keep, and before isNew and the changed columns are reset.
    journalEntry(pointer);
    externaliseAttachments(record, table);
    const QString now = nowText();
    ComputedFieldEngine *engine = computedFields();
    // Read before the update overwrites the foreign keys. When a child moves from parent A to
    // parent B, the stored row is what still names A, whose computed fields are affected as well.
    // A new record has no former parents.
    const QList<RecordReference> formerParents = engine ? storedParents(record, true) : QList<RecordReference>();

    QStringList written;
    if (record.isNew) {
        record.values.insert(createdAtColumn, SQLiteValue::text(now));
        record.values.insert(modifiedAtColumn, SQLiteValue::text(now));
        record.values.insert(revisionColumn, SQLiteValue::integer(1));
        // Relies on the table having its entry in m_tables. The entry's names fix the column order
        // of the insert.
        const TableColumns &entry = *m_tables.constFind(table.name);
        // A record made by create() holds its values in the insert's order already.
        if (const SQLiteRow *row = record.values.valuesNamedBy(entry.names)) {
            m_store->insert(table.name, entry.names, *row);
        } else {
            // Names and values are matched by position, so the values are gathered in exactly the
            // order of entry.names.
            QList<SQLiteValue> values;
            values.reserve(entry.names.size());
            for (const QString &name : entry.names)
                values.append(record.values.value(name));
            m_store->insert(table.name, entry.names, values);
        }
    } else {
        record.values.insert(modifiedAtColumn, SQLiteValue::text(now));
        // A revision that cannot be read as an integer counts as 0, so the update writes 1; a held
        // 7 becomes 8.
        const qint64 revision = record.values.value(revisionColumn).integerValue().value_or(0);
        record.values.insert(revisionColumn, SQLiteValue::integer(revision + 1));
        written = QStringList(record.changedColumns.cbegin(), record.changedColumns.cend());
        // Sorting gives the same set of changed columns the same column list, whatever order the
        // set yields. The system columns go into the copy only, since the journal below wants the
        // changed ones alone.
        std::sort(written.begin(), written.end());
        QStringList columns = written;
        columns << modifiedAtColumn << revisionColumn;
        QList<SQLiteValue> values;
        values.reserve(columns.size());
        for (const QString &column : std::as_const(columns))
            values.append(record.values.value(column));
        // An update that changed no row wrote nothing: the row was deleted elsewhere,
        // removed by a cascade, or its insert was undone with its transaction.
        if (!m_store->update(table.name, record.id(), columns, values))
            throw noLongerStored(table.name);
    }
    // The changed columns are about to be cleared, so a later save in the same transaction adds
    // its own to the entry here. If the first save wrote the title and the second the price,
    // undoJournal() marks both as changed again. After an insert the list is empty and nothing is
    // added.
    if (m_journaling) {
        if (const auto entry = m_journal.find(pointer.get()); entry != m_journal.end()) {
            for (const QString &column : std::as_const(written)) {
                if (!entry->columns.contains(column))
                    entry->columns.append(column);
            }
        }
    }

    // A failed write throws before this point, so isNew and the changed columns still stand and
    // another save tries the same columns again.
    record.isNew = false;
    record.changedColumns.clear();
    record.forgetLoadedAttachments();
    advanceWriteGeneration();

    // The record already counts as stored and unchanged here, so a save of it that starts from the
    // climb through its parents does not write the same changes twice.
    if (engine)
        parentsBecameStale(pointer, formerParents);
    // Called last; an exception from this hook comes after the row has been written.
    if (recordDidSave)
        recordDidSave(pointer);
}

void DatabaseSession::validate(BrevastolRecord &record, const Table &table)
{
    // A table whose cached entry says that nothing in it is checked is passed over. Without an
    // entry the full validation runs.
    if (const TableColumns *entry = columnsEntry(table); entry && !entry->checked)
        return;
    // A column the record does not hold gives a null pointer, and a held null gives a pointer to a
    // null value. validateValues() treats the two differently for file fields.
    validateValues(table, record.isNew, record.id(), [&](const QString &name) -> const SQLiteValue * {
        const auto held = record.values.constFind(name);
        return held == record.values.constEnd() ? nullptr : &*held;
    });
}

// Serves records and bare rows alike, which differ only in how valueOf finds a value. Required
// fields are checked first, then references to parents, and the first failure throws.
void DatabaseSession::validateValues(const Table &table, bool isNew, const QUuid &id,
                                     const std::function<const SQLiteValue *(const QString &)> &valueOf)
{
    for (const Field &field : columnsOf(table)) {
        if (!field.required)
            continue;
        const SQLiteValue *held = valueOf(field.name);
        if (held && satisfiesRequired(*held))
            continue;
        // Validation runs before a save fills in its times and revision, so a system field may
        // still be empty here.
        if (Schema::systemFieldNames().contains(field.name))
            continue;
        // A stored record does not carry its file contents: its stored column answers.
        if (!held && holdsFiles(field) && !isNew && m_store->hasValue(table.name, id, field.name))
            continue;
        // A file field held as null ends up here even on a stored record: it was emptied, so the
        // content still in its column does not answer for it.
        refuseMissingRequired(field, table);
    }
    for (const Relationship &relationship : m_schema.relationships) {
        // In a oneToMany relationship tableB is the child that carries the foreign key and tableA
        // the parent, so only relationships with this table on the child side are looked at.
        if (relationship.kind != Relationship::Kind::oneToMany || relationship.tableB != table.name
            || !relationship.foreignKeyField)
            continue;
        const SQLiteValue *reference = valueOf(*relationship.foreignKeyField);
        if (reference)
            refuseUnsavedParent(*reference, relationship, table);
    }
}

void DatabaseSession::refuseMissingRequired(const Field &field, const Table &table)
{
    const QString sentence = QStringLiteral("“") + field.name + QStringLiteral("” is required, so this ")
        + singularName(table.name) + QStringLiteral(" cannot be saved without it.");
    throw BrevastolError(sentence);
}

// Finds only parents that are live in this session: a reference to a parent that is not live, or
// one that holds no readable id, passes without complaint.
void DatabaseSession::refuseUnsavedParent(const SQLiteValue &reference, const Relationship &relationship,
                                          const Table &table)
{
    const auto id = referencedId(reference);
    if (!id)
        return;
    const RecordPointer parent = liveRecord(relationship.tableA, *id);
    if (parent && parent->isNew) {
        const QString parentName = singularName(relationship.tableA);
        const QString sentence = QStringLiteral("This ") + singularName(table.name) + QStringLiteral(" refers to a ")
            + parentName + QStringLiteral(" that has not been saved yet. Save the ") + parentName
            + QStringLiteral(" first, then this one.");
        throw BrevastolError(sentence);
    }
}

// MARK: Rows without records

bool DatabaseSession::savesRowsThroughRecords(const QString &tableName) const
{
    // Rows have to go through records when the store has no local connection or when a save hook
    // may have work for this table. New rows are not asked about, so recordCreated plays no part.
    return !m_store->localConnection() || !hooksIdleFor(tableName, false);
}

// Idle means that no relevant hook is set, or that recordHooksIdleFor is set and says so for this
// table. A hook without that function to ask counts as busy.
bool DatabaseSession::hooksIdleFor(const QString &tableName, bool newRows) const
{
    const bool hooked = recordWillSave || recordDidSave || (newRows && recordCreated);
    return !hooked || (recordHooksIdleFor && recordHooksIdleFor(tableName));
}

bool DatabaseSession::isLive(const QString &tableName, const QUuid &id)
{
    const RecordPointer live = liveRecord(tableName, id);
    return live && !live->isDeleted;
}

void DatabaseSession::storedRows(const Query &query, const RecordStore::RowVisitor &each)
{
    // The work counts its rows while it streams them to the visitor and returns the count, because
    // there is no list of results to measure; the last function hands that number on unchanged.
    reported(
        query.table, QStringLiteral("records"),
        [&] {
            CancelToken::checkHere();
            qint64 rows = 0;
            m_store->records(query, [&](const QStringList &columns, const SQLiteRow &row) {
                ++rows;
                each(columns, row);
            });
            return rows;
        },
        [](qint64 rows) { return rows; });
}

// Writes a row for which no record exists. columns and row match by position, and changed holds
// positions in both. Hooks, computed fields, attachments and the journal take no part here.
// Returns false when there was nothing to write and true after an update.
bool DatabaseSession::saveStoredRow(const Table &table, const QStringList &columns, SQLiteRow &row,
                                    const QList<qsizetype> &changed)
{
    CancelToken::checkHere();
    const qsizetype idIndex = columns.indexOf(QStringLiteral("id"));
    // Without an id column, or with an id that cannot be read, there is no row to address, and the
    // save is refused like one whose row is gone.
    const std::optional<QUuid> id = idIndex < 0 ? std::nullopt : UUIDStorage::uuid(row.at(idIndex));
    if (!id)
        throw noLongerStored(table.name);
    validateValues(table, false, *id, [&](const QString &name) -> const SQLiteValue * {
        const qsizetype index = columns.indexOf(name);
        return index < 0 ? nullptr : &row.at(index);
    });
    // Comes after validation, as in save(): an unchanged row that breaks a rule throws instead of
    // returning false.
    if (changed.isEmpty())
        return false;

    // In the order save() writes them: the changed columns by name, then the system ones.
    QList<std::pair<QString, qsizetype>> written;
    written.reserve(changed.size());
    for (const qsizetype index : changed)
        written.append({columns.at(index), index});
    // Each name keeps the position of its value while sorting. With the columns id, title, price
    // and the changed positions 1 and 2, the pairs become (price, 2), (title, 1).
    std::sort(written.begin(), written.end());
    QStringList names;
    QList<SQLiteValue> values;
    names.reserve(written.size() + 2);
    values.reserve(written.size() + 2);
    for (const auto &[name, index] : std::as_const(written)) {
        names.append(name);
        values.append(row.at(index));
    }
    const SQLiteValue modifiedAt = SQLiteValue::text(nowText());
    const qsizetype revisionIndex = columns.indexOf(revisionColumn);
    // Counts on from the revision in the row as it was handed in. A missing column or an
    // unreadable value counts as 0, which gives 1.
    const SQLiteValue revision =
        SQLiteValue::integer((revisionIndex < 0 ? 0 : row.at(revisionIndex).integerValue().value_or(0)) + 1);
    names << modifiedAtColumn << revisionColumn;
    values << modifiedAt << revision;
    if (!m_store->update(table.name, *id, names, values))
        throw noLongerStored(table.name);
    // Only after the update succeeded is the caller's row brought up to date, so that a second
    // save of it continues from the new revision.
    if (const qsizetype index = columns.indexOf(modifiedAtColumn); index >= 0)
        row[index] = modifiedAt;
    if (revisionIndex >= 0)
        row[revisionIndex] = revision;
    advanceWriteGeneration();
    return true;
}

void DatabaseSession::requireSaved(const BrevastolRecord &first, const BrevastolRecord &second, const QString &action) const
{
    // When both records are unsaved the first one is named. The action completes the phrase “it
    // cannot be … yet”.
    const BrevastolRecord *unsaved = first.isNew ? &first : second.isNew ? &second : nullptr;
    if (!unsaved)
        return;
    const QString sentence = QStringLiteral("This ") + singularName(unsaved->tableName())
        + QStringLiteral(" has not been saved yet, so it cannot be ") + action + QStringLiteral(" yet. Save it first.");
    throw BrevastolError(sentence);
}

// MARK: Deleting

void DatabaseSession::deleteRecord(const RecordPointer &pointer)
{
    BrevastolRecord &record = *pointer;
    // Deleting a record twice is no error, and the hook does not run again.
    if (record.isDeleted)
        return;
    CancelToken::checkHere();
    if (recordWillDelete)
        recordWillDelete(pointer);
    // A record that was never written has no row to remove and no stored parents to tell; it is
    // only marked as deleted and forgotten.
    ComputedFieldEngine *engine = record.isNew ? nullptr : computedFields();
    QList<RecordReference> parents;
    if (!record.isNew) {
        // Read before remove() takes the foreign keys away with the row. All parents are wanted,
        // not only those behind changed columns, since each loses a child.
        if (engine)
            parents = storedParents(record, false);
        m_store->remove(record.tableName(), record.id());
    }
    // After the removal, so that a failed one leaves no entry, but before isDeleted is set, so
    // that the entry holds the state an undo returns to.
    journalEntry(pointer);
    record.isDeleted = true;
    record.forgetRelationships();
    forget(record);
    advanceWriteGeneration();
    // The parents it belonged to no longer count it.
    if (engine && !parents.isEmpty())
        parentsBecameStale(pointer, parents);
}

// MARK: Computed parents

QList<RecordReference> DatabaseSession::storedParents(const BrevastolRecord &record, bool onlyChanged)
{
    // The parents come from the stored row and not from the record, whose values may already name
    // new ones.
    QList<RecordReference> parents;
    if (record.isNew)
        return parents;
    // Both lists grow together, so value i of the row read below is the reference into tables[i],
    // and one query serves all relationships.
    QStringList columns;
    QStringList tables;
    for (const Relationship &relationship : m_schema.relationships) {
        if (relationship.kind != Relationship::Kind::oneToMany || relationship.tableB != record.tableName()
            || !relationship.foreignKeyField)
            continue;
        // An unchanged foreign key names the same parent before and after the save, so it yields
        // no former parent.
        if (onlyChanged && !record.changedColumns.contains(*relationship.foreignKeyField))
            continue;
        columns.append(*relationship.foreignKeyField);
        tables.append(relationship.tableA);
    }
    if (columns.isEmpty())
        return parents;
    const std::optional<SQLiteRow> row = m_store->storedValues(record.tableName(), record.id(), columns);
    if (!row)
        return parents;
    for (qsizetype i = 0; i < tables.size() && i < row->size(); ++i) {
        if (const auto id = referencedId(row->at(i))) {
            const RecordReference parent(tables.at(i), *id);
            // Two foreign keys of one row may point to the same parent, which is then listed once.
            if (!parents.contains(parent))
                parents.append(parent);
        }
    }
    return parents;
}

// If the engine saves a parent, that save comes back here for the parent's own parents.
// m_parentChain holds the records of the climb under way and keeps it from running in circles or
// without end.
void DatabaseSession::parentsBecameStale(const RecordPointer &record, const QList<RecordReference> &formerParents)
{
    ComputedFieldEngine *engine = computedFields();
    if (!engine)
        return;
    const LiveKey key{record->tableName(), record->id()};
    // A record whose save is already climbing the chain of its parents closes a circle:
    // its row is written, and its parents are being worked out already.
    if (m_parentChain.contains(key))
        return;
    // Each level takes its key out again when it ends, so the size is the depth of the climb. It
    // is tested before the insert, so the chain never grows beyond largestParentChain.
    if (m_parentChain.size() >= largestParentChain)
        throw BrevastolError(
            QStringLiteral("Computed fields were worked out through more than %@ parent records in a row, so the work was stopped. Check for relationships of a table with itself whose computed values keep changing."),
            {QString::number(largestParentChain)});
    m_parentChain.insert(key);
    // The key has to leave on both ways out. One left behind would make later saves of this record
    // return early above, and its parents would stay stale.
    try {
        engine->parentsBecameStale(*record, formerParents);
    } catch (...) {
        m_parentChain.remove(key);
        throw;
    }
    m_parentChain.remove(key);
}

// MARK: Transactions that are undone

void DatabaseSession::journalEntry(const RecordPointer &record)
{
    if (!m_journaling)
        return;
    // An entry is made once per record, so it keeps the state from before the first save or
    // deletion of the transaction; later calls do not overwrite it.
    auto found = m_journal.find(record.get());
    // An entry of a record that is gone may sit under the address a new record now has.
    if (found == m_journal.end() || found->record.lock() != record) {
        JournalEntry entry;
        entry.record = record;
        entry.wasNew = record->isNew;
        entry.wasDeleted = record->isDeleted;
        // A new record writes every column and its system columns are empty until its
        // first save, so only a stored record's need keeping (a bulk of new records then
        // costs little here). Its creation time never changes.
        if (!entry.wasNew) {
            entry.columns = QStringList(record->changedColumns.cbegin(), record->changedColumns.cend());
            entry.modifiedAt = record->values.value(modifiedAtColumn);
            entry.revision = record->values.value(revisionColumn);
        }
        // A bulk of saves (an import's) mostly journals records that nobody holds any more;
        // their entries have nothing to give back, and each would keep its record's memory.
        // Looking for them whenever the journal reaches twice the size costs little per save.
        const qsizetype size = m_journal.size();
        // True at 4096, 8192, 16384 and so on: a power of two shares no bit with the number below
        // it. 8192 & 8191 is 0, while 5000 & 4999 is 4992.
        if (size >= 4096 && (size & (size - 1)) == 0)
            m_journal.removeIf([](const auto &held) { return held.value().record.expired(); });
        // Inserted after the sweep, since removing entries may invalidate iterators. It also
        // replaces an entry left under a reused address.
        found = m_journal.insert(record.get(), std::move(entry));
    }
    // The inline file values before they become references to rows that the undo removes.
    if (const auto table = m_tables.constFind(record->tableName()); table != m_tables.constEnd()) {
        for (const Field &field : takingPartFiles(*record, table->table)) {
            // Runs on later calls too, so a file first chosen after the first save is also kept.
            // Only the first blob seen for each field is stored in the entry.
            const SQLiteValue value = record->values.value(field.name);
            const bool kept = std::any_of(found->files.cbegin(), found->files.cend(),
                                          [&](const auto &file) { return file.first == field.name; });
            if (value.kind() == SQLiteValue::Kind::blob && !kept)
                found->files.append({field.name, value});
        }
    }
}

// Gives records that somebody still holds the state the journal kept for them and passes over the
// others. It works on the records in memory and writes nothing to m_store.
void DatabaseSession::undoJournal()
{
    for (JournalEntry &entry : m_journal) {
        const RecordPointer held = entry.record.lock();
        if (!held)
            continue;
        BrevastolRecord &record = *held;
        // A record whose insert was undone is new again, so its next save inserts a row instead of
        // updating one that no longer exists.
        record.isNew = entry.wasNew;
        if (entry.wasNew) {
            for (const QString &column : {createdAtColumn, modifiedAtColumn, revisionColumn})
                record.values.insert(column, SQLiteValue::null());
        } else {
            record.values.insert(modifiedAtColumn, entry.modifiedAt);
            record.values.insert(revisionColumn, entry.revision);
        }
        // Only a deletion made since the entry was taken is reversed. deleteRecord() had the
        // session forget the record, so it has to be remembered again.
        if (record.isDeleted && !entry.wasDeleted) {
            record.isDeleted = false;
            remember(held);
        }
        for (const auto &[column, value] : std::as_const(entry.files)) {
            // An edit made after the save stays; only what the save itself put there goes.
            if (!record.changedColumns.contains(column))
                record.values.insert(column, value);
        }
        // Marked as changed so that the next save writes these columns again. This must follow the
        // loop above, which reads the changed columns as edits made after the save; marked
        // earlier, the journaled file fields would be skipped there.
        for (const QString &column : std::as_const(entry.columns))
            record.changedColumns.insert(column);
        // save() appends modifiedAt and revision to the changed columns itself; left in the set,
        // they would be named twice in one update.
        record.changedColumns.subtract(Schema::systemFieldNames());
        record.forgetLoadedAttachments();
        record.forgetRelationships();
    }
    m_journal.clear();
    advanceWriteGeneration();
}

// MARK: Attachments

bool DatabaseSession::hasAttachmentStore()
{
    return m_store->hasAttachmentStore();
}

void DatabaseSession::refuseOversizedAttachments(const BrevastolRecord &record, const Table &table)
{
    // All files are checked before externaliseAttachments() stores the first: when the second of
    // two is too large, neither has been stored.
    for (const Field &field : takingPartFiles(record, table)) {
        const SQLiteValue value = record.values.value(field.name);
        if (value.kind() != SQLiteValue::Kind::blob)
            continue;
        // Measures the whole stored blob, so the name kept beside the bytes counts too. A blob of
        // exactly largestAttachment passes.
        const qint64 size = value.asBlob().size();
        if (size <= largestAttachment)
            continue;
        const QString name = StoredFile::read(value.asBlob()).name;
        const QString subject = name.isEmpty() ? QStringLiteral("That file") : QStringLiteral("“") + name + QStringLiteral("”");
        const QString sentence = subject + QStringLiteral(" is ") + StoredFile::readableByteCount(size)
            + QStringLiteral(", and this application allows ") + StoredFile::readableByteCount(largestAttachment)
            + QStringLiteral(" for a single file. The limit is a project setting and can be raised.");
        throw BrevastolError(sentence);
    }
}

void DatabaseSession::externaliseAttachments(BrevastolRecord &record, const Table &table)
{
    const QList<Field> fields = takingPartFiles(record, table);
    // Without an attachment store the content stays inline in the row.
    if (fields.isEmpty() || !hasAttachmentStore())
        return;
    for (const Field &field : fields) {
        const SQLiteValue value = record.values.value(field.name);
        // A field that takes part but holds no blob was emptied, so the content stored for it goes
        // as well.
        if (value.kind() != SQLiteValue::Kind::blob) {
            // A record that was never written owns no content yet: there is nothing to remove.
            if (!record.isNew)
                m_store->removeAttachment(record.tableName(), record.id(), field.name);
            continue;
        }
        StoredFile file = StoredFile::read(value.asBlob());
        // An identifier without bytes is a reference to content stored earlier. Storing it again
        // would hand the store an empty file.
        if (file.blobIdentifier && file.bytes.isEmpty())
            continue;
        const QUuid stored = m_store->storeAttachment(file, record.tableName(), record.id(), field.name);
        // The size has to be taken before the bytes are cleared, or it would be 0. What stays in
        // the row is a small reference: the identifier, the size and the name, without the
        // content.
        file.storedSize = file.bytes.size();
        file.blobIdentifier = stored;
        file.bytes.clear();
        record.values.insert(field.name, SQLiteValue::blob(file.storage()));
    }
}

// Reads the column afresh from the row and, when it holds a reference, puts the bytes back inline.
// A read that fails with a BrevastolError gives null instead of throwing.
SQLiteValue DatabaseSession::loadAttachment(const QString &column, const BrevastolRecord &record)
{
    if (record.isNew || record.isDeleted)
        return SQLiteValue::null();
    const double started = queryObserver ? clockReading() : 0;
    SQLiteValue value;
    try {
        if (const std::optional<SQLiteRow> row = m_store->storedValues(record.tableName(), record.id(), {column}))
            value = row->value(0);
    } catch (const BrevastolError &) {
        return SQLiteValue::null();
    }
    // Reported before the content is fetched, so the time covers the read of the row alone.
    if (queryObserver)
        report(record.tableName(), QStringLiteral("attachment"), 1, clockReading() - started);
    if (value.kind() != SQLiteValue::Kind::blob)
        return value;
    StoredFile file = StoredFile::read(value.asBlob());
    if (!file.blobIdentifier || !hasAttachmentStore())
        return value;
    // If the fetch throws a BrevastolError or finds nothing, the reference itself is returned, and
    // the caller still has the file's name and size.
    std::optional<QByteArray> bytes;
    try {
        bytes = m_store->attachmentBytes(*file.blobIdentifier);
    } catch (const BrevastolError &) {
        return value;
    }
    if (!bytes)
        return value;
    // Dropping the identifier and the stored size turns the reference back into plain inline
    // content, the form it had before externaliseAttachments().
    file.bytes = *bytes;
    file.blobIdentifier.reset();
    file.storedSize.reset();
    return SQLiteValue::blob(file.storage());
}

} // namespace brevastol
