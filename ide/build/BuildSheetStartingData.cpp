/*
 * Carries out the build sheet's starting-data choice and counts the rows behind it. A setter
 * copies the workspace's value, alters the copy and hands it back through assign; no copy is kept
 * here, and the workspace's signal comes out again as changed. Counting goes another way:
 * countRows starts a job on a pool thread with its own connection, and the finished handler stores
 * the resulting map, from which the texts and sums are read.
 */
#include "build/BuildSheetStartingData.h"

#include "Data/DatabaseSession.h"
#include "Migration/DatabaseOpening.h"
#include "Project/BrevastolProject.h"
#include "Project/StartingDataBuilder.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"
#include "workspace/ProjectWorkspace.h"

#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace brevastol {

namespace {

// Ids, not names, because toggle and isTicked look tables up by id.
QSet<QString> visibleIdentities(const Schema &schema)
{
    QSet<QString> identities;
    for (const Table &table : schema.visibleTables())
        identities.insert(table.id);
    return identities;
}

// On a thread of the pool: the connection is its own and closes when the count is done.
QMap<QString, qint64> countOnOwnConnection(const QString &path, const Schema &schema,
                                           const std::optional<DatabaseKey> &key)
{
    // A missing file has no rows; making an empty one here would race the workspace, which
    // may be creating and migrating the very same file for a save.
    if (!QFileInfo::exists(path))
        return {};
    // An exception that left this function would be kept in the future and thrown again by
    // result() in countRows; it becomes an empty map instead.
    try {
        const std::shared_ptr<DatabaseSession> session = DatabaseOpening::openAsItIs(path, schema, key);
        return StartingDataBuilder::rowCounts(*session, schema);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

BuildSheetStartingData::BuildSheetStartingData(ProjectWorkspace &workspace, QObject *parent)
    : QObject(parent), m_workspace(workspace)
{
    // assign emits nothing itself, so this link tells the sheet of a change, whether it was made
    // here or elsewhere in the workspace.
    connect(&workspace, &ProjectWorkspace::startingDataChanged, this, &BuildSheetStartingData::changed);
}

// The watchers are children and are deleted in ~QObject, after m_counts and m_rowCounts have gone,
// so the finished handler is cut off while those members still exist.
BuildSheetStartingData::~BuildSheetStartingData()
{
    // A count still running ends on its own; only its answer has nowhere to go.
    for (QFutureWatcher<QMap<QString, qint64>> *watcher : std::as_const(m_counts))
        watcher->disconnect(this);
}

const StartingData &BuildSheetStartingData::setting() const
{
    return m_workspace.startingData();
}

void BuildSheetStartingData::assign(StartingData data)
{
    // An equal value is stored without any effect; no undo step is recorded for this choice.
    m_workspace.setStartingData(std::move(data));
}

void BuildSheetStartingData::choose(Extent extent)
{
    StartingData data = setting();
    // Only an empty set is filled. With two tables ticked, going to everything and back to only
    // leaves the set alone and gives the same two.
    if (extent == Extent::only && data.tableIdentities.isEmpty())
        data.tableIdentities = visibleIdentities(m_workspace.schema());
    data.extent = extent;
    assign(std::move(data));
}

// isTicked is the state before the click: true takes the table out, false puts it in.
void BuildSheetStartingData::toggle(const Table &table, bool isTicked)
{
    StartingData data = setting();
    if (isTicked)
        data.tableIdentities.remove(table.id);
    else
        data.tableIdentities.insert(table.id);
    assign(std::move(data));
}

void BuildSheetStartingData::tickAll()
{
    StartingData data = setting();
    // Replaces the whole set, so ids of tables that are no longer visible drop out.
    data.tableIdentities = visibleIdentities(m_workspace.schema());
    assign(std::move(data));
}

void BuildSheetStartingData::tickNone()
{
    StartingData data = setting();
    data.tableIdentities.clear();
    assign(std::move(data));
}

bool BuildSheetStartingData::isTicked(const Table &table) const
{
    return setting().tableIdentities.contains(table.id);
}

QString BuildSheetStartingData::tileTitle(Extent extent)
{
    switch (extent) {
    case Extent::nothing:
        return T(QStringLiteral("Empty"));
    case Extent::only:
        return T(QStringLiteral("Chosen"));
    case Extent::everything:
        return T(QStringLiteral("Everything"));
    }
    return {};
}

QString BuildSheetStartingData::tileSubtitle(Extent extent)
{
    switch (extent) {
    case Extent::nothing:
        return T(QStringLiteral("Starts with no data"));
    case Extent::only:
        return T(QStringLiteral("Only these tables"));
    case Extent::everything:
        return T(QStringLiteral("Later tables too"));
    }
    return {};
}

QString BuildSheetStartingData::tileSymbol(Extent extent)
{
    switch (extent) {
    case Extent::nothing:
        return QStringLiteral("tray");
    case Extent::only:
        return QStringLiteral("tray.full");
    case Extent::everything:
        return QStringLiteral("tray.2");
    }
    return {};
}

void BuildSheetStartingData::countRows()
{
    // m_isCounting is true from construction and turns false when an answer arrives, so this stops
    // calls made after a delivery.
    if (!m_isCounting)
        return;
    const BrevastolProject &project = m_workspace.project();
    // Path, schema and key are copied here, so the pool thread reads neither the workspace nor the
    // project.
    const QString path = project.developmentDatabaseURL();
    const Schema schema = m_workspace.schema();
    const std::optional<DatabaseKey> key = project.settings.databaseKey();
    auto *watcher = new QFutureWatcher<QMap<QString, qint64>>(this);
    m_counts.append(watcher);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_counts.removeOne(watcher);
        m_rowCounts = watcher->result();
        // Cleared before the signals, since their receivers ask isCounting() and countText() at
        // once.
        m_isCounting = false;
        watcher->deleteLater();
        emit countsChanged();
        emit changed();
    });
    // Set after the connection is made, so that even a count that ends at once reaches the
    // handler.
    watcher->setFuture(QtConcurrent::run(countOnOwnConnection, path, schema, key));
}

QString BuildSheetStartingData::countText(const Table &table) const
{
    if (m_isCounting)
        return QStringLiteral("…");
    // Counts are keyed by name, unlike the ticks; a table the map lacks reads as 0.
    const qint64 rows = m_rowCounts.value(table.name, 0);
    // The word the sheet has always shown for an empty table.
    return rows == 0 ? QStringLiteral("leer") : QLocale().toString(rows);
}

bool BuildSheetStartingData::hasRecords(const Table &table) const
{
    return m_rowCounts.value(table.name, 0) != 0;
}

qint64 BuildSheetStartingData::shippedRowCount() const
{
    qint64 rows = 0;
    // Tables managed by a relationship stay out of the sum: 5 and 7 rows plus 20 in a managed
    // table give 12.
    for (const Table &table : setting().tables(m_workspace.schema())) {
        if (!table.managedByRelationship)
            rows += m_rowCounts.value(table.name, 0);
    }
    return rows;
}

QString BuildSheetStartingData::summaryLine() const
{
    const Schema &schema = m_workspace.schema();
    qsizetype shipped = 0;
    // The same tables are left out here: three included tables, one of them managed, among five
    // visible ones read as 2 of 5.
    for (const Table &table : setting().tables(schema))
        shipped += table.managedByRelationship ? 0 : 1;
    return T(QStringLiteral("%@ of %@ · %@ rows"), shipped, schema.visibleTables().size(),
             QLocale().toString(shippedRowCount()));
}

QStringList BuildSheetStartingData::danglingLines() const
{
    QStringList lines;
    for (const StartingData::DanglingReference &reference : setting().danglingReferences(m_workspace.schema()))
        lines.append(T(QStringLiteral("“%@” points at “%@”, which is not included."), reference.table,
                       reference.missing));
    return lines;
}

QString BuildSheetStartingData::informationLine()
{
    return T(QStringLiteral("Only used when the application starts for the very first time and finds no database. "
                            "An update never touches a customer's data."));
}

QString BuildSheetStartingData::testDataWarning()
{
    return T(QStringLiteral("Test data carries real names. Whatever is ticked goes to the customer exactly as it is."));
}

} // namespace brevastol

#include "moc_BuildSheetStartingData.cpp"
