/*
 * Carries out the commands of one table card, holding only the table's id and, for a rename, the
 * draft name. Commands look the table up or change it through ProjectWorkspace by that id, so no
 * copy of the table is kept here to fall out of date. Adding or removing fields records an undo
 * step and then edits the table in a callback given to updateTable(). A rename goes from
 * startRenaming() through setDraftName() to commitRename() or cancelRenaming(), and
 * editingNameChanged tells the card when editing begins and ends.
 */
#include "schemadesigner/TableCardModel.h"

#include "Schema/Schema.h"
#include "schemadesigner/FieldNames.h"
#include "workspace/EditorTab.h"
#include "workspace/FieldEditorRequest.h"
#include "workspace/ProjectWorkspace.h"

#include <QUuid>
#include <algorithm>

namespace brevastol {

namespace {

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// White space at either end goes; line breaks are kept, as a name never holds one anyway
// and the project then refuses it with its own sentence.
QString trimmedOfSpaces(const QString &text)
{
    // Line breaks do not count as space here, so trimming also stops at one: " Orders \n" becomes
    // "Orders \n". Text made only of spaces ends with start equal to end and gives an empty
    // string.
    const auto isSpace = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

TableCardModel::TableCardModel(ProjectWorkspace &workspace, QString tableID, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_tableID(std::move(tableID))
{
}

std::optional<Table> TableCardModel::table() const
{
    return m_workspace.table(m_tableID);
}

QString TableCardModel::typeAbbreviation(FieldType type)
{
    // There is no default case, so compilers that check enum switches can point out a new type
    // without an abbreviation. The empty string after the switch serves only values outside the
    // list.
    switch (type) {
    case FieldType::text: return QStringLiteral("Text");
    case FieldType::integer: return QStringLiteral("Int");
    case FieldType::decimal: return QStringLiteral("Dec");
    case FieldType::amount: return QStringLiteral("Amount");
    case FieldType::date: return QStringLiteral("Date");
    case FieldType::time: return QStringLiteral("Time");
    case FieldType::timestamp: return QStringLiteral("Stamp");
    case FieldType::boolean: return QStringLiteral("Yes/No");
    case FieldType::image: return QStringLiteral("Image");
    case FieldType::file: return QStringLiteral("File");
    case FieldType::uuid: return QStringLiteral("ID");
    }
    return {};
}

QString TableCardModel::fieldCountText(qsizetype visibleFields, bool compact)
{
    return QString::number(visibleFields) + (compact ? QStringLiteral(" fields") : QString());
}

double TableCardModel::cardHeight(qsizetype visibleFields, bool compact)
{
    if (compact)
        return headerHeight;
    // Header, divider, rows, divider, button. Three fields give 36 + 1 + 78 + 1 + 30 = 146; no
    // fields still reserve one row for the placeholder, giving 94. TableCardView places its rows
    // and button by the same sum, so both must change together.
    return headerHeight + 1 + rowHeight * double(std::max<qsizetype>(visibleFields, 1)) + 1 + addButtonHeight;
}

void TableCardModel::addField()
{
    const std::optional<Table> found = table();
    if (!found)
        return;
    const QList<Field> visible = found->visibleFields();
    // The last visible field is passed on, not the end of the list, so the new field lands
    // directly behind it even if other entries follow.
    addField(visible.isEmpty() ? std::nullopt : std::optional<Field>(visible.last()));
}

void TableCardModel::addField(const std::optional<Field> &after)
{
    const std::optional<Table> found = table();
    if (!found)
        return;
    Field field;
    field.id = newIdentifier();
    field.name = FieldNames::newFieldName(m_workspace.schema(), found->name);
    field.type = FieldType::text;
    field.scale = 2;
    // The undo step comes before the edit, and after the checks, so a missing table leaves no
    // empty step behind.
    m_workspace.recordUndo(QStringLiteral("Add Field"));
    m_workspace.updateTable(m_tableID, [&](Table &edited) {
        // The position is looked up by id inside the callback, in the list being edited, because
        // an iterator or index from the copy above would not belong to it.
        const auto place = after ? std::find_if(edited.fields.begin(), edited.fields.end(),
                                                [&](const Field &each) { return each.id == after->id; })
                                 : edited.fields.end();
        if (place == edited.fields.end())
            edited.fields.append(field);
        else
            edited.fields.insert(std::next(place), field);
    });
    // Sent after the field has been added, so the request names a field the table already
    // contains. The last value is true for a new field and false in editField().
    m_workspace.setFieldEditorRequest(FieldEditorRequest{m_tableID, field.id, true});
}

void TableCardModel::addBlock(const FieldBlocks::Block &block)
{
    const std::optional<Table> found = table();
    if (!found || block.fields.isEmpty())
        return;
    // The names are worked out for the whole block at once and matched to the blueprints by index,
    // so there must be one for each blueprint.
    const QStringList names = FieldNames::blockFieldNames(m_workspace.schema(), found->name, block);
    QList<Field> fields;
    for (qsizetype i = 0; i < block.fields.size(); ++i) {
        const FieldBlocks::Blueprint &blueprint = block.fields.at(i);
        Field field;
        field.id = newIdentifier();
        field.name = names.at(i);
        field.type = blueprint.type;
        field.required = blueprint.required;
        field.scale = blueprint.scale;
        fields.append(field);
    }
    m_workspace.recordUndo(QStringLiteral("Add ") + block.name);
    // All fields go in with a single update after a single undo step, so the block is undone as
    // one.
    m_workspace.updateTable(m_tableID, [&](Table &edited) { edited.fields.append(fields); });
}

void TableCardModel::editField(const Field &field)
{
    m_workspace.setFieldEditorRequest(FieldEditorRequest{m_tableID, field.id, false});
}

void TableCardModel::removeField(const Field &field)
{
    // Checked here as well as in the menu, since the table may have changed after the menu was
    // built.
    if (!canRemoveField())
        return;
    m_workspace.recordUndo(QStringLiteral("Remove Field"));
    m_workspace.updateTable(m_tableID,
                            [&](Table &edited) { edited.fields.removeIf([&](const Field &each) { return each.id == field.id; }); });
}

bool TableCardModel::canRemoveField() const
{
    const std::optional<Table> found = table();
    // Counts visible fields only: with two, one may go; with one or none, or when the table is
    // gone, removal is refused.
    return found && found->visibleFields().size() >= 2;
}

void TableCardModel::setEditingName(bool editing)
{
    // The signal is sent only on a real change, so the card does not build or remove its editor
    // twice.
    if (m_editingName == editing)
        return;
    m_editingName = editing;
    emit editingNameChanged();
}

void TableCardModel::startRenaming()
{
    const std::optional<Table> found = table();
    if (!found)
        return;
    // The draft is set before editing begins, because the card reads it while handling
    // editingNameChanged.
    m_draftName = found->name;
    setEditingName(true);
}

void TableCardModel::commitRename()
{
    if (!m_editingName)
        return;
    // Editing ends before anything else. Removing the editor can make it lose focus and call
    // commitRename() again, and that second call then returns at the check above.
    setEditingName(false);
    const std::optional<Table> found = table();
    const QString name = trimmedOfSpaces(m_draftName);
    if (!found || name.isEmpty() || name == found->name)
        return;
    m_workspace.renameTable(m_tableID, name);
}

void TableCardModel::cancelRenaming()
{
    setEditingName(false);
}

void TableCardModel::showData()
{
    if (const std::optional<Table> found = table())
        m_workspace.openTab(EditorTab::data(found->name));
}

void TableCardModel::setColor(const std::optional<QString> &label)
{
    m_workspace.updateTable(m_tableID, [&](Table &edited) { edited.colorLabel = label; });
}

void TableCardModel::deleteTable()
{
    m_workspace.deleteTable(m_tableID);
}

} // namespace brevastol

#include "moc_TableCardModel.cpp"
