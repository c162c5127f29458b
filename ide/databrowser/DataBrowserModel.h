#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/SavedSearch.h"
#include "Data/Queries/Query.h"
#include "Schema/FieldType.h"
#include "SQLite/SQLiteValue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace brevastol {

class DevelopmentDatabase;
class SchemaDocument;
class TransferState;

// The data tab of one table, without its widgets: which rows are shown (every row newest
// first, or those of a search), how many, whether they may be changed, and adding,
// deleting, importing and exporting. Every read and write goes through the development
// database's session, so the table rules run as they would in a built application.
//
// The view raises nothing itself: it draws after `changed`, and builds its records table
// again whenever `reloadCount` has risen. Main thread only.
class DataBrowserModel : public QObject {
    Q_OBJECT
public:
    // How many candidates a required unique field tries before it takes a random one.
    static constexpr int uniqueTries = 500;

    DataBrowserModel(DevelopmentDatabase &database, SchemaDocument &schema, TransferState &transfer,
                     std::function<void(const std::exception &)> showError, QString tableName,
                     QObject *parent = nullptr);

    const QString &tableName() const { return m_tableName; }
    const QList<RecordPointer> &selection() const { return m_selection; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool isUnlocked() const { return m_isUnlocked; }
    qint64 reloadCount() const { return m_reloadCount; }
    qint64 totalRows() const { return m_totalRows; }
    const std::optional<SavedSearch> &finding() const { return m_finding; }

    // A search's rows, else every row newest first.
    Query currentQuery() const;
    // "1 record", "1,234 records" (the locale's grouping), and " · 3 selected" for several.
    QString countText() const;
    static QString countText(qint64 total, qsizetype selected, const QLocale &locale);
    bool tableExists() const;
    bool canAdd() const { return m_isUnlocked; }
    bool canDelete() const { return m_isUnlocked && !m_selection.isEmpty(); }
    QString lockTitle() const;
    QString lockSymbol() const;
    QString lockHelp() const;
    QString exportHelp() const;

    // The records table's choice of rows.
    void setSelection(QList<RecordPointer> selection);
    // Another table in the same view: the lock closes, the search and the selection go.
    void setTableName(const QString &tableName);
    void setUnlocked(bool unlocked);

    void recount();
    void reload();
    void addRecord();
    void deleteSelection();
    // A search from the find and sort editor.
    void applySearch(const SavedSearch &search);
    void showEverything();
    void startImport();
    void startExport();
    // The import sheet closed: it may have written rows.
    void importEnded();

    // The value a required field gets in a new row; the `index`th try for a unique one.
    static SQLiteValue placeholderValue(FieldType type, int index, const QDateTime &now);
    // Whether the placeholder of a type changes with the try, so probing can find a free one.
    static bool placeholderDependsOnIndex(FieldType type);

signals:
    void changed();

private:
    void fail(const std::exception &error);
    void afterRowsChanged();

    DevelopmentDatabase &m_database;
    SchemaDocument &m_schema;
    TransferState &m_transfer;
    std::function<void(const std::exception &)> m_showError;
    QString m_tableName;
    QList<RecordPointer> m_selection;
    std::optional<QString> m_loadError;
    bool m_isUnlocked = false;
    qint64 m_reloadCount = 0;
    qint64 m_totalRows = 0;
    std::optional<SavedSearch> m_finding;
};

} // namespace brevastol
