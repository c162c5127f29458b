#pragma once

#include "Data/Presets/PresetStore.h"
#include "Schema/Field.h"
#include "Transfer/Import/ImportProfile.h"
#include "Transfer/Import/ImportProfileShelf.h"
#include "Transfer/Import/ImportResult.h"
#include "Transfer/TransferDialogModel.h"
#include "Transfer/TransferEngine.h"
#include "Transfer/TransferProgressHooks.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

class DatabaseSession;

// The import dialog without its widgets: the chosen file and how it is read, its preview,
// the column mapping, the saved set-ups, and the run with its outcome. Every change is
// announced with `changed`, after which the view draws itself from the model again.
// Main thread only; the import runs synchronously inside `runImport`.
class ImportDialogModel : public TransferDialogModel {
    Q_OBJECT
public:
    // What the content area shows.
    enum class Content { outcome, savedImports, settings };

    // The session, the shelf, the preset store and the progress hooks stay as given; the
    // session and the store must outlive the model. Without a store there is no list of
    // saved imports; without hooks an import shows no progress and is never cancelled.
    ImportDialogModel(DatabaseSession &session, QString table, ImportProfileShelf shelf,
                      PresetStore<ImportProfile> *presets = nullptr,
                      std::optional<TransferProgressHooks> progress = std::nullopt,
                      std::function<void(const ImportResult &)> finished = {}, QObject *parent = nullptr);

    DatabaseSession &session() const { return m_session; }
    PresetStore<ImportProfile> *presets() const { return m_presets; }
    const QString &table() const { return m_table; }
    const std::optional<QString> &path() const { return m_path; }
    const TransferOptions &options() const { return m_options; }
    const std::optional<TransferEngine::Preview> &preview() const { return m_preview; }
    const QList<ColumnMapping> &mapping() const { return m_mapping; }
    const std::optional<ImportResult> &result() const { return m_result; }
    const std::optional<QString> &problem() const { return m_problem; }
    // Empty: every row is added.
    const QString &keyField() const { return m_keyField; }
    const std::optional<QUuid> &chosenProfile() const { return m_chosenProfile; }
    const std::optional<QString> &chosenSaved() const { return m_chosenSaved; }

    // The frame.
    QString title() const;
    QString subtitle() const;
    QString footerText() const;
    // "Import" until there is an outcome, then none (the dialog only closes).
    std::optional<QString> primaryTitle() const;
    bool isPrimaryEnabled() const;
    Content content() const;

    // The file preview: a grid of sample rows for delimited text, else an empty state.
    bool showsSampleGrid() const;
    // Points: 16 per line (the sample rows and the header, 2 to 8 lines) and 22 more.
    int previewHeight() const;
    QString emptyStateTitle() const;
    QString emptyStateDescription() const;
    // A cell of the preview, or a sample, as the dialog shows it: a carriage return, alone
    // or before a line feed, as the line feed that text views show as a line break. Alone
    // it would show as nothing at all.
    static QString shownText(const QString &cell);

    // The settings pane.
    QStringList tableNames() const;
    QStringList fieldNames() const;
    bool showsEncoding() const;
    bool showsDelimitedControls() const;
    bool showsColumns() const;
    // The saved imports of the shelf for the chosen table; offered only without a store.
    QList<ImportProfile> shelfProfiles() const;
    bool showsProfilePicker() const;
    // With a store the list beside the pane saves, and the pane's button stands idle.
    bool showsSaveSettingsButton() const { return m_presets == nullptr; }
    bool canSaveSettings() const;
    QString whereItGoesFooter() const;

    // The column mapping.
    qint64 matchedCount() const;
    bool isFullyMatched() const;
    QString matchSummary() const;
    // A warning when fewer than half of the columns have a field, naming the table that
    // would take more of them.
    std::optional<QString> wrongTable() const;
    std::optional<Field> field(const QString &name) const;
    std::optional<QString> sample(const ColumnMapping &entry) const;

    // The list of saved imports (with a store only).
    QList<PresetEntry> savedEntries() const;
    std::optional<QString> removableName() const;

    // Takes a file: its format by its extension, its encoding by its bytes, then reads it.
    void load(const QString &path);
    // Reads the chosen file again as the settings say and proposes a fresh mapping.
    void reload();
    void setFormat(TransferFormat format);
    void setEncoding(TransferEncoding encoding);
    void setDelimiter(const QString &delimiter);
    void setHasHeaderRow(bool hasHeaderRow);
    // Another table: matching starts over, and the mapping is proposed for it.
    void setTable(const QString &table);
    // Empty: every row is added. Reads nothing again.
    void setKeyField(const QString &keyField);
    // Starts from a saved import of the shelf; none leaves every setting as it is.
    void applyProfile(const std::optional<QUuid> &id);
    void setMappingField(qsizetype position, const std::optional<QString> &fieldName);

    // Saves the current settings under the typed name through the shelf. False when the
    // shelf refused: the prompt stays open with the reason, and nothing else changes.
    bool saveProfile();

    // Choosing a saved import of the store applies it.
    void chooseSaved(const std::optional<QString> &name);
    void removeChosen();
    void duplicateChosen();

    // Imports the chosen file into the table and keeps the outcome or the failure.
    void runImport();

private:
    bool isDelimited() const { return m_options.format.isDelimited(); }
    qint64 matchedCount(const QString &table) const;
    void applySaved(const ImportProfile &profile);

    DatabaseSession &m_session;
    ImportProfileShelf m_shelf;
    PresetStore<ImportProfile> *m_presets;
    std::optional<TransferProgressHooks> m_progress;
    std::function<void(const ImportResult &)> m_finished;

    QString m_table;
    std::optional<QString> m_path;
    TransferOptions m_options;
    std::optional<TransferEngine::Preview> m_preview;
    QList<ColumnMapping> m_mapping;
    std::optional<ImportResult> m_result;
    std::optional<QString> m_problem;
    QString m_keyField;
    std::optional<QUuid> m_chosenProfile;
    std::optional<QString> m_chosenSaved;
};

} // namespace brevastol
