/*
 * Keeps one chosen report name and derives the rest from it: the name is looked up in the store,
 * laid out over real records and turned into PDF bytes for the preview, or sent to output. Changes
 * to the choice end in rebuildPreview, which leaves either preview bytes, a problem text or
 * neither, and then emits changed. Errors from the store or the layout are caught here and become
 * text, so callers need no handlers for them. Editing works on a separate copy of the definition,
 * which reaches the store through save. Methods that use the store or the session first check
 * isAlive, since both belong to a running application that may have ended.
 */
#include "Reports/ReportManager.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Reports/ReportDesigner.h"
#include "Reports/Layout/ReportLayoutEngine.h"
#include "Reports/Layout/ReportPrinter.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

namespace brevastol {

ReportManager::ReportManager(Environment environment, std::optional<ReportContext> context,
                             std::optional<QString> selectedName, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_context(std::move(context)),
      m_selectedName(std::move(selectedName))
{
}

// The application's own errors carry a message of their own; other exceptions fall back to what(),
// read as UTF-8.
QString ReportManager::text(const std::exception &error)
{
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return brevastol->message();
    return QString::fromUtf8(error.what());
}

void ReportManager::fail(const std::exception &error)
{
    fail(text(error));
}

// Drops the preview before setting the problem, so the two are not held together, and emits
// changed itself. A caller that has failed should therefore return without emitting again.
void ReportManager::fail(const QString &text)
{
    m_previewData.reset();
    m_problem = text;
    emit changed();
}

bool ReportManager::isAlive() const
{
    // expired() is true both for a weak pointer that was never set and for one whose owner is
    // gone. Comparing ownership with an empty pointer tells them apart: neither orders before the
    // other only when lifetime was never set, and then no expiry is checked.
    const std::weak_ptr<const void> none;
    const bool watched = m_environment.lifetime.owner_before(none) || none.owner_before(m_environment.lifetime);
    return m_environment.reports && m_environment.session && (!watched || !m_environment.lifetime.expired());
}

bool ReportManager::isShipped(const QString &name) const
{
    return isAlive() && store().isShipped(name);
}

Schema ReportManager::schema() const
{
    return isAlive() ? m_environment.session->schema() : Schema();
}

QString ReportManager::windowTitle() const
{
    if (!m_context)
        return QStringLiteral("Reports");
    return QStringLiteral("Reports — ") + QString::number(m_context->records.size()) + QStringLiteral(" records");
}

QList<ReportStore::Entry> ReportManager::entries() const
{
    if (!isAlive())
        return {};
    return m_context ? store().entries(m_context->table) : store().entries();
}

QList<ReportStore::Entry> ReportManager::shippedEntries() const
{
    QList<ReportStore::Entry> result = entries();
    result.removeIf([](const ReportStore::Entry &entry) { return !entry.isShipped; });
    return result;
}

QList<ReportStore::Entry> ReportManager::userEntries() const
{
    QList<ReportStore::Entry> result = entries();
    result.removeIf([](const ReportStore::Entry &entry) { return entry.isShipped; });
    return result;
}

// The name is not checked here. One the store doesn't know stays selected, and rebuildPreview then
// shows neither a preview nor a problem.
void ReportManager::select(const std::optional<QString> &name)
{
    m_selectedName = name;
    rebuildPreview();
}

bool ReportManager::selectionIsShipped() const
{
    return m_selectedName && isShipped(*m_selectedName);
}

// Without a live application the store can't be asked, so the bare name has to do. The name also
// stands in when the store has no report under it.
QString ReportManager::selectedTitle() const
{
    if (!isAlive())
        return m_selectedName.value_or(QString());
    if (!m_selectedName)
        return QString();
    if (const std::optional<ReportDefinition> report = store().report(*m_selectedName))
        return report->title;
    return *m_selectedName;
}

// Uses the same test as duplicateOrEdit, so the wording matches what that method will do.
QString ReportManager::editVerb() const
{
    return selectionIsShipped() ? QStringLiteral("Duplicate and Edit") : QStringLiteral("Edit");
}

void ReportManager::appear()
{
    if (!isAlive())
        return;
    // A name given to the constructor or chosen earlier is kept; the list is only consulted when
    // there is none.
    if (!m_selectedName) {
        const QList<ReportStore::Entry> listed = entries();
        if (!listed.isEmpty())
            m_selectedName = listed.front().name;
    }
    rebuildPreview();
}

QList<RecordPointer> ReportManager::records(const ReportDefinition &report) const
{
    if (!isAlive())
        return {};
    // A context counts only for reports on its own table. With a context of 12 records of one
    // table, a report on another table runs over all of that other table's records instead.
    if (m_context && m_context->table == report.table)
        return m_context->records;
    // Every record: the layout puts them in the report's order, so none may be left
    // out before it has.
    return m_environment.session->records(Query(report.table));
}

void ReportManager::rebuildPreview()
{
    if (!isAlive())
        return;
    // Both results are cleared first, so an old problem or preview can't outlast a change of
    // selection.
    m_problem.reset();
    m_previewData.reset();
    const std::optional<ReportDefinition> report =
        m_selectedName ? store().report(*m_selectedName) : std::optional<ReportDefinition>();
    if (report) {
        try {
            const ReportLayoutEngine engine(*report, m_environment.session, m_environment.assets);
            const QList<ReportLayoutEngine::Page> pages = engine.layout(records(*report));
            // Without the application's styles: the preview shows each object's own look.
            m_previewData = ReportPrinter::pdfData(pages, *report, m_environment.assets, StyleSheet::empty());
        } catch (const std::exception &error) {
            fail(error);
            // fail has already emitted changed; going on would emit it a second time.
            return;
        }
    }
    emit changed();
}

QString ReportManager::suggestedPdfName() const
{
    return selectedTitle() + QStringLiteral(".pdf");
}

// No path means the printer, a path means a PDF file. The pages are laid out afresh from the
// current records rather than taken from the preview, and the application's styles are applied. A
// failure replaces the preview with the problem, while success leaves the manager's state alone
// and emits nothing.
void ReportManager::output(const std::optional<QString> &pdfPath)
{
    if (!isAlive())
        return;
    if (!m_selectedName)
        return;
    const std::optional<ReportDefinition> report = store().report(*m_selectedName);
    if (!report)
        return;
    try {
        const ReportLayoutEngine engine(*report, m_environment.session, m_environment.assets);
        const QList<ReportLayoutEngine::Page> pages = engine.layout(records(*report));
        ReportPrinter::output(pages, *report, m_environment.assets, m_environment.styles,
                              {!pdfPath.has_value(), pdfPath, 1});
    } catch (const std::exception &error) {
        fail(error);
    }
}

// MARK: Editing

void ReportManager::createNew()
{
    if (!isAlive())
        return;
    QString table;
    if (m_context) {
        table = m_context->table;
    } else {
        const QList<Table> tables = m_environment.session->schema().visibleTables();
        if (!tables.isEmpty())
            table = tables.front().name;
    }
    // Reached with an empty name when the schema has no visible table; no editor opens then.
    if (table.isEmpty())
        return;
    ReportDefinition report;
    report.name = store().uniqueName(QStringLiteral("Report"));
    report.table = table;
    report.title = QStringLiteral("New report");
    report.paper = PaperSize::a4;
    report.orientation = Orientation::portrait;
    report.margins = PageMargins(48, 48, 48, 48);
    report.setPageLayout(ReportPageLayout::makeContinuous());
    report.bands = ReportDefinition::startingBands(table, m_environment.session->schema());
    // Set before the signal, because the editor reads the report through editing() when it opens.
    m_editing = report;
    emit editingStarted();
}

void ReportManager::edit(const QString &name)
{
    if (!isAlive())
        return;
    const std::optional<ReportDefinition> report = store().report(name);
    if (!report)
        return;
    m_editing = report;
    emit editingStarted();
}

void ReportManager::duplicate(const QString &name)
{
    if (!isAlive())
        return;
    ReportDefinition copy;
    try {
        copy = store().duplicate(name);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    // Chosen before editing starts, so changed is emitted ahead of editingStarted. Cancelling the
    // editor later leaves the copy chosen.
    select(copy.name);
    m_editing = copy;
    emit editingStarted();
}

void ReportManager::duplicateOrEdit()
{
    if (!m_selectedName)
        return;
    if (selectionIsShipped())
        duplicate(*m_selectedName);
    else
        edit(*m_selectedName);
}

std::optional<QString> ReportManager::save(const ReportDefinition &report)
{
    if (!isAlive())
        return T(QStringLiteral("The application has ended, so the report was not saved."));
    try {
        store().save(report);
    } catch (const std::exception &error) {
        // Returned rather than passed to fail, so the preview, the selection and the open edits
        // stay untouched.
        return text(error);
    }
    m_editing.reset();
    select(report.name);
    return std::nullopt;
}

void ReportManager::cancelEditing()
{
    // Only the working copy goes; the store and the selection are not changed and no signal is
    // emitted.
    m_editing.reset();
}

bool ReportManager::rename(const QString &newName)
{
    if (!isAlive())
        return false;
    // Shipped reports can't be renamed. This refusal is silent, unlike the blank and duplicate
    // names below, which set a problem.
    if (!m_selectedName || selectionIsShipped())
        return false;
    const QString oldName = *m_selectedName;
    const std::optional<ReportDefinition> report = store().report(oldName);
    if (!report)
        return false;
    // Must come before the duplicate check, which would otherwise find the report itself and
    // refuse its own name.
    if (newName == oldName)
        return true;
    // Trimming serves only this test: a name of three spaces is refused, but other names are
    // stored with their spaces as given.
    if (newName.trimmed().isEmpty()) {
        fail(T(QStringLiteral("A report needs a name.")));
        return false;
    }
    if (store().report(newName)) {
        fail(T(QStringLiteral("There is already a report called “%@”."), newName));
        return false;
    }
    ReportDefinition renamed = *report;
    renamed.name = newName;
    // The new one first: until it is safely stored the old one stays as it was.
    try {
        store().save(renamed);
    } catch (const std::exception &error) {
        fail(error);
        return false;
    }
    try {
        store().deleteReport(oldName);
    } catch (const std::exception &error) {
        // Two reports would be one too many: the copy goes, the old one stays.
        try {
            store().deleteReport(newName);
        } catch (const std::exception &) {
            // Both stay; the sentence below tells the user about the old one.
        }
        // Reports why the old report could not be deleted, even when removing the new one failed
        // as well. The selection still holds the old name.
        fail(error);
        return false;
    }
    select(newName);
    return true;
}

void ReportManager::deleteReport(const QString &name)
{
    if (!isAlive())
        return;
    try {
        store().deleteReport(name);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    // The list is read after the deletion, so it no longer holds the deleted report. With A, B and
    // C listed and B chosen, deleting B selects A; deleting C keeps B. When nothing is left the
    // selection becomes empty.
    if (m_selectedName == name) {
        const QList<ReportStore::Entry> listed = entries();
        m_selectedName = listed.isEmpty() ? std::nullopt : std::optional(listed.front().name);
    }
    // Runs even when another report was deleted, since its changed signal also tells listeners
    // that the list is different.
    rebuildPreview();
}

} // namespace brevastol

#include "moc_ReportManager.cpp"
