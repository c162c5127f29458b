/*
 * Translates between an object's stored settings and the tagged choices an inspector offers for
 * lists and record pickers. For a list, the source becomes a tag, and a chosen tag is written back
 * as either a binding or a table name. For a picker, the style, menu limit, label fields and forms
 * are handled, the forms depending on the table the picker draws from. Nothing is kept between
 * calls: functions work on the object, form and schema passed in, and an empty tag stands for no
 * choice.
 */
#include "inspector/ListGroups.h"

#include "Support/RuntimeText.h"

#include <algorithm>

namespace brevastol {

namespace {

// The prefixes keep a relationship and a table of the same name apart: "rel:orders" and
// "table:orders" are different choices.
const QString relationshipPrefix = QStringLiteral("rel:");
const QString tablePrefix = QStringLiteral("table:");

} // namespace

// Must spell tags exactly as sourceEntries does, or the current source would match no entry. A
// relationship is tagged by its property, not by the table it leads to.
QString ListGroups::tag(const ListSource &source)
{
    switch (source.kind) {
    case ListSource::Kind::nothing: return QString();
    case ListSource::Kind::table: return tablePrefix + source.table;
    case ListSource::Kind::relationship: return relationshipPrefix + source.property;
    }
    return QString();
}

QList<ListGroups::Entry> ListGroups::sourceEntries(const FormDefinition &form, const Schema &schema)
{
    const ListSource::Choices choices = ListSource::choices(form, schema);
    QList<Entry> entries{{T(QStringLiteral("Nothing")), QString()}};
    for (const ListSource::Relationship &relationship : choices.relationships)
        entries.append({T(QStringLiteral("%@ — this record only"), relationship.property),
                        relationshipPrefix + relationship.property});
    for (const QString &table : choices.tables)
        entries.append({T(QStringLiteral("%@ — whole table"), table), tablePrefix + table});
    return entries;
}

QString ListGroups::sourceTag(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    return tag(ListSource::of(object, form, schema));
}

// Leaves at most one of binding and listTable set. "rel:lines" sets the binding to "lines" and
// clears the table; "table:orders" does the reverse; a tag with neither prefix, such as the empty
// one, clears both. The columns go even when the tag names the present source, so changesSource
// has to be asked beforehand if they are to survive that.
void ListGroups::applySource(const QString &tag, FormObject &object)
{
    // The columns of the old records mean nothing to the new ones.
    object.settings.columns = QList<ListColumn>();
    if (tag.startsWith(relationshipPrefix)) {
        object.binding = tag.mid(relationshipPrefix.size());
        object.settings.listTable.reset();
        return;
    }
    object.binding.reset();
    if (tag.startsWith(tablePrefix))
        object.settings.listTable = tag.mid(tablePrefix.size());
    else
        object.settings.listTable.reset();
}

// Compares with the source as ListSource resolves it from object, form and schema, not with the
// raw settings.
bool ListGroups::changesSource(const QString &tag, const FormObject &object, const FormDefinition &form,
                               const Schema &schema)
{
    return tag != sourceTag(object, form, schema);
}

QString ListGroups::explanation(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    const ListSource source = ListSource::of(object, form, schema);
    switch (source.kind) {
    case ListSource::Kind::table: return T(QStringLiteral("Every row of %@."), source.table);
    case ListSource::Kind::relationship: return T(QStringLiteral("Only this record's rows, from %@."), source.table);
    case ListSource::Kind::nothing: break;
    }
    // For an object named "orders" the hint ends in form.orders.show(query).
    return QStringLiteral("Choose what the list shows first, then the columns. A script can also fill it with form.")
           + object.name + QStringLiteral(".show(query).");
}

// Three columns, one action and multiple selection give "3 columns · 1 action · several rows". The
// column count is present even at zero, while the other parts appear only when they apply.
QString ListGroups::listSummary(const FormObject &object)
{
    const ObjectSettings &settings = object.settings;
    QStringList parts;
    const qsizetype columns = settings.columns ? settings.columns->size() : 0;
    parts.append(columns == 1 ? T(QStringLiteral("1 column")) : T(QStringLiteral("%@ columns"), QString::number(columns)));
    const qsizetype actions = settings.rowActions ? settings.rowActions->size() : 0;
    if (actions > 0)
        parts.append(actions == 1 ? T(QStringLiteral("1 action")) : T(QStringLiteral("%@ actions"), QString::number(actions)));
    if (settings.reorderField)
        parts.append(T(QStringLiteral("drag to reorder by “%@”"), *settings.reorderField));
    if (settings.allowsMultipleSelection.value_or(false))
        parts.append(T(QStringLiteral("several rows")));
    return parts.join(QStringLiteral(" · "));
}

bool ListGroups::hasBarActions(const FormObject &object)
{
    if (!object.settings.rowActions)
        return false;
    return std::any_of(object.settings.rowActions->cbegin(), object.settings.rowActions->cend(),
                       [](const RowAction &action) { return action.inBar; });
}

RowActionEdge ListGroups::shownEdge(const FormObject &object)
{
    return object.settings.rowActionEdge.value_or(RowActionEdge::bottom);
}

QString ListGroups::edgeHelp(RowActionEdge edge)
{
    switch (edge) {
    case RowActionEdge::bottom: return T(QStringLiteral("Under the list"));
    case RowActionEdge::top: return T(QStringLiteral("Above the list"));
    case RowActionEdge::leading: return T(QStringLiteral("Down the left, symbols only"));
    case RowActionEdge::trailing: return T(QStringLiteral("Down the right, symbols only"));
    }
    return QString();
}

// Depends on the resolved source, so columns can be set up only once the list has a table or
// relationship to take them from.
bool ListGroups::canConfigure(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    return ListSource::of(object, form, schema).kind != ListSource::Kind::nothing;
}

QList<ListGroups::Entry> ListGroups::styleEntries()
{
    QList<Entry> entries;
    for (const RecordPickerStyle style : RecordPickerStyle::allCases())
        entries.append({T(style.displayName()), style.rawValue()});
    return entries;
}

RecordPickerStyle ListGroups::shownStyle(const ObjectSettings &settings)
{
    return settings.pickerStyle.value_or(RecordPickerStyle::automatic);
}

// The automatic style is stored as no value, which shownStyle reads back as automatic; settings
// left at the default thus carry no entry.
void ListGroups::setStyle(ObjectSettings &settings, RecordPickerStyle style)
{
    if (style == RecordPickerStyle::automatic)
        settings.pickerStyle.reset();
    else
        settings.pickerStyle = style;
}

// The limit matters only while the style is automatic. Choosing another style leaves a stored
// limit untouched, so it is back when automatic is chosen again.
bool ListGroups::showsMenuLimit(const ObjectSettings &settings)
{
    return shownStyle(settings) == RecordPickerStyle::automatic;
}

qint64 ListGroups::shownMenuLimit(const ObjectSettings &settings)
{
    // Limits the value on reading, because setMenuLimit stores what it is given: a number outside
    // the range is shown as the nearest bound.
    return std::clamp(settings.menuLimit.value_or(defaultMenuLimit), minimumMenuLimit, maximumMenuLimit);
}

QString ListGroups::menuLimitLabel(qint64 limit)
{
    return T(QStringLiteral("Menu up to %@ records"), QString::number(limit));
}

void ListGroups::setMenuLimit(ObjectSettings &settings, qint64 limit)
{
    // The default is stored as no value, so such an object follows defaultMenuLimit should that
    // constant change.
    if (limit == defaultMenuLimit)
        settings.menuLimit.reset();
    else
        settings.menuLimit = limit;
}

QList<ListGroups::Entry> ListGroups::tableChoices(const Schema &schema)
{
    return ValueGroups::tableEntries(schema, T(QStringLiteral("From the binding")));
}

// An explicitly chosen table wins over the binding, and if the schema lookup fails for it the
// binding is not tried instead. Otherwise the binding is followed from the form's table: on a form
// bound to "orders", a binding "customer" gives the table that relationship leads to. A null form,
// an unbound form or a binding that is no relationship gives no table.
std::optional<Table> ListGroups::pickerTable(const FormObject &object, const FormDefinition *form, const Schema &schema)
{
    if (object.settings.choicesFromTable)
        return schema.table(*object.settings.choicesFromTable);
    if (!object.binding || !form || !form->boundTable)
        return std::nullopt;
    const std::optional<RelationshipStep> step = schema.relationshipStep(*form->boundTable, *object.binding);
    if (!step)
        return std::nullopt;
    return schema.table(step->targetTable);
}

QList<ListGroups::Entry> ListGroups::fieldChoices(const Table &table, const QString &firstTitle)
{
    // The first entry has an empty tag, which setText turns back into an unset setting.
    QList<Entry> entries{{firstTitle, QString()}};
    entries.append(ValueGroups::labelFieldEntries(table));
    return entries;
}

QStringList ListGroups::formsShowingPickerTable(const FormObject &object, const FormDefinition *form,
                                                const Schema &schema, const QMap<QString, FormDefinition> &forms)
{
    const std::optional<Table> table = pickerTable(object, form, schema);
    if (!table)
        return {};
    QStringList names;
    for (const FormDefinition &each : forms) {
        // boundTable is optional, and an empty optional equals no name, so unbound forms drop out
        // here.
        if (each.boundTable == table->name)
            names.append(each.name);
    }
    // The map runs in the order of its keys, so the names are sorted on their own. The comparison
    // goes by character code, which puts capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

// When the picker has no table, or no form shows it, the first entry is the only one.
QList<ListGroups::Entry> ListGroups::formChoices(const FormObject &object, const FormDefinition *form,
                                                 const Schema &schema, const QMap<QString, FormDefinition> &forms,
                                                 const QString &firstTitle)
{
    QList<Entry> entries{{firstTitle, QString()}};
    for (const QString &name : formsShowingPickerTable(object, form, schema, forms))
        entries.append({name, name});
    return entries;
}

// Keeps an empty string out of the setting, so code that tests whether it is set, as openNote
// does, can take a value to mean a real choice.
void ListGroups::setText(std::optional<QString> &setting, const QString &tag)
{
    if (tag.isEmpty())
        setting.reset();
    else
        setting = tag;
}

QString ListGroups::openNote(const ObjectSettings &settings)
{
    return settings.openFormName ? T(QStringLiteral("A button beside the field opens the chosen record."))
                                 : T(QStringLiteral("No way to open the chosen record from here."));
}

} // namespace brevastol
