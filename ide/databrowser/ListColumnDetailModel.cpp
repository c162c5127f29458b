/*
 * Reads and rewrites one list object's columns through the sheet model it was given. Nothing is
 * kept here: a read takes a fresh copy of the object from the sheet, and an edit is a closure that
 * the sheet's update runs on the stored object. The choice lives in the sheet too, as a path and
 * not a position, so the edits that add, remove or re-point a column set the choice right after
 * the update. Positions are checked inside the closure, against the list as it is then.
 */
#include "databrowser/ListColumnDetailModel.h"

#include "FormModel/Look/FormBackground.h"
#include "Schema/Schema.h"
#include "databrowser/ListConfiguratorModel.h"

#include <QUuid>
#include <algorithm>

namespace brevastol {

QList<ListColumn> ListColumnDetailModel::columns() const
{
    const std::optional<FormObject> object = m_sheet.listObject();
    return object ? object->settings.columns.value_or(QList<ListColumn>()) : QList<ListColumn>();
}

// Finds the position by searching for the chosen path, the first match winning. A choice whose
// column has gone, say through an undo, gives nullopt just as no choice does.
std::optional<qsizetype> ListColumnDetailModel::chosenIndex() const
{
    const std::optional<QString> &chosen = m_sheet.chosenColumn();
    if (!chosen)
        return std::nullopt;
    const QList<ListColumn> shown = columns();
    for (qsizetype index = 0; index < shown.size(); ++index) {
        if (shown[index].path == *chosen)
            return index;
    }
    return std::nullopt;
}

QStringList ListColumnDetailModel::offeredPaths(const std::optional<QString> &keeping) const
{
    const std::optional<QString> tableName = m_sheet.listTable();
    const Schema &schema = m_sheet.schema();
    const std::optional<Table> table = tableName ? schema.table(*tableName) : std::nullopt;
    if (!table)
        return {};
    QStringList candidates;
    for (const Field &field : table->visibleFields())
        candidates.append(field.name);
    // A relationship is named differently from its two ends, so the side this table stands on
    // decides both the name and the other table. A field "city" reached through a relationship
    // named "customer" is offered as "customer.city".
    for (const Relationship &relationship : schema.relationshipsInvolving(table->name)) {
        const bool fromA = relationship.tableA == table->name;
        const QString &name = fromA ? relationship.nameFromA : relationship.nameFromB;
        const std::optional<Table> other = schema.table(fromA ? relationship.tableB : relationship.tableA);
        if (!other)
            continue;
        const QList<Field> fields = other->visibleFields();
        // A related table with nine visible fields offers the first six, one with four offers all
        // four.
        for (qsizetype index = 0; index < std::min<qsizetype>(fields.size(), relatedFieldLimit); ++index)
            candidates.append(name + QLatin1Char('.') + fields[index].name);
    }
    QStringList used;
    for (const ListColumn &column : columns())
        used.append(column.path);
    // A picker for an existing column passes that column's own path, which would otherwise count
    // as used and be missing from its own choices.
    if (keeping)
        used.removeAll(*keeping);
    QStringList offered;
    for (const QString &candidate : candidates) {
        if (!used.contains(candidate))
            offered.append(candidate);
    }
    return offered;
}

void ListColumnDetailModel::addColumn(const QString &path)
{
    const ListColumn column(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), path, std::nullopt,
                            newWidth);
    m_sheet.update([&column](FormObject &object) {
        // An object that never had columns holds no list at all, so the first column also brings
        // the list into being.
        QList<ListColumn> list = object.settings.columns.value_or(QList<ListColumn>());
        list.append(column);
        object.settings.columns = list;
    });
    // Chosen after the update, so that whoever hears of the new choice already finds its column in
    // the list.
    m_sheet.setChosenColumn(path);
}

void ListColumnDetailModel::removeChosen()
{
    const std::optional<qsizetype> index = chosenIndex();
    if (!index)
        return;
    // Worked out before the removal, while the chosen path still has a column. Of a, b and c,
    // removing a chooses b and removing c chooses a; removing the only column leaves nothing
    // chosen.
    std::optional<QString> next;
    for (const ListColumn &column : columns()) {
        if (column.path != m_sheet.chosenColumn()) {
            next = column.path;
            break;
        }
    }
    m_sheet.update([index](FormObject &object) {
        if (object.settings.columns && *index < object.settings.columns->size())
            object.settings.columns->removeAt(*index);
    });
    m_sheet.setChosenColumn(next);
}

void ListColumnDetailModel::moveColumn(qsizetype from, qsizetype to)
{
    m_sheet.update([from, to](FormObject &object) {
        if (!object.settings.columns)
            return;
        // A reference into the stored object, so the move happens in place. The target is the
        // final position: moving 0 to 2 turns a, b, c into b, c, a. The choice is a path and needs
        // no correction.
        QList<ListColumn> &list = *object.settings.columns;
        if (from < 0 || to < 0 || from >= list.size() || to >= list.size())
            return;
        list.move(from, to);
    });
}

// The common way in for the setters below. The edit is captured by reference, so it has to run
// before update returns. With a position out of range the edit is skipped, yet the sheet still
// signals a change.
void ListColumnDetailModel::change(qsizetype index, const std::function<void(ListColumn &)> &edit)
{
    m_sheet.update([index, &edit](FormObject &object) {
        if (!object.settings.columns || index < 0 || index >= object.settings.columns->size())
            return;
        edit((*object.settings.columns)[index]);
    });
}

void ListColumnDetailModel::setPath(qsizetype index, const QString &path)
{
    change(index, [&path](ListColumn &column) {
        // The title follows the path only while it is still the old path's default; a heading
        // someone typed stays. The test needs the old path, so it comes before the path is
        // overwritten.
        if (column.title == ListColumn::defaultTitle(column.path))
            column.title = ListColumn::defaultTitle(path);
        column.path = path;
    });
    m_sheet.setChosenColumn(path);
}

void ListColumnDetailModel::setTitle(qsizetype index, const QString &title)
{
    change(index, [&title](ListColumn &column) {
        // Clearing the heading brings the default back instead of storing an empty title.
        column.title = title.isEmpty() ? ListColumn::defaultTitle(column.path) : title;
    });
}

void ListColumnDetailModel::setSummary(qsizetype index, const std::optional<ListColumnSummary> &summary)
{
    change(index, [&summary](ListColumn &column) { column.summary = summary; });
}

void ListColumnDetailModel::setWidth(qsizetype index, double width)
{
    // Raises narrow widths only: 12 becomes 30, 250 stays 250.
    change(index, [width](ListColumn &column) { column.width = std::max(width, smallestWidth); });
}

void ListColumnDetailModel::setAlignment(qsizetype index, const std::optional<ObjectAlignment> &alignment)
{
    change(index, [&alignment](ListColumn &column) { column.alignment = alignment; });
}

void ListColumnDetailModel::setEditable(qsizetype index, bool editable)
{
    change(index, [editable](ListColumn &column) {
        column.isEditable = editable ? std::optional<bool>(true) : std::nullopt;
    });
}

void ListColumnDetailModel::setCustomColor(qsizetype index, bool custom)
{
    // Switching on keeps a color that is already there. Otherwise the start color depends on
    // whether the column is editable at this moment; changing that later leaves the stored color
    // alone.
    change(index, [custom](ListColumn &column) {
        if (!custom)
            column.backgroundColor.reset();
        else if (!column.backgroundColor)
            column.backgroundColor = column.isEditable.value_or(false) ? QStringLiteral("#FFFFFF")
                                                                       : QStringLiteral("#F2F2F5");
    });
}

void ListColumnDetailModel::setColor(qsizetype index, const QColor &color)
{
    change(index, [&color](ListColumn &column) { column.backgroundColor = FormBackground::hex(color); });
}

QString ListColumnDetailModel::emptyTitle() const
{
    return columns().isEmpty() ? QStringLiteral("No columns yet") : QStringLiteral("Nothing chosen");
}

QString ListColumnDetailModel::emptyDescription() const
{
    return columns().isEmpty() ? QStringLiteral("A list with no columns shows nothing. Add one below.")
                               : QStringLiteral("Pick a column on the left, or click a heading above.");
}

QString ListColumnDetailModel::editingFooter(const ListColumn &column)
{
    // The point is what offeredPaths puts between a relationship's name and a field, so it marks a
    // related column.
    if (column.path.contains(QLatin1Char('.')))
        return QStringLiteral("A column that follows a relationship shows another record's field, so typing here "
                              "would change something the row does not show.");
    return QStringLiteral(
        "Absent color means the list decides: an editable column looks like paper, a read-only one does not.");
}

QString ListColumnDetailModel::summaryTitle(const std::optional<ListColumnSummary> &summary)
{
    if (!summary)
        return QStringLiteral("None");
    switch (*summary) {
    case ListColumnSummary::sum: return QStringLiteral("Sum");
    case ListColumnSummary::count: return QStringLiteral("Count");
    case ListColumnSummary::average: return QStringLiteral("Average");
    case ListColumnSummary::minimum: return QStringLiteral("Smallest");
    case ListColumnSummary::maximum: return QStringLiteral("Largest");
    }
    return QStringLiteral("None");
}

} // namespace brevastol
