#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/PresetStore.h"
#include "Data/Queries/Query.h"
#include "Data/Presets/SavedPresets.h"
#include "Data/Presets/TransferOptions.h"
#include "Schema/Field.h"
#include "Transfer/TransferDialogModel.h"
#include "Transfer/TransferProgressHooks.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class DatabaseSession;

// The export dialog without its widgets: which records, which fields in which order, the
// file's format, the saved set-ups, and the run. Every change is announced with
// `changed`; a written file asks the view to close with `dismissRequested`. Main thread
// only; the export runs synchronously inside `runExport`.
class ExportDialogModel : public TransferDialogModel {
    Q_OBJECT
public:
    enum class Scope { selection, everything };

    // The preview shows at most this many records and columns.
    static constexpr qint64 previewLimit = 200;
    static constexpr qsizetype previewColumnLimit = 8;

    // The session and the store must outlive the model. Without a store there are no saved
    // exports; without hooks an export shows no progress and is never cancelled.
    ExportDialogModel(DatabaseSession &session, QString table, QList<RecordPointer> selection,
                      PresetStore<SavedExport> *presets = nullptr,
                      std::optional<TransferProgressHooks> progress = std::nullopt,
                      std::function<void(bool)> finished = {}, QObject *parent = nullptr);

    DatabaseSession &session() const { return m_session; }
    PresetStore<SavedExport> *presets() const { return m_presets; }
    const QString &table() const { return m_table; }
    const QList<RecordPointer> &selection() const { return m_selection; }
    const TransferOptions &options() const { return m_options; }
    const std::optional<QString> &chosenSaved() const { return m_chosenSaved; }
    const QSet<QString> &chosenFields() const { return m_chosenFields; }
    const QStringList &fieldOrder() const { return m_fieldOrder; }
    Scope scope() const { return m_scope; }
    qint64 totalRows() const { return m_totalRows; }
    const std::optional<QString> &problem() const { return m_problem; }
    // Raised whenever the records or the columns of the preview change.
    qint64 previewReloads() const { return m_previewReloads; }

    QStringList fieldNames() const;
    // The number of records the export writes.
    qint64 rowCount() const;
    // The names of the field order that are chosen, in that order: the file's columns.
    QStringList chosenColumns() const;
    bool isChosen(const QString &name) const { return m_chosenFields.contains(name); }
    std::optional<Field> field(const QString &name) const;

    // The frame.
    QString title() const;
    // The last failure, else "12 records · 3 of 5 fields · CSV".
    QString subtitle() const;
    QString summaryLine() const;
    static QString footer();
    static QString primaryTitle();
    bool isPrimaryEnabled() const;
    // The table's name and the format's extension.
    QString suggestedFileName() const;

    // The preview: the first records to be written, with at most eight chosen columns.
    Query previewQuery() const;
    QStringList previewColumnNames() const;
    // Shown in place of a live table when there is no running application.
    QString placeholderLabel() const;
    QString placeholderDescription() const;

    // The settings pane.
    bool offersSelection() const { return !m_selection.isEmpty(); }
    QString selectionChoiceTitle() const;
    QString everythingChoiceTitle() const;
    bool showsEncoding() const;
    bool showsDelimitedControls() const;
    // Where a field stands in the order; none when it is not there.
    std::optional<qsizetype> position(const QString &name) const;

    // The list of saved exports (with a store only).
    QList<PresetEntry> savedEntries() const;
    std::optional<QString> removableName() const;
    bool canSaveNewName() const;

    // When the dialog comes on screen: every field chosen in data-model order, the
    // records handed in (or every record), and the table counted.
    void appear();

    void setScope(Scope scope);
    void setFormat(TransferFormat format);
    void setEncoding(TransferEncoding encoding);
    void setDelimiter(const QString &delimiter);
    void setHasHeaderRow(bool hasHeaderRow);

    void chooseAll();
    void chooseNone();
    void setChosen(const QString &name, bool chosen);
    void move(const QString &name, qsizetype offset);
    void moveToEdge(const QString &name, bool toStart);
    // Dragged rows go before the row at the drop position, counted before they were taken
    // out; a drop below the last row puts them at the end.
    void moveRows(const QList<qsizetype> &rows, qsizetype dropPosition);
    // The preview's columns were dragged into another order.
    void rearrangePreview(const QStringList &previewOrder);
    // The names shown in the preview trade places among the slots they held; every other
    // name keeps its slot.
    static QStringList applying(const QStringList &previewOrder, const QStringList &fullOrder);

    void chooseSaved(const std::optional<QString> &name);
    void removeChosen();
    void duplicateChosen();
    // Saves the current fields and options under the typed name. False when the store
    // refused: the sheet stays open with the reason, and the dialog's choices stay.
    bool saveNamed();

    // Writes the file at the path; true when it was written, after which the dialog is
    // asked to close. A failure shows as the subtitle; a cancel shows nothing.
    bool runExport(const QString &path);

signals:
    void dismissRequested();

private:
    void setFieldOrder(const QStringList &order);
    void setChosenFields(const QSet<QString> &chosen);

    DatabaseSession &m_session;
    QString m_table;
    QList<RecordPointer> m_selection;
    PresetStore<SavedExport> *m_presets;
    std::optional<TransferProgressHooks> m_progress;
    std::function<void(bool)> m_finished;

    TransferOptions m_options;
    std::optional<QString> m_chosenSaved;
    QSet<QString> m_chosenFields;
    QStringList m_fieldOrder;
    Scope m_scope = Scope::everything;
    qint64 m_totalRows = 0;
    std::optional<QString> m_problem;
    qint64 m_previewReloads = 0;
};

} // namespace brevastol
