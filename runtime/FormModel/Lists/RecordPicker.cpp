/*
 * Makes the decisions of a related-record field from values handed in, without running a query
 * itself. searchQuery() is the base of countQuery(), so the records listed and the number counted
 * follow the same conditions. That number and the number shown are what overflowText() needs for
 * its note.
 */
#include "FormModel/Lists/RecordPicker.h"

#include "Schema/Table.h"
#include "Support/DateParsing.h"

namespace brevastol::RecordPicker {

QString labelField(const Table &table)
{
    const QList<Field> fields = table.visibleFields();
    for (const Field &field : fields) {
        if (field.type == FieldType::text && field.required)
            return field.name;
    }
    for (const Field &field : fields) {
        if (field.type == FieldType::text)
            return field.name;
    }
    return QStringLiteral("id");
}

RecordPickerStyle resolvedStyle(const std::optional<RecordPickerStyle> &configured, qint64 recordCount,
                                const std::optional<qint64> &menuLimit)
{
    if (configured && *configured != RecordPickerStyle::automatic)
        return *configured;
    // A limit of 0 or -5 is raised to 1, so two candidates already bring the search face. With no
    // limit set, 50 candidates still give a menu and 51 the search face.
    const qint64 limit = menuLimit ? std::max<qint64>(*menuLimit, 1) : defaultMenuLimit;
    return recordCount > limit ? RecordPickerStyle::search : RecordPickerStyle::menu;
}

std::optional<QString> overflowText(qint64 total, qint64 shown)
{
    // A total of 20 with 8 shown leaves 12 for the note. A total equal to or below the number
    // shown gives zero or a negative difference, and so no note.
    const qint64 hidden = total - shown;
    if (hidden < 1)
        return std::nullopt;
    return QStringLiteral("… and ") + QString::number(hidden) + QStringLiteral(" more — keep typing, or open the list");
}

Query searchQuery(const QString &table, bool isSearchable, const QString &labelField,
                  const std::optional<QString> &detailField, const QString &text, const std::optional<qint64> &limit)
{
    Query query(table, {}, {QueryOrder{labelField, false}}, limit);
    // Spaces and tabs go; a line break typed into the field is part of what is searched.
    const QString trimmed = DateParsing::trimmedOfBlanks(text);
    // Text of nothing but blanks returns before any condition is added, so the query covers the
    // whole table in label order, up to the limit.
    if (trimmed.isEmpty())
        return query;
    if (isSearchable) {
        query.searchText = trimmed;
        return query;
    }
    // One match in this group is enough, so a record is found by its label or by its detail.
    // Without a detail field the group holds the label condition alone.
    QList<QueryCondition> either{QueryCondition::comparison(labelField, QueryOperator::beginsWith, QVariant(trimmed))};
    if (detailField && !detailField->isEmpty())
        either.append(QueryCondition::comparison(*detailField, QueryOperator::beginsWith, QVariant(trimmed)));
    query.conditions.append(QueryCondition::any(either));
    return query;
}

Query countQuery(const QString &table, bool isSearchable, const QString &labelField,
                 const std::optional<QString> &detailField, const QString &text)
{
    Query query = searchQuery(table, isSearchable, labelField, detailField, text, std::nullopt);
    // The order has no influence on how many records match. The limit is left out as well, since a
    // count held to the dropdown's limit could not tell how many matches are hidden.
    query.orders.clear();
    return query;
}

} // namespace brevastol::RecordPicker
