#pragma once

#include "Data/Presets/TransferOptions.h"
#include "Schema/FieldType.h"
#include "Support/BrevastolError.h"
#include "Transfer/Import/SourceAnalysis.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the move-in sheet knows between choosing a file and building the table: the chosen
// file, its analysis with every edit made to its columns, the table name and the last
// failure. Writes nothing into the project until the build; the workspace does that.
class MoveInSheetState {
public:
    // Answers the chosen file's path, or none when the developer cancelled.
    using FilePicker = std::function<std::optional<QString>()>;
    using Analyzer = std::function<SourceAnalysis::Result(const QString &, const TransferOptions &)>;

    MoveInSheetState(ProjectWorkspace &workspace, FilePicker picker, Analyzer analyzer = &defaultAnalyzer);

    // The same for every file: the analysis recognises the kind and the delimiter itself.
    static TransferOptions importOptions();
    static SourceAnalysis::Result defaultAnalyzer(const QString &path, const TransferOptions &options);
    // Every field type but pictures, files and identifiers, in their usual order.
    static QList<FieldType> offeredTypes();

    const std::optional<QString> &path() const { return m_path; }
    const std::optional<SourceAnalysis::Result> &analysis() const { return m_analysis; }
    const QString &tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }
    const std::optional<BrevastolError> &problem() const { return m_problem; }
    bool isWorking() const { return m_isWorking; }

    // Asks for a file and analyses it; a cancelled choice changes nothing.
    void chooseFile();
    // Hands the edited analysis to the workspace; true when the sheet is to close.
    bool buildTableAndImport();

    bool canImport() const;
    qsizetype includedColumnCount() const;
    // "· 1200 records · 6 fields"
    QString countsText() const;
    // "5 of 6 columns"
    QString columnCountText() const;
    // "was Number (integer)" while the column's type differs from the proposed one.
    std::optional<QString> wasNote(qsizetype column) const;
    // Set while a table of the current data model has exactly the typed name.
    std::optional<QString> nameTakenNote() const;
    // Sentences that keep the build button off: the analysis's own, then the names the
    // project refuses for the table and the switched-on columns.
    QStringList problems() const;

    void setIncluded(qsizetype column, bool included);
    void setFieldName(qsizetype column, const QString &name);
    void setFieldType(qsizetype column, FieldType type);

private:
    ProjectWorkspace &m_workspace;
    FilePicker m_picker;
    Analyzer m_analyzer;
    std::optional<QString> m_path;
    std::optional<SourceAnalysis::Result> m_analysis;
    QString m_tableName;
    std::optional<BrevastolError> m_problem;
    bool m_isWorking = false;
};

} // namespace brevastol
