/*
 * Keeps the state behind the sample-data sheet and runs its two database actions. load() builds
 * the plan and picks a table; after that the setters change the state and emit changed() only on a
 * real difference, while totals, texts and preview are worked out afresh at each call. fill() and
 * empty() follow one course: get a session, raise the busy flag, run the SampleData call, recount,
 * lower the flag. A std::exception thrown on the way ends up as text in m_problem instead of
 * reaching the caller.
 */
#include "schemadesigner/SampleDataSheetModel.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Support/BrevastolError.h"
#include "workspace/ProjectWorkspace.h"

#include <QRandomGenerator>
#include <algorithm>

namespace brevastol {

namespace {

// "row"/"rows" and the like: the word follows the number, which is written in plain decimal.
QString counted(qint64 count, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular, so nought reads "0 rows".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace

SampleDataSheetModel::SampleDataSheetModel(ProjectWorkspace &workspace, std::optional<QString> initialTable,
                                           QObject *parent)
    : QObject(parent), m_workspace(workspace), m_initialTable(std::move(initialTable))
{
}

void SampleDataSheetModel::load()
{
    m_plan = SampleData::suggestedPlan(m_workspace.schema());
    // Must follow the line above, which replaces the whole plan and its language with it.
    m_plan.language = m_workspace.baseLanguage();
    const QList<Table> sorted = tables();
    // A given table is taken as it is, even when no visible table bears that name: the
    // sheet then shows no table until the developer picks one.
    if (m_initialTable)
        m_chosen = *m_initialTable;
    else
        m_chosen = sorted.isEmpty() ? QString() : sorted.first().name;
    // Counted before the signal, so whoever reacts to changed() finds the plan, the chosen table
    // and the counts together.
    refreshExisting();
    emit changed();
}

QList<Table> SampleDataSheetModel::tables() const
{
    QList<Table> sorted = m_workspace.schema().visibleTables();
    // QString's operator< compares UTF-16 units; names differ in their code points.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Table &a, const Table &b) {
        // The two orders part ways above U+FFFF: U+1F600 is stored as D83D DE00 and would sort
        // before U+FF5E by units, but comes after it by code points.
        const QList<uint> left = a.name.toUcs4();
        const QList<uint> right = b.name.toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    return sorted;
}

// Only the name is remembered, so the table is looked up in the present schema each time. A table
// that has since been renamed, hidden or deleted gives nullopt, and the preview then comes out
// empty.
std::optional<Table> SampleDataSheetModel::chosenTable() const
{
    for (const Table &table : tables()) {
        if (table.name == m_chosen)
            return table;
    }
    return std::nullopt;
}

void SampleDataSheetModel::choose(const QString &tableName)
{
    if (m_chosen == tableName)
        return;
    m_chosen = tableName;
    emit changed();
}

qint64 SampleDataSheetModel::plannedCount(const QString &tableName) const
{
    return m_plan.counts.value(tableName, 0);
}

qint64 SampleDataSheetModel::existingCount(const QString &tableName) const
{
    return m_existing.value(tableName, 0);
}

void SampleDataSheetModel::setPlannedCount(const QString &tableName, qint64 count)
{
    // Clamped before the comparison, so that -5 on a table already planned at 0 counts as no
    // change and emits nothing.
    count = std::max<qint64>(count, 0);
    // The contains() test tells a missing entry from a stored 0: plannedCount() gives 0 for both,
    // yet setting 0 on a table without an entry still stores it and emits.
    if (m_plan.counts.contains(tableName) && m_plan.counts.value(tableName) == count)
        return;
    m_plan.counts.insert(tableName, count);
    emit changed();
}

void SampleDataSheetModel::setMakesPictures(bool makes)
{
    if (m_plan.makesPictures == makes)
        return;
    m_plan.makesPictures = makes;
    emit changed();
}

void SampleDataSheetModel::setMakesDocuments(bool makes)
{
    if (m_plan.makesDocuments == makes)
        return;
    m_plan.makesDocuments = makes;
    emit changed();
}

void SampleDataSheetModel::setSeed(quint64 seed)
{
    if (m_plan.seed == seed)
        return;
    m_plan.seed = seed;
    emit changed();
}

void SampleDataSheetModel::drawSeed()
{
    // The upper bound is exclusive, hence 10000000 for a highest seed of 9999999. Going through
    // setSeed() means that drawing the current seed again emits nothing.
    setSeed(QRandomGenerator::system()->bounded(1, 10000000));
}

void SampleDataSheetModel::clearProblem()
{
    if (!m_problem)
        return;
    m_problem.reset();
    emit changed();
}

// Adds up every entry of the plan, whether or not its table is among tables(). Counts of 25, 0 and
// 100 give 125, and tablesToFill() gives 2 for them.
qint64 SampleDataSheetModel::total() const
{
    qint64 sum = 0;
    for (const qint64 count : m_plan.counts)
        sum += count;
    return sum;
}

qsizetype SampleDataSheetModel::tablesToFill() const
{
    return std::count_if(m_plan.counts.cbegin(), m_plan.counts.cend(), [](qint64 count) { return count >= 1; });
}

QString SampleDataSheetModel::footer() const
{
    return footerText(total(), tablesToFill());
}

QStringList SampleDataSheetModel::previewColumns() const
{
    QStringList columns;
    const std::optional<Table> table = chosenTable();
    if (!table)
        return columns;
    for (const Field &field : table->fields) {
        // The limit counts the columns taken, not the fields looked at: a field that may not be
        // written uses up no place, and a later one moves up.
        if (columns.size() == previewColumnLimit)
            break;
        if (SampleData::mayWrite(field))
            columns.append(field.name);
    }
    return columns;
}

QList<QMap<QString, QString>> SampleDataSheetModel::previewRows() const
{
    const std::optional<Table> table = chosenTable();
    if (!table)
        return {};
    // Made from the same m_plan that fill() writes, so a changed seed or language is passed on to
    // the preview as well.
    return SampleData::preview(*table, m_workspace.schema(), m_plan, previewRowCount);
}

bool SampleDataSheetModel::fill()
{
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    if (!session)
        return false;
    // From here until setBusy(false), isFillEnabled() and isEmptyEnabled() answer false.
    setBusy(true);
    bool succeeded = false;
    try {
        const qint64 written = SampleData::fill(*session, m_workspace.schema(), m_plan);
        m_workspace.appendConsole(ConsoleMessage::Kind::information,
                                  QStringLiteral("Wrote %1 sample rows.").arg(written));
        refreshExisting();
        m_workspace.refreshRecordCounts();
        succeeded = true;
    } catch (const std::exception &error) {
        fail(error);
    }
    // Reached after success and after a caught failure alike. Neither refreshExisting() nor fail()
    // emits anything, so it is this call's changed() that makes views read the new counts or the
    // problem.
    setBusy(false);
    return succeeded;
}

bool SampleDataSheetModel::empty(const QString &tableName)
{
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    if (!session)
        return false;
    AlertRequest question;
    question.style = AlertRequest::Style::warning;
    question.message = QStringLiteral("Empty “%1”?").arg(tableName);
    // The number comes from the last recount held in m_existing; the database is not asked again
    // for the question.
    question.informativeText = emptyQuestionText(existingCount(tableName));
    question.buttons = {QStringLiteral("Empty"), QStringLiteral("Cancel")};
    // The indices refer to the order of the buttons above: 1 is "Cancel", 0 is "Empty". The test
    // for button 0 below relies on the same order, so the three must change together.
    question.escapeButton = 1;
    question.destructiveButton = 0;
    const std::shared_ptr<ApplicationDialogs> dialogs = m_workspace.windowSystem().dialogs;
    // Without dialogs nobody can say yes, so nothing is deleted.
    if (!dialogs || dialogs->runAlert(question).button != 0)
        return false;

    setBusy(true);
    bool succeeded = false;
    try {
        const qint64 deleted = SampleData::empty(*session, tableName);
        m_workspace.appendConsole(ConsoleMessage::Kind::information,
                                  QStringLiteral("Emptied “%1” — %2 rows.").arg(tableName).arg(deleted));
        refreshExisting();
        m_workspace.refreshRecordCounts();
        succeeded = true;
    } catch (const std::exception &error) {
        fail(error);
    }
    setBusy(false);
    return succeeded;
}

// With 125 and 2 the text is "Writes 125 rows across 2 tables, parents first."; with 1 and 1 both
// words turn singular.
QString SampleDataSheetModel::footerText(qint64 total, qsizetype tables)
{
    if (total < 1)
        return QStringLiteral("Nothing to write — every table is set to nought.");
    return QStringLiteral("Writes %1 across %2, parents first.")
        .arg(counted(total, QStringLiteral("row"), QStringLiteral("rows")),
             counted(tables, QStringLiteral("table"), QStringLiteral("tables")));
}

QString SampleDataSheetModel::alreadyThereText(qint64 count)
{
    return QStringLiteral("%1 already there").arg(count);
}

QString SampleDataSheetModel::alreadyInTableText(qint64 count)
{
    return QStringLiteral("%1 already in this table. Filling adds to them.")
        .arg(counted(count, QStringLiteral("row"), QStringLiteral("rows")));
}

QString SampleDataSheetModel::emptyButtonTitle(const QString &tableName, qint64 count)
{
    // The two-argument arg() fills both places in one pass, so a table name that itself contains
    // "%2" is left as it is.
    return QStringLiteral("Empty “%1” — %2")
        .arg(tableName, counted(count, QStringLiteral("row"), QStringLiteral("rows")));
}

QString SampleDataSheetModel::emptyQuestionText(qint64 count)
{
    return QStringLiteral("%1 will be deleted, with any documents on them. This cannot be undone.")
        .arg(counted(count, QStringLiteral("row"), QStringLiteral("rows")));
}

void SampleDataSheetModel::refreshExisting()
{
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    // Without a session the earlier counts stay as they were instead of being cleared.
    if (session)
        m_existing = SampleData::rowCounts(*session, m_workspace.schema());
}

void SampleDataSheetModel::fail(const std::exception &error)
{
    // The workspace's console keeps no line: the sheet's alert says it.
    if (const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error))
        m_problem = brevastolError->message();
    else
        m_problem = QString::fromUtf8(error.what());
}

void SampleDataSheetModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

} // namespace brevastol
