/*
 * Edits the data model held by the workspace. Apart from the two renames, an edit takes a copy of
 * the schema, changes the copy and hands it back through setSchema, so a half-made change is not
 * on view. The renames go through the project instead, because a name is also used outside the
 * model. Steps that can be undone call recordUndo before the first change, since the snapshot has
 * to hold the old state. The last two methods compare the current model with the saved one.
 */
#include "workspace/ProjectWorkspace.h"

#include "Data/ComputedFieldEngine.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Project/BrevastolProject.h"
#include "Forms/Application/ApplicationRuntime.h"

#include <QUuid>
#include <cmath>

namespace brevastol {

namespace {

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Keeps the order visibleTables gives, so comparing two of these lists notices a changed order as
// well as a changed name.
QStringList visibleTableNames(const Schema &schema)
{
    QStringList names;
    for (const Table &table : schema.visibleTables())
        names.append(table.name);
    return names;
}

} // namespace

std::optional<Table> ProjectWorkspace::table(const QString &withID) const
{
    return schema().tableWithId(withID);
}

// Finds a spot for a new table by walking a grid from (100, 100) until no visible table is near.
// Tables without a position take up no spot. The walk ends because the spots lie farther apart
// than a table can block: one table rules out at most one of them.
CanvasPoint ProjectWorkspace::freeCanvasPosition() const
{
    QList<CanvasPoint> taken;
    for (const Table &table : schema().visibleTables()) {
        if (table.canvasPosition)
            taken.append(*table.canvasPosition);
    }
    CanvasPoint candidate{100, 100};
    const auto isTaken = [&](const CanvasPoint &point) {
        return std::any_of(taken.cbegin(), taken.cend(), [&](const CanvasPoint &p) {
            // Both distances must be under 60 for a clash. A table at (150, 130) blocks (100,
            // 100), but one at (160, 100) does not, as its horizontal distance is exactly 60.
            return std::abs(p.x - point.x) < 60 && std::abs(p.y - point.y) < 60;
        });
    };
    // Rows of five spots 300 points apart, rows 260 points apart.
    while (isTaken(candidate)) {
        // x runs 100, 400, 700, 1000, 1300. At 1000 the test still holds and gives 1300; at 1300
        // it fails, and the next candidate is (100, 360).
        if (candidate.x < 1101) {
            candidate.x += 300;
        } else {
            candidate.x = 100;
            candidate.y += 260;
        }
    }
    return candidate;
}

// Adds a table with one required text field, selects it and returns a copy. The position is used
// as given, even if another table is there.
Table ProjectWorkspace::addTable(const CanvasPoint &at)
{
    recordUndo(QStringLiteral("Add Table"));
    QString name;
    // Takes the lowest free number: with table1 and table3 present, the new table becomes table2.
    for (int number = 1;; ++number) {
        name = QStringLiteral("table") + QString::number(number);
        if (!schema().table(name))
            break;
    }
    Field field;
    field.id = newIdentifier();
    field.name = QStringLiteral("name");
    field.type = FieldType::text;
    field.required = true;
    field.scale = 2;
    Table table;
    table.id = newIdentifier();
    table.name = name;
    table.fields = {field};
    table.canvasPosition = at;

    Schema schema = this->schema();
    schema.tables.append(table);
    setSchema(std::move(schema));
    setSelectedTableID(table.id);
    return table;
}

void ProjectWorkspace::deleteTable(const QString &id)
{
    // A copy, so the name is still at hand for the data tab after the table has left the schema.
    const std::optional<Table> found = table(id);
    if (!found)
        return;
    // One step: an Undo brings the table back with every relationship it had.
    recordUndo(QStringLiteral("Delete ") + found->name);
    // Each relationship takes its link table and the key fields it placed with it.
    for (const Relationship &relationship : schema().relationshipsInvolving(found->name))
        removeRelationship(relationship.id);

    // This copy has to be taken after the loop above. An earlier one would put back the
    // relationships, link tables and key fields just removed.
    Schema schema = this->schema();
    schema.tables.removeIf([&](const Table &table) { return table.id == id; });
    setSchema(std::move(schema));
    if (selectedTableID() == id)
        setSelectedTableID(std::nullopt);

    // Only the table's data goes out of sight: its scripts, the forms bound to it and the
    // reports over it stay, and so do their tabs.
    const EditorTab dataTab = EditorTab::data(found->name);
    QList<EditorTab> tabs = openTabs();
    tabs.removeAll(dataTab);
    setOpenTabs(std::move(tabs));
    if (activeTab() == dataTab)
        setActiveTab(EditorTab::schema());
}

void ProjectWorkspace::deleteRelationship(const QString &id)
{
    const auto found = std::find_if(schema().relationships.cbegin(), schema().relationships.cend(),
                                    [&](const Relationship &relationship) { return relationship.id == id; });
    // Checked before recordUndo, so an unknown id leaves no empty undo step behind.
    if (found == schema().relationships.cend())
        return;
    recordUndo(QStringLiteral("Delete Relationship"));
    removeRelationship(id);
}

// Does the removal without recording an undo step. That lets deleteTable take out several
// relationships within its own single step, while deleteRelationship records one first.
void ProjectWorkspace::removeRelationship(const QString &id)
{
    const auto found = std::find_if(schema().relationships.cbegin(), schema().relationships.cend(),
                                    [&](const Relationship &relationship) { return relationship.id == id; });
    if (found == schema().relationships.cend())
        return;
    // Copied because the steps below replace the schema that the iterator points into.
    const Relationship relationship = *found;
    if (relationship.joinTable) {
        Schema schema = this->schema();
        schema.tables.removeIf([&](const Table &table) { return table.name == *relationship.joinTable; });
        setSchema(std::move(schema));
    }
    if (relationship.foreignKeyField) {
        // Read afresh, so that the removal of a link table stored just above is kept.
        Schema schema = this->schema();
        const auto many = std::find_if(schema.tables.begin(), schema.tables.end(),
                                       [&](const Table &table) { return table.name == relationship.tableB; });
        if (many != schema.tables.end()) {
            // A plain field that happens to carry the name stays.
            many->fields.removeIf([&](const Field &field) {
                return field.name == *relationship.foreignKeyField && field.managedByRelationship;
            });
            setSchema(std::move(schema));
        }
    }
    Schema schema = this->schema();
    schema.relationships.removeIf([&](const Relationship &each) { return each.id == id; });
    setSchema(std::move(schema));
    if (selectedRelationshipID() == id)
        setSelectedRelationshipID(std::nullopt);
}

// An unknown id or an unchanged name ends here without an undo step. The wider snapshot scope
// covers the application too, as the project's rename can reach beyond the design.
void ProjectWorkspace::renameTable(const QString &id, const QString &to)
{
    const std::optional<Table> found = table(id);
    if (!found || found->name == to)
        return;
    const QString from = found->name;
    recordUndo(QStringLiteral("Rename ") + from, Snapshot::Scope::designAndApplication);
    try {
        const SchemaRename::Report report =
            withProject([&](BrevastolProject &project) { return project.renameTable(from, to); });
        reportRename(report, from, to);
    } catch (...) {
        showCurrentFailure();
    }
}

void ProjectWorkspace::renameField(const QString &name, const QString &inTable, const QString &to)
{
    if (name == to)
        return;
    recordUndo(QStringLiteral("Rename ") + name, Snapshot::Scope::designAndApplication);
    try {
        const SchemaRename::Report report =
            withProject([&](BrevastolProject &project) { return project.renameField(name, inTable, to); });
        reportRename(report, name, to);
    } catch (...) {
        showCurrentFailure();
    }
}

// Runs the edit on the table inside a copy of the schema and then stores the copy. An unknown id
// changes nothing. It records no undo step, so a caller that wants one must do so beforehand.
void ProjectWorkspace::updateTable(const QString &id, const std::function<void(Table &)> &edit)
{
    Schema schema = this->schema();
    const auto found = std::find_if(schema.tables.begin(), schema.tables.end(),
                                    [&](const Table &table) { return table.id == id; });
    if (found == schema.tables.end())
        return;
    edit(*found);
    setSchema(std::move(schema));
}

void ProjectWorkspace::moveTable(const QString &id, const CanvasPoint &to)
{
    updateTable(id, [&](Table &table) { table.canvasPosition = to; });
}

void ProjectWorkspace::setColorLabel(const QString &label, const QString &tableID)
{
    updateTable(tableID, [&](Table &table) { table.colorLabel = label; });
}

void ProjectWorkspace::clearColorLabel(const QString &tableID)
{
    updateTable(tableID, [](Table &table) { table.colorLabel.reset(); });
}

// Works out the stored values of one table again and reports progress to the console. Without a
// runtime, or without an engine in its session, it ends silently.
void ProjectWorkspace::recomputeComputedFields(const QString &tableName)
{
    if (!editingRuntime())
        ensureSession();
    // Keeps the runtime, and with it the session, alive while its records are worked out.
    const std::shared_ptr<ApplicationRuntime> runtime = editingRuntime();
    if (!runtime)
        return;
    try {
        ComputedFieldEngine *engine = runtime->session().computedFields();
        if (!engine)
            return;
        qint64 reported = 0;
        engine->recomputeAll(tableName, [&](qint64 done, qint64 total) {
            // Reports after at least 500 more records and at the end. With 1200 records counted
            // one by one, messages appear at 500, 1000 and 1200.
            if (done - reported < 500 && done != total)
                return;
            reported = done;
            appendConsole(ConsoleMessage::Kind::information,
                          QStringLiteral("Recomputing ") + tableName + QStringLiteral(": ") + QString::number(done)
                              + QStringLiteral(" of ") + QString::number(total));
        });
    } catch (...) {
        showCurrentFailure();
        return;
    }
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("“") + tableName + QStringLiteral("” is up to date."));
}

// Looks at relationships and visible table names only. A changed field type does not count here;
// isTableEdited notices that for a single table.
bool ProjectWorkspace::schemaDiffersFromSaved() const
{
    return schema().relationships != savedSchema().relationships
        || visibleTableNames(schema()) != visibleTableNames(savedSchema());
}

// Matches by name, not by id. After renaming a to b, both names count as edited: b has no saved
// table and a has no current one.
bool ProjectWorkspace::isTableEdited(const QString &name) const
{
    const std::optional<Table> now = schema().table(name);
    const std::optional<Table> saved = savedSchema().table(name);
    if (!now && !saved)
        return false;
    if (!now || !saved)
        return true;
    return !(*now == *saved);
}

} // namespace brevastol
