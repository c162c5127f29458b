#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "FormModel/Lists/ListColumn.h"
#include "FormModel/Lists/RowAction.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
class ListTableView;
struct FormObject;

// The records of one query as a table, with the caller's columns, selection mode and
// row actions. It is a list object of running forms on a private one-object form that
// no window shows, so paging, headers, sorting, drawing and selection are a list's.
// Nothing is read until the caller raises the reload count; the list delivers no
// form events, and an inert one performs no row action but refresh.
class RecordTableView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool allowsMultipleSelection = false;
        QList<RowAction> rowActions;
        std::function<void(const QList<ListColumn> &)> columnsRearranged;
        std::function<void(const QString &)> columnHeaderClicked;
        bool isInert = false;
    };

    // The name under which the private instance keeps the list's query and selection.
    static QString objectName() { return QStringLiteral("table"); }

    RecordTableView(ApplicationRuntime &runtime, const Query &query, const QList<ListColumn> &columns,
                    Options options, QWidget *parent = nullptr);
    ~RecordTableView() override;

    // The private list object: the query's table, the columns, the selection mode and
    // the row actions (absent when there are none).
    static FormObject makeObject(const QString &table, const QList<ListColumn> &columns, bool allowsMultipleSelection,
                                 const QList<RowAction> &rowActions);

    // A new query shows once the reload count is raised with it.
    void setQuery(const Query &query) { m_query = query; }
    void setReloadCount(qint64 count);
    void setColumns(const QList<ListColumn> &columns);
    void setRowActions(const QList<RowAction> &actions);
    // The rows the user selected, in their order.
    QList<RecordPointer> selection() const;

    FormInstance &instance() const { return *m_instance; }
    ListTableView &list() const { return *m_list; }

signals:
    void selectionChanged(const QList<RecordPointer> &records);

private:
    ApplicationRuntime &m_runtime;
    Query m_query;
    qint64 m_reloadCount = 0;
    std::unique_ptr<FormObject> m_object;
    std::unique_ptr<FormInstance> m_instance;
    ListTableView *m_list = nullptr;
};

} // namespace brevastol
