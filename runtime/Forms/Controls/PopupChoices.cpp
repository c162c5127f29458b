#include "Forms/Controls/PopupChoices.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "SQLite/SQLiteValue.h"
#include "Schema/Schema.h"

namespace brevastol {

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// The stored value as a label: an integer as its digits, a real in its shortest exact
// form (3 as 3.0), a text as it is, anything else as "". The id column holds the id's
// bytes, which no one can read: it is labelled with the id's text.
QString label(BrevastolRecord &record, const QString &field)
{
    if (field == QLatin1String("id"))
        return idText(record.id());
    return record.storedValue(field).textValue().value_or(QString());
}

QList<SoftControl::Choice> tableChoices(const QString &tableName, const ObjectSettings &settings,
                                        DatabaseSession &session)
{
    const QString labelField = settings.choiceLabelField(session.schema());
    QList<RecordPointer> records;
    try {
        records = session.records(Query(tableName, {}, {QueryOrder(labelField)}, PopupChoices::tableLimit));
    } catch (const std::exception &) {
        // A table that cannot be read offers nothing; the control simply shows no choices.
        return {};
    }
    QList<SoftControl::Choice> choices;
    choices.reserve(records.size());
    for (const RecordPointer &record : std::as_const(records))
        choices.append({label(*record, labelField), idText(record->id())});
    return choices;
}

} // namespace

QList<SoftControl::Choice> PopupChoices::of(const FormObject &object, DatabaseSession &session)
{
    const ObjectSettings &settings = object.settings;
    if (const std::optional<QList<ObjectSettings::Choice>> fixed = settings.fixedChoices()) {
        QList<SoftControl::Choice> choices;
        choices.reserve(fixed->size());
        for (const ObjectSettings::Choice &choice : *fixed)
            choices.append({choice.label, choice.value});
        return choices;
    }
    if (settings.choicesFromTable)
        return tableChoices(*settings.choicesFromTable, settings, session);
    return {};
}

} // namespace brevastol
