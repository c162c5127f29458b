/*
 * Turns an analysed source into a new table with its rows, then looks for relationships to link it
 * by. moveIn checks the names, adds the table to the schema, saves, imports the rows and ends by
 * offering candidates; linkImportedTables takes candidates, adds their relationships to the
 * schema, saves and fills the links. Both keep a copy of the schema from before and set it back
 * when a later step fails. save() returns nothing they use, so they read lastError() after it.
 */
#include "workspace/ProjectWorkspace.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/TransferOptions.h"
#include "Project/BrevastolProject.h"
#include "Project/SchemaRename.h"
#include "ScriptTooling/ReservedNames.h"
#include "Transfer/TransferEngine.h"
#include "workspace/RelationshipOffer.h"

#include <algorithm>

namespace brevastol {

namespace {

// Caps the console lines for faulty rows; the remainder is given as one number.
constexpr qsizetype listedRowProblems = 20;
// The row limit for the first, quick search for candidates; the full check comes afterwards.
constexpr qint64 relationshipSearchLimit = 20000;

QString sourceName(SourceAnalysis::Source source)
{
    switch (source) {
    case SourceAnalysis::Source::fileMakerXML: return QStringLiteral("FileMaker XML export");
    case SourceAnalysis::Source::json: return QStringLiteral("JSON");
    case SourceAnalysis::Source::delimited: return QStringLiteral("Delimited text");
    }
    return {};
}

BrevastolError noDevelopmentDatabase()
{
    return BrevastolError(QStringLiteral("The development database could not be opened."));
}

// The table's name becomes its folder of scripts and the fields' names are read by scripts,
// so a name the project would refuse on a rename is refused here too, before anything changes.
void checkNames(const SourceAnalysis::Result &result, const QString &table)
{
    if (!SchemaRename::isAcceptableName(table))
        throw BrevastolError(QStringLiteral("A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."));
    if (const auto problem = ReservedNames::problem(table, ReservedNames::Subject::table))
        throw BrevastolError(QStringLiteral("%@"), {*problem});
    // Stops at the first field with a problem, so the user sees one message at a time.
    for (const Field &field : result.fields()) {
        if (!SchemaRename::isAcceptableName(field.name))
            throw BrevastolError(QStringLiteral("A field's name is used in code, so it can only contain letters, digits and underscores — “firstName”, not “first name”."));
        if (const auto problem = ReservedNames::problem(field.name, ReservedNames::Subject::field))
            throw BrevastolError(QStringLiteral("%@"), {*problem});
    }
}

} // namespace

// Returns false when the table could not be brought in, with the reason already shown. Single rows
// with problems do not count as failure: they are listed and the result is still true.
bool ProjectWorkspace::moveIn(const SourceAnalysis::Result &result, const QString &from, const QString &named)
{
    // An error left from an earlier action would otherwise be taken for a failed save further
    // down.
    setLastError(std::nullopt);
    try {
        checkNames(result, named);
    } catch (const BrevastolError &error) {
        showError(error);
        return false;
    }
    const Schema old = schema();
    // Comes after the name check, so refused names leave no undo step.
    recordUndo(QStringLiteral("Import ") + named);
    try {
        setSchema(TransferEngine::schemaAdding(result, named, old));
    } catch (...) {
        setSchema(old);
        showCurrentFailure();
        return false;
    }
    // The import finds its table by name, so the schema containing it is set and saved before a
    // session is asked for.
    save();
    if (lastError()) {
        setSchema(old);
        return false;
    }
    const std::shared_ptr<DatabaseSession> session = ensureSession();
    if (!session) {
        setSchema(old);
        showError(noDevelopmentDatabase());
        return false;
    }
    ImportResult imported;
    try {
        TransferOptions options = TransferOptions::make(TransferFormat::csv, TransferEncoding::utf8, std::nullopt,
                                                        QStringLiteral("\""), true,
                                                        TransferOptions::LineEnding::lineFeed, false, std::nullopt);
        // The detected delimiter replaces the one that make() chose for CSV; without a detected
        // one that choice stays.
        if (result.detectedDelimiter)
            options.delimiter = *result.detectedDelimiter;
        imported = TransferEngine(*session).importAnalyzed(result, from, named, options);
    } catch (...) {
        setSchema(old);
        showCurrentFailure();
        return false;
    }
    refreshRecordCounts();
    openTab(EditorTab::data(named));
    offerRelationships(named);
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("“") + named + QStringLiteral("” built from ") + sourceName(result.source)
                      + QStringLiteral(" — ") + QString::number(result.fields().size()) + QStringLiteral(" fields · ")
                      + imported.summary());
    for (const QString &warning : result.warnings)
        appendConsole(ConsoleMessage::Kind::information, warning);
    const qsizetype problems = imported.problems.size();
    // 25 faulty rows give 20 lines and then “…and 5 more rows with problems.”
    for (qsizetype i = 0; i < std::min(problems, listedRowProblems); ++i) {
        const ImportResult::RowProblem &problem = imported.problems.at(i);
        appendConsole(ConsoleMessage::Kind::error,
                      QStringLiteral("Row ") + QString::number(problem.line) + QStringLiteral(": ") + problem.message);
    }
    if (problems > listedRowProblems)
        appendConsole(ConsoleMessage::Kind::error, QStringLiteral("…and ") + QString::number(problems - listedRowProblems)
                                                       + QStringLiteral(" more rows with problems."));
    return true;
}

// Only an extra after the import: without a session it ends quietly, and a failed search becomes
// an information line, so the imported table stays.
void ProjectWorkspace::offerRelationships(const QString &forTable)
{
    const std::shared_ptr<DatabaseSession> session = ensureSession();
    if (!session)
        return;
    QList<RelationshipFinder::Candidate> offered;
    try {
        // The finder judges each field on a limited number of rows; an offer promises that
        // every value finds its partner, so each candidate is checked once over all rows.
        for (const RelationshipFinder::Candidate &candidate :
             RelationshipFinder::candidates(forTable, *session, relationshipSearchLimit)) {
            if (RelationshipFinder::matchesEveryValue(candidate, *session))
                offered.append(candidate);
        }
    } catch (const std::exception &error) {
        // The static_cast is reached only when the dynamic_cast has proved the type.
        const QString description = dynamic_cast<const BrevastolError *>(&error)
                                        ? static_cast<const BrevastolError &>(error).description()
                                        : QString::fromUtf8(error.what());
        appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Could not look for relationships: ") + description);
        return;
    }
    // No offer is set when nothing was found, so the user is not asked about an empty list.
    if (offered.isEmpty())
        return;
    setRelationshipOffer(RelationshipOffer::make(forTable, std::move(offered)));
}

void ProjectWorkspace::linkImportedTables(const QList<RelationshipFinder::Candidate> &candidates)
{
    if (candidates.isEmpty())
        return;
    const Schema old = schema();
    recordUndo(QStringLiteral("Link imported tables"));
    QList<std::pair<Relationship, RelationshipFinder::Candidate>> links;
    try {
        Schema linked = old;
        for (const RelationshipFinder::Candidate &candidate : candidates) {
            // Each candidate extends the schema left by the one before it, so the relationships
            // add up. The pair keeps each relationship with its candidate, because filling the
            // links needs both.
            auto [next, relationship] = RelationshipFinder::schema(candidate, linked);
            linked = std::move(next);
            links.append({std::move(relationship), candidate});
        }
        // One for the links and one for the changed model, which saving would add by itself
        // only to a model not already above the saved one.
        linked.version = std::max(linked.version, savedSchema().version) + 2;
        setSchema(std::move(linked));
    } catch (...) {
        setSchema(old);
        showCurrentFailure();
        return;
    }
    save();
    if (lastError()) {
        setSchema(old);
        return;
    }
    const std::shared_ptr<DatabaseSession> session = ensureSession();
    if (!session) {
        setSchema(old);
        showError(noDevelopmentDatabase());
        return;
    }
    try {
        // All links are filled within one transaction, and a throw from any of them leaves the
        // block and leads to the old schema being set back.
        session->transaction([&] { fillImportedLinks(links); });
    } catch (...) {
        setSchema(old);
        showCurrentFailure();
        return;
    }
    openTab(EditorTab::schema());
}

// Takes the session that is already open and never opens one, because it runs inside the
// transaction its caller started there. A missing session is thrown, not shown, so that the
// caller's handler can set the schema back.
void ProjectWorkspace::fillImportedLinks(const QList<std::pair<Relationship, RelationshipFinder::Candidate>> &links)
{
    const std::shared_ptr<DatabaseSession> session = this->session();
    if (!session)
        throw noDevelopmentDatabase();
    for (const auto &[relationship, candidate] : links) {
        const qint64 linked = RelationshipFinder::fill(relationship, candidate, *session);
        // A line such as “orders.customer → customers · 42 records linked”. It is written as each
        // link is filled, before the transaction has ended.
        appendConsole(ConsoleMessage::Kind::information, candidate.fromTable + u'.' + relationship.nameFromB
                                                             + QStringLiteral(" → ") + candidate.toTable
                                                             + QStringLiteral(" · ") + QString::number(linked)
                                                             + QStringLiteral(" records linked"));
    }
}

} // namespace brevastol
