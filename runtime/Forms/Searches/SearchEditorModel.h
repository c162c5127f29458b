#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/SavedSearch.h"
#include "Data/Presets/SearchStore.h"
#include "FormModel/Lists/ListColumn.h"
#include "Schema/Field.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// The find editor of a running application over one table: the search being put
// together (blocks of rules, a full-text text, an order), its counts, the table's saved
// searches and the naming of a new one. The view draws it after every `changed`.
// Main thread only; the counts and the final query run on the application's session.
class SearchEditorModel : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(const SavedSearch &search, const QList<RecordPointer> &records)>;

    static constexpr qint64 previewLimit = 200;
    static constexpr qsizetype previewColumnCount = 6;
    static constexpr qsizetype relatedFieldLimit = 8;

    // Without `finished` the editor only closes; nothing is handed back.
    SearchEditorModel(ApplicationRuntime &runtime, QString table, const std::optional<SavedSearch> &starting,
                      Finished finished, std::function<void()> dismiss, QObject *parent = nullptr);

    ApplicationRuntime &runtime() const { return m_runtime; }
    const QString &table() const { return m_table; }
    const SavedSearch &search() const { return m_search; }
    const std::optional<QString> &chosenSaved() const { return m_chosenSaved; }
    qint64 previewReloads() const { return m_previewReloads; }
    const std::optional<qint64> &matching() const { return m_matching; }
    const std::optional<qint64> &total() const { return m_total; }
    // The alert's message while it is on show.
    const std::optional<QString> &problem() const { return m_problem; }
    bool isNaming() const { return m_isNaming; }
    const QString &newName() const { return m_newName; }

    QString title() const;
    QString subtitle() const;
    QString footer() const;
    bool hasFinished() const { return bool(m_finished); }
    bool isPrimaryEnabled() const;

    // The fields of the table, then up to eight of each related table's as "relation.field".
    const QStringList &paths() const { return m_paths; }
    // The field a path names from the table, through to-one steps; none when it names none.
    std::optional<Field> field(const QString &path) const;
    bool hasFullTextIndex() const;
    QString fullTextPlaceholder() const;
    // Why the full-text field is off; none while it is on.
    std::optional<QString> fullTextHint() const;

    Query previewQuery() const;
    // Made once: the table does not change while the editor is open.
    const QList<ListColumn> &previewColumns() const { return m_previewColumns; }
    double previewHeight() const;

    QList<SearchStore::Entry> savedEntries() const;
    bool isShipped(const QString &name) const;
    bool canRemoveChosen() const;
    // The naming sheet's warning about a shipped name, when the typed name is one.
    std::optional<QString> shippedNameWarning() const;
    bool canSaveNewName() const;

    // Counts again and raises the preview's reload counter.
    void count();
    // Loads the saved search of that name into the editor (none leaves it as it is).
    void chooseSaved(const std::optional<QString> &name);
    void replaceBlock(const SavedSearch::Block &block, qsizetype index);
    void removeBlock(qsizetype index);
    void addBlock();
    // An empty text means no full-text search; blanks stay.
    void setSearchText(const QString &text);
    void setOrders(const QList<QueryOrder> &orders);

    void beginNaming();
    void setNewName(const QString &name);
    void cancelNaming();
    // Saves a copy of the search under the typed name. Saving over another table's
    // search, or one that shares the file, asks first; a refusal shows in the alert.
    void saveUnderName();
    void removeChosen();
    void duplicateChosen();
    void dismissProblem();

    // "Show these": hands the search and every record it finds to `finished` and closes;
    // a query the database refuses shows its reason and leaves the editor open.
    void showThese();
    void cancel();

signals:
    void changed();

private:
    SavedSearch defaultSearch() const;
    QStringList computePaths() const;
    void fail(const std::exception &error);

    ApplicationRuntime &m_runtime;
    QString m_table;
    Finished m_finished;
    std::function<void()> m_dismiss;
    SavedSearch m_search;
    std::optional<QString> m_chosenSaved;
    qint64 m_previewReloads = 0;
    std::optional<qint64> m_matching;
    std::optional<qint64> m_total;
    std::optional<QString> m_problem;
    bool m_isNaming = false;
    QString m_newName;
    QStringList m_paths;
    QList<ListColumn> m_previewColumns;
};

} // namespace brevastol
