// The sample-data generator: plans, fills, previews, emptying and counting.
#include "Transfer/SampleData/SampleData.h"

#include "Data/BrevastolRecord.h"
#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

#include <QJsonValue>

#include <algorithm>

namespace brevastol {

namespace {

// Progress is reported after records 200, 400 and so on; the callers add a closing report with the
// full count.
constexpr qint64 reportEvery = 200;

// In a one-to-many relationship tableA is the "one" side and tableB the "many" side, the same
// reading parents() uses. A table linked to itself counts as having children.
bool hasChildren(const QString &tableName, const Schema &schema)
{
    return std::any_of(schema.relationships.cbegin(), schema.relationships.cend(), [&](const Relationship &relationship) {
        return relationship.kind == Relationship::Kind::oneToMany && relationship.tableA == tableName;
    });
}

// How a sample value reads in the sheet's preview.
QString displayText(const SQLiteValue &value, const Field &field)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::text:
        return value.asText();
    case SQLiteValue::Kind::null:
        return QString();
    case SQLiteValue::Kind::blob:
        if (field.type == FieldType::uuid) {
            // A blob that cannot be read as a UUID falls through and is shown by its size.
            if (const auto id = UUIDStorage::uuid(value.asBlob()))
                return UUIDStorage::text(*id);
        }
        // Here the size is that of the content StoredFile::read returns, not of the whole stored
        // blob. The division drops the remainder, so 1536 bytes read "1 KB" and anything under
        // 1024 bytes "0 KB".
        if (field.type == FieldType::image || field.type == FieldType::file)
            return QString::number(StoredFile::read(value.asBlob()).size() / 1024) + QStringLiteral(" KB");
        return QString::number(value.asBlob().size() / 1024) + QStringLiteral(" KB");
    case SQLiteValue::Kind::real: {
        // The scale is held between 0 and 17 decimals: with scale 2, 3.14159 reads "3.14", and a
        // negative scale shows no decimals.
        const int scale = int(std::max<qint64>(field.scale, 0));
        return QString::asprintf("%.*f", std::min(scale, 17), value.asReal());
    }
    case SQLiteValue::Kind::integer:
        break;
    }
    const qint64 number = value.asInteger();
    if (field.type == FieldType::amount) {
        // In the field's own minor units: an amount of scale 0 is whole units.
        return FieldCodec::amountText(number, field.scale);
    }
    if (field.type == FieldType::boolean)
        return number == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
    return QString::number(number);
}

} // namespace

// MARK: Plans

QJsonObject SampleData::Plan::toJson() const
{
    QJsonObject countsObject;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        countsObject.insert(it.key(), it.value());
    // The seed is written as text because a JSON number read as a double is exact only up to 2^53,
    // while the seed uses all 64 bits. read() expects the same form.
    return {
        {QStringLiteral("counts"), countsObject},
        {QStringLiteral("makesPictures"), makesPictures},
        {QStringLiteral("makesDocuments"), makesDocuments},
        {QStringLiteral("seed"), QString::number(seed)},
        {QStringLiteral("language"), RuntimeText::languageToJson(language)},
    };
}

// Lets JsonReader's failures pass to the caller; fromJson is the entry point that turns them into
// an error for the user.
SampleData::Plan SampleData::Plan::read(const JsonReader &reader)
{
    Plan plan;
    const JsonReader countsMember = reader.member(QStringLiteral("counts"));
    if (!countsMember.value().isObject())
        countsMember.fail(QStringLiteral("the counts are an object of table names and numbers"));
    const QJsonObject countsObject = countsMember.value().toObject();
    for (auto it = countsObject.begin(); it != countsObject.end(); ++it)
        plan.counts.insert(it.key(), countsMember.integer(it.key()));
    plan.makesPictures = reader.boolean(QStringLiteral("makesPictures"));
    plan.makesDocuments = reader.boolean(QStringLiteral("makesDocuments"));
    const JsonReader seedMember = reader.member(QStringLiteral("seed"));
    bool valid = false;
    plan.seed = seedMember.string().toULongLong(&valid);
    if (!valid)
        seedMember.fail(QStringLiteral("the seed is a whole number from 0 to 18446744073709551615, written as text"));
    const JsonReader languageMember = reader.member(QStringLiteral("language"));
    const auto language = RuntimeText::languageFromRawValue(languageMember.string());
    // fail() has to leave the function, because the optional is dereferenced right after.
    if (!language)
        languageMember.fail(QStringLiteral("“%1” is not a language code").arg(languageMember.string()));
    plan.language = *language;
    return plan;
}

SampleData::Plan SampleData::Plan::fromJson(const QJsonValue &json)
{
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This sample-data plan could not be read."), {}, failure.description);
    }
}

SampleData::Plan SampleData::suggestedPlan(const Schema &schema)
{
    Plan plan;
    for (const Table &table : schema.visibleTables()) {
        const qsizetype parentCount = parents(table.name, schema).size();
        const bool children = hasChildren(table.name, schema);
        qint64 count = 800;
        if (parentCount == 0)
            count = children ? 25 : 60;
        else if (parentCount == 1)
            count = children ? 200 : 400;
        plan.counts.insert(table.name, count);
    }
    plan.makesPictures = true;
    plan.makesDocuments = false;
    plan.seed = 20260826;
    plan.language = RuntimeText::Language::english;
    return plan;
}

// MARK: Order and links

QList<Relationship> SampleData::parents(const QString &tableName, const Schema &schema)
{
    QList<Relationship> result;
    for (const Relationship &relationship : schema.relationships) {
        if (relationship.kind == Relationship::Kind::oneToMany && relationship.tableB == tableName)
            result.append(relationship);
    }
    return result;
}

// Works in rounds, each adding the tables whose parents were all placed in earlier rounds. If A is
// the parent of B and B of C, the rounds are A, then B, then C. fill relies on this order to find
// parent ids when it reaches a child.
QStringList SampleData::fillOrder(const Schema &schema)
{
    QStringList remaining;
    for (const Table &table : schema.visibleTables())
        remaining.append(table.name);
    QStringList result;
    while (!remaining.isEmpty()) {
        QStringList ready;
        for (const QString &name : std::as_const(remaining)) {
            const QList<Relationship> links = parents(name, schema);
            const bool isReady = std::all_of(links.cbegin(), links.cend(), [&](const Relationship &link) {
                // A table that is its own parent may still be placed; otherwise it would wait for
                // itself forever.
                return link.tableA == name || result.contains(link.tableA);
            });
            if (isReady)
                ready.append(name);
        }
        // Without this the loop would never end, since a round with nothing ready removes nothing.
        // Two tables that are each other's parent end up here.
        if (ready.isEmpty()) {
            QStringList names = remaining;
            std::sort(names.begin(), names.end());
            throw BrevastolError(
                QStringLiteral("These tables point at each other in a circle, so there is no order in which they can be filled: %@."),
                {names.join(QStringLiteral(", "))});
        }
        result += ready;
        for (const QString &name : std::as_const(ready))
            remaining.removeOne(name);
    }
    return result;
}

// Shared by fill and preview, so that the preview shows the same fields that are filled. Computed
// fields, those managed by a relationship and system fields are left out.
bool SampleData::mayWrite(const Field &field)
{
    return !field.computation && !field.managedByRelationship && !Schema::systemFieldNames().contains(field.name);
}

// MARK: Filling

qint64 SampleData::fill(DatabaseSession &session, const Schema &schema, const Plan &plan, const FillReport &report)
{
    // One Dice serves the whole run, table by table, record by record and field by field. Adding
    // or reordering a draw changes the data that a given seed produces from that point on.
    Dice dice(plan.seed);
    const QStringList order = fillOrder(schema);
    const QList<Table> visible = schema.visibleTables();

    // Unique values continue after the records a table already holds, so that a second
    // fill does not repeat the first one's numbers.
    const bool numbersUniqueValues = std::any_of(visible.cbegin(), visible.cend(), [&](const Table &table) {
        return plan.counts.value(table.name) >= 1
            && std::any_of(table.fields.cbegin(), table.fields.cend(),
                           [](const Field &field) { return field.unique && mayWrite(field); });
    });
    // Counted before anything is created, and only if a table to be filled has a writable unique
    // field. With 60 records already held, that table's numbering goes on from 60.
    const QMap<QString, qint64> held = numbersUniqueValues ? rowCounts(session, schema) : QMap<QString, qint64>();

    qint64 total = 0;
    session.transaction([&] {
        QMap<QString, QList<SQLiteValue>> created;
        for (const QString &name : order) {
            const qint64 planned = plan.counts.value(name, 0);
            if (planned < 1)
                continue;
            const auto found = std::find_if(visible.cbegin(), visible.cend(), [&](const Table &t) { return t.name == name; });
            if (found == visible.cend())
                continue;
            // Refers into visible, which has to outlive the loop.
            const Table &table = *found;
            const QList<Relationship> links = parents(name, schema);
            const SenseFields sense(table);
            QList<Field> writable;
            for (const Field &field : table.fields) {
                if (mayWrite(field))
                    writable.append(field);
            }
            // A table that rowCounts could not count is missing from the map and is numbered from
            // 0.
            const qint64 numberedFrom = held.value(name, 0);

            QList<SQLiteValue> ids;
            ids.reserve(qsizetype(planned));
            for (qint64 k = 0; k < planned; ++k) {
                const RecordPointer record = session.create(name);
                for (const Field &field : std::as_const(writable))
                    record->setStoredValue(value(field, table, k, plan, dice, numberedFrom), field.name);
                for (const Relationship &link : links) {
                    if (!link.foreignKeyField)
                        continue;
                    // Only parents created in this run are linked to. A parent table planned at 0
                    // leaves the link unset, even if it already holds records, and so does a
                    // table's link to itself, as its ids are stored only after its last record.
                    const QList<SQLiteValue> parentIds = created.value(link.tableA);
                    if (parentIds.isEmpty())
                        continue;
                    // The index is capped at the last parent, so a draw equal to the size cannot
                    // read past the list.
                    const qint64 index = std::min<qint64>(dice.skewed(parentIds.size()), parentIds.size() - 1);
                    record->setStoredValue(parentIds.at(qsizetype(index)), *link.foreignKeyField);
                }
                // Runs after all fields are set, since it adjusts values already in the record,
                // and before the save, so the adjusted ones are stored. It needs both a start and
                // a due field.
                if (sense.startField && sense.dueField)
                    applySense(*record, sense, dice);
                session.save(record);
                ids.append(record->storedValue(QStringLiteral("id")));
                ++total;
                if (report && k % reportEvery == reportEvery - 1)
                    report(name, k + 1, planned);
            }
            // Stored once the table is complete, for the child tables later in the order to draw
            // from.
            created.insert(name, ids);
            if (report)
                report(name, planned, planned);
        }
    });
    return total;
}

// Needs no session and writes nothing. It starts a fresh Dice from the plan's seed, so the same
// plan shows the same rows each time. They need not equal the rows fill writes, because fill also
// draws for links and for the tables filled earlier.
QList<QMap<QString, QString>> SampleData::preview(const Table &table, const Schema &, const Plan &plan, qint64 rows)
{
    QList<QMap<QString, QString>> result;
    Dice dice(plan.seed);
    for (qint64 i = 0; i < rows; ++i) {
        QMap<QString, QString> row;
        for (const Field &field : table.fields) {
            if (mayWrite(field))
                row.insert(field.name, displayText(value(field, table, i, plan, dice), field));
        }
        result.append(row);
    }
    return result;
}

// MARK: Emptying and counting

qint64 SampleData::empty(DatabaseSession &session, const QString &tableName, const EmptyReport &report)
{
    // The records are fetched in full before the first delete, so the loop walks a fixed list and
    // the count stays valid for the reports. 450 records are reported at 200, 400 and, after the
    // transaction, 450; an empty table still gets its closing report of 0 of 0.
    const QList<RecordPointer> records = session.records(Query(tableName));
    const qint64 count = records.size();
    session.transaction([&] {
        for (qint64 k = 0; k < count; ++k) {
            session.deleteRecord(records.at(qsizetype(k)));
            if (report && k % reportEvery == reportEvery - 1)
                report(k + 1, count);
        }
    });
    if (report)
        report(count, count);
    return count;
}

// A table missing from the result means its count failed, not that it is empty; an empty one is
// present with 0.
QMap<QString, qint64> SampleData::rowCounts(DatabaseSession &session, const Schema &schema)
{
    QMap<QString, qint64> counts;
    for (const Table &table : schema.visibleTables()) {
        try {
            counts.insert(table.name, session.count(Query(table.name)));
        } catch (const std::exception &) {
            // A table that cannot be counted is left out; the others still are.
        }
    }
    return counts;
}

} // namespace brevastol
