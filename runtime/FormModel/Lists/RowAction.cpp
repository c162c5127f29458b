/*
 * Builds the default row actions, carries an action to and from JSON, and derives a script's file
 * name and the columns a duplicate copies. toJson() and read() mirror each other key by key, so a
 * new field has to be added to both or it is lost on the way. fromJson() is the entry for a bare
 * JSON value and hands over to read(), which callers that already hold a reader can use directly.
 */
#include "FormModel/Lists/RowAction.h"

#include "FormModel/FormReading.h"
#include "FormModel/ScriptFileName.h"
#include "Schema/OptionalText.h"
#include "Schema/Schema.h"
#include "Schema/Table.h"

namespace brevastol {

std::optional<QString> RowAction::scriptFile(const QString &objectName) const
{
    if (kind != Kind::script || !scriptName || scriptName->isEmpty())
        return std::nullopt;
    // Both names are joined unescaped, so each has to be usable by itself. "orders" and "archive"
    // give "orders.archive.js".
    if (!ScriptFileName::isUsable(objectName) || !ScriptFileName::isUsable(*scriptName))
        return std::nullopt;
    return objectName + QLatin1Char('.') + *scriptName + QStringLiteral(".js");
}

QList<RowAction> RowAction::standard()
{
    // Title and symbol stay absent so that effectiveTitle() and effectiveSymbol() follow the
    // kind's defaults. As the ids are fresh and equality includes them, the results of two calls
    // do not compare equal.
    return {RowAction(QUuid::createUuid(), Kind::new_, std::nullopt, std::nullopt, true, true),
            RowAction(QUuid::createUuid(), Kind::duplicate, std::nullopt, std::nullopt, true, true),
            RowAction(QUuid::createUuid(), Kind::delete_, std::nullopt, std::nullopt, true, true)};
}

QStringList RowAction::columnsToCopy(const Table &table, const Schema &)
{
    // Names are collected first and then filtered out of allColumns(), which keeps that order. Of
    // the fields name, code (unique) and total (computed), only name would remain.
    QSet<QString> leftOut = Schema::systemFieldNames();
    for (const Field &field : table.fields)
        if (field.unique || field.isComputed())
            leftOut.insert(field.name);
    QStringList names;
    for (const Field &column : Schema::allColumns(table))
        if (!leftOut.contains(column.name))
            names << column.name;
    return names;
}

QJsonObject RowAction::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), FormCoding::uuidToJson(id)},
        {QStringLiteral("kind"), kind.toJson()},
        {QStringLiteral("inBar"), inBar},
        {QStringLiteral("inMenu"), inMenu},
    };
    // Absent has a meaning of its own for several of these: no title means the kind's title, no
    // asks means yes, and no needsSelection leaves the choice to the kind. Writing a default here
    // would freeze it into the stored action.
    insertIfPresent(object, QStringLiteral("title"), title);
    insertIfPresent(object, QStringLiteral("symbolName"), symbolName);
    insertIfPresent(object, QStringLiteral("formName"), formName);
    insertIfPresent(object, QStringLiteral("scriptName"), scriptName);
    insertIfPresent(object, QStringLiteral("asks"), asks);
    insertIfPresent(object, QStringLiteral("needsSelection"), needsSelection);
    return object;
}

RowAction RowAction::read(const JsonReader &reader)
{
    RowAction action;
    // The id, kind, inBar and inMenu are read without the optional readers, matching the four
    // members toJson() writes unconditionally.
    action.id = FormCoding::readUuid(reader.member(QStringLiteral("id")));
    action.kind = Kind::read(reader.member(QStringLiteral("kind")));
    action.title = reader.optionalString(QStringLiteral("title"));
    action.symbolName = reader.optionalString(QStringLiteral("symbolName"));
    action.inBar = reader.boolean(QStringLiteral("inBar"));
    action.inMenu = reader.boolean(QStringLiteral("inMenu"));
    action.formName = reader.optionalString(QStringLiteral("formName"));
    action.scriptName = reader.optionalString(QStringLiteral("scriptName"));
    action.asks = reader.optionalBoolean(QStringLiteral("asks"));
    action.needsSelection = reader.optionalBoolean(QStringLiteral("needsSelection"));
    return action;
}

RowAction RowAction::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
