/*
 * Decides whether a name is taken for a table, a field or a form object. problem trims the name,
 * looks it up in the set that names picks for the subject and builds the refusal; isFree only asks
 * whether problem had an answer, so the two cannot disagree. The table and form object sets come
 * from elsewhere, while the field set is put together here.
 */
#include "ScriptTooling/ReservedNames.h"

#include "FormModel/FormScriptMembers.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ScriptNameCheck.h"

namespace brevastol {

const QSet<QString> &ReservedNames::tableNames()
{
    return ScriptNameCheck::databaseMembers();
}

const QSet<QString> &ReservedNames::fieldNames()
{
    // Built once, on the first call, from a copy of the system field names, so uniting the extra
    // ones leaves Schema's own set unchanged.
    static const QSet<QString> names = [] {
        QSet<QString> result = Schema::systemFieldNames();
        // Written by hand: a record member missing from this list would be reported as free.
        result.unite(QSet<QString>{QStringLiteral("isNew"),        QStringLiteral("save"),
                                   QStringLiteral("delete"),       QStringLiteral("lock"),
                                   QStringLiteral("unlock"),       QStringLiteral("lockedBy"),
                                   QStringLiteral("brevastolDescription"), QStringLiteral("toString"),
                                   QStringLiteral("__isRecord"),   QStringLiteral("__tableName"),
                                   QStringLiteral("__fieldNames"), QStringLiteral("__relationshipNames"),
                                   QStringLiteral("__record")});
        return result;
    }();
    return names;
}

const QSet<QString> &ReservedNames::formObjectNames()
{
    return FormScriptMembers::names();
}

const QSet<QString> &ReservedNames::names(Subject subject)
{
    switch (subject) {
    case Subject::table: return tableNames();
    case Subject::field: return fieldNames();
    case Subject::formObject: return formObjectNames();
    }
    // Reached only by a value outside the enum; a reference has to be returned, so the table names
    // stand in.
    return tableNames();
}

std::optional<QString> ReservedNames::problem(const QString &name, Subject subject)
{
    const QString trimmed = name.trimmed();
    if (!names(subject).contains(trimmed))
        return std::nullopt;
    QString thing;
    QString object;
    switch (subject) {
    case Subject::table:
        thing = QStringLiteral("A table");
        object = QStringLiteral("database");
        break;
    case Subject::field:
        thing = QStringLiteral("A field");
        object = QStringLiteral("record");
        break;
    case Subject::formObject:
        thing = QStringLiteral("An object");
        object = QStringLiteral("form");
        break;
    }
    // For a field " save " this begins: A field cannot be called “save”: record.save already means
    // something else.
    return thing + QStringLiteral(" cannot be called “") + trimmed + QStringLiteral("”: ") + object + u'.' + trimmed
        + QStringLiteral(" already means something else, so this one ")
        + QStringLiteral("could never be reached from a script.");
}

bool ReservedNames::isFree(const QString &name, Subject subject)
{
    return !problem(name, subject).has_value();
}

} // namespace brevastol
