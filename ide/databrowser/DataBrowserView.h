#pragma once

#include "shell/EditorRegistry.h"

#include <memory>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace brevastol {

class ApplicationRuntime;
class DataBrowserModel;
class EmptyStateView;
class RecordTableView;

// The data tab of a table: a header bar with the count, the lock, adding, deleting,
// reading again, finding and sorting, importing and exporting, over the records table
// of the development database. The rows may be typed in only while the lock is open.
class DataBrowserView : public EditorPage {
    Q_OBJECT
public:
    static constexpr int headerHeight = 34;

    DataBrowserView(const EditorRegistry::Context &context, const QString &tableName, QWidget *parent = nullptr);
    ~DataBrowserView() override;

    void showTab(const EditorTab &tab) override;
    static void install(EditorRegistry &registry);

    DataBrowserModel &model() const { return *m_model; }
    // Shows the find and sort editor over the browser and applies what it finishes with.
    void findAndSort();

    QToolButton *lockButton() const { return m_lock; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *findButton() const { return m_find; }
    QToolButton *showEverythingButton() const { return m_everything; }
    QToolButton *importButton() const { return m_import; }
    QToolButton *exportButton() const { return m_export; }
    QLabel *countLabel() const { return m_count; }
    // None while the table cannot be shown.
    RecordTableView *table() const { return m_table; }
    EmptyStateView *emptyState() const { return m_empty; }

private:
    void refresh();
    void refreshContent();

    EditorRegistry::Context m_parts;
    std::unique_ptr<DataBrowserModel> m_model;
    qint64 m_shownReloads = -1;
    QLabel *m_name = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_lock = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_reload = nullptr;
    QToolButton *m_find = nullptr;
    QToolButton *m_everything = nullptr;
    QToolButton *m_import = nullptr;
    QToolButton *m_export = nullptr;
    QStackedWidget *m_content = nullptr;
    EmptyStateView *m_empty = nullptr;
    RecordTableView *m_table = nullptr;
    const ApplicationRuntime *m_tableRuntime = nullptr;
};

} // namespace brevastol
