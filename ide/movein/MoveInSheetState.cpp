/*
 * Keeps the state behind moving one export into a new table: a chosen path goes through the
 * analyzer, the result is edited column by column, and the workspace receives it for the build.
 * The optional analysis is the pivot. While it is empty, the setters do nothing, the texts fall
 * back to empty or zero, and building is refused. The texts, notes and problems are worked out
 * from the current analysis, table name and schema on each call, so a view has to ask again after
 * every edit.
 */
#include "movein/MoveInSheetState.h"

#include "Project/SchemaRename.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ReservedNames.h"
#include "workspace/ProjectWorkspace.h"

#include <algorithm>

namespace brevastol {

MoveInSheetState::MoveInSheetState(ProjectWorkspace &workspace, FilePicker picker, Analyzer analyzer)
    : m_workspace(workspace), m_picker(std::move(picker)), m_analyzer(std::move(analyzer))
{
}

TransferOptions MoveInSheetState::importOptions()
{
    return TransferOptions::make(TransferFormat::csv, TransferEncoding::utf8, std::nullopt, QStringLiteral("\""), true,
                                 TransferOptions::LineEnding::lineFeed, false, std::nullopt);
}

SourceAnalysis::Result MoveInSheetState::defaultAnalyzer(const QString &path, const TransferOptions &options)
{
    return SourceAnalysis::analyze(path, options);
}

QList<FieldType> MoveInSheetState::offeredTypes()
{
    // Filters the full list instead of naming the allowed types, so a type added to FieldType is
    // offered here unless it is excluded too.
    QList<FieldType> types = FieldType::allCases();
    types.removeIf([](FieldType type) {
        return type == FieldType::image || type == FieldType::file || type == FieldType::uuid;
    });
    return types;
}

void MoveInSheetState::chooseFile()
{
    const std::optional<QString> chosen = m_picker ? m_picker() : std::nullopt;
    // A missing picker, a cancelled choice and an empty path all leave here, before the earlier
    // problem is cleared, so the sheet keeps what it showed.
    if (!chosen || chosen->isEmpty())
        return;
    m_problem.reset();
    try {
        // The analyzer runs before any member is assigned. If it throws, m_path and m_tableName
        // keep their earlier values, and the handlers drop the analysis, which is enough to block
        // a build.
        SourceAnalysis::Result result = m_analyzer(*chosen, importOptions());
        m_path = *chosen;
        // Has to come before the move below, which empties the result it reads from. It also
        // replaces a name typed for an earlier file.
        m_tableName = result.suggestedTableName;
        m_analysis = std::move(result);
    } catch (const BrevastolError &error) {
        // BrevastolError is caught first so that it is kept unchanged; another standard exception
        // is wrapped with its message as the text.
        m_analysis.reset();
        m_problem = error;
    } catch (const std::exception &error) {
        m_analysis.reset();
        m_problem = BrevastolError(QString::fromUtf8(error.what()));
    }
}

bool MoveInSheetState::buildTableAndImport()
{
    // Checks only that there is something to build. Names and problems are judged by canImport(),
    // so a caller should ask that first.
    if (!m_analysis || !m_path)
        return false;
    m_isWorking = true;
    const bool built = m_workspace.moveIn(*m_analysis, *m_path, m_tableName);
    // Prefers the workspace's own error; the general sentence covers a refusal that left none, so
    // a failed build always has a problem to show.
    if (!built)
        m_problem = m_workspace.lastError()
                        ? *m_workspace.lastError()
                        : BrevastolError(QStringLiteral("The table could not be built."));
    m_isWorking = false;
    return built;
}

bool MoveInSheetState::canImport() const
{
    if (!m_analysis || m_isWorking || m_tableName.isEmpty())
        return false;
    // Tested separately because problems() does not report a taken name; nameTakenNote() words
    // that case.
    if (m_workspace.schema().table(m_tableName))
        return false;
    return problems().isEmpty();
}

qsizetype MoveInSheetState::includedColumnCount() const
{
    if (!m_analysis)
        return 0;
    return std::count_if(m_analysis->columns.begin(), m_analysis->columns.end(),
                         [](const SourceAnalysis::Column &column) { return column.isIncluded; });
}

QString MoveInSheetState::countsText() const
{
    if (!m_analysis)
        return {};
    return QStringLiteral("· %1 records · %2 fields").arg(m_analysis->rowCount).arg(m_analysis->fields().size());
}

QString MoveInSheetState::columnCountText() const
{
    const qsizetype all = m_analysis ? m_analysis->columns.size() : 0;
    return QStringLiteral("%1 of %2 columns").arg(includedColumnCount()).arg(all);
}

std::optional<QString> MoveInSheetState::wasNote(qsizetype column) const
{
    // Callers pass a row index, so one outside the current columns gives no note instead of
    // reading past the list.
    if (!m_analysis || column < 0 || column >= m_analysis->columns.size())
        return std::nullopt;
    const SourceAnalysis::Column &shown = m_analysis->columns.at(column);
    if (!shown.typeWasChanged())
        return std::nullopt;
    return QStringLiteral("was ") + shown.proposedType.displayName();
}

std::optional<QString> MoveInSheetState::nameTakenNote() const
{
    if (!m_workspace.schema().table(m_tableName))
        return std::nullopt;
    return QStringLiteral("There is already a table called “") + m_tableName + QStringLiteral("”.");
}

QStringList MoveInSheetState::problems() const
{
    if (!m_analysis)
        return {};
    QStringList found = m_analysis->problems();
    // The table's name becomes a folder of scripts and the fields' names are read by
    // scripts, so the rule of a rename applies here as well; the workspace refuses the same.
    const auto add = [&found](const QString &sentence) {
        // Sentences describe a rule, not a column, so “first name” and “last name” both switched
        // on give one line, not two.
        if (!found.contains(sentence))
            found.append(sentence);
    };
    // An empty table name adds no sentence here, yet canImport() still refuses it.
    if (!m_tableName.isEmpty()) {
        if (!SchemaRename::isAcceptableName(m_tableName))
            add(QStringLiteral("A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."));
        else if (const auto problem = ReservedNames::problem(m_tableName, ReservedNames::Subject::table))
            add(*problem);
    }
    for (const SourceAnalysis::Column &column : m_analysis->columns) {
        const QString &name = column.field.name;
        // Switched-off columns cannot block the build. Empty names and system field names are
        // passed over by the two naming checks below, so only the analysis's own problems can
        // speak about them.
        if (!column.isIncluded || name.isEmpty() || Schema::systemFieldNames().contains(name))
            continue;
        if (!SchemaRename::isAcceptableName(name))
            add(QStringLiteral("A field's name is used in code, so it can only contain letters, digits and underscores — “firstName”, not “first name”."));
        else if (const auto problem = ReservedNames::problem(name, ReservedNames::Subject::field))
            add(*problem);
    }
    return found;
}

void MoveInSheetState::setIncluded(qsizetype column, bool included)
{
    // The first edit after the range check changes the stored analysis in place, and that same
    // object is what the build hands over.
    if (m_analysis && column >= 0 && column < m_analysis->columns.size())
        m_analysis->columns[column].isIncluded = included;
}

void MoveInSheetState::setFieldName(qsizetype column, const QString &name)
{
    if (m_analysis && column >= 0 && column < m_analysis->columns.size())
        m_analysis->columns[column].field.name = name;
}

void MoveInSheetState::setFieldType(qsizetype column, FieldType type)
{
    // Changes the field's type only. The proposed type stays as it was, which lets wasNote()
    // compare the two and drop its note when the type is set back.
    if (m_analysis && column >= 0 && column < m_analysis->columns.size())
        m_analysis->columns[column].field.type = type;
}

} // namespace brevastol
