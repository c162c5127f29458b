/*
 * Shows a query's records by building what a list needs to run: a list object, a form definition
 * holding it, an instance of that form, and a list view over them. The instance is the exchange
 * between caller and list: the query and reload requests go in, and the selection comes out.
 * Changed columns or actions are written to the kept object, which is then handed whole to the
 * list.
 */
#include "Forms/Views/Lists/RecordTableView.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "Forms/Views/Lists/ListTableView.h"

#include <QUuid>
#include <QVBoxLayout>

namespace brevastol {

RecordTableView::RecordTableView(ApplicationRuntime &runtime, const Query &query, const QList<ListColumn> &columns,
                                 Options options, QWidget *parent)
    : QWidget(parent), m_runtime(runtime), m_query(query)
{
    m_object = std::make_unique<FormObject>(
        makeObject(query.table, columns, options.allowsMultipleSelection, options.rowActions));
    FormDefinition definition(QStringLiteral("__recordTable"), QStringLiteral("__recordTable"), WindowType::document,
                              620, 440, true, {*m_object});
    m_instance = std::make_unique<FormInstance>(definition, RecordPointer(), &runtime);
    // The query is stored under the object's name before the list is made, so it is there when the
    // list looks for it.
    m_instance->setListQuery(objectName(), m_query);

    ListTableView::Options listOptions;
    listOptions.columnsRearranged = std::move(options.columnsRearranged);
    listOptions.columnHeaderClicked = std::move(options.columnHeaderClicked);
    listOptions.isInert = options.isInert;
    m_list = new ListTableView(runtime, *m_instance, *m_object, false, this, std::move(listOptions));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_instance.get(), &FormInstance::listSelectionChanged, this, [this](const QString &name) {
        if (name == objectName())
            emit selectionChanged(selection());
    });
}

// As a child widget the list would otherwise be deleted after the members, m_instance among them.
RecordTableView::~RecordTableView()
{
    // The list goes before the instance it reads.
    delete m_list;
}

FormObject RecordTableView::makeObject(const QString &table, const QList<ListColumn> &columns,
                                       bool allowsMultipleSelection, const QList<RowAction> &rowActions)
{
    FormObject object(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), objectName(),
                      FormObjectKind::list, 0, 0, 600, 400, Anchors(true, true, false, false));
    object.settings.listTable = table;
    object.settings.columns = columns;
    object.settings.allowsMultipleSelection = allowsMultipleSelection;
    if (!rowActions.isEmpty())
        object.settings.rowActions = rowActions;
    return object;
}

// A differing count triggers a reload, even a lower one, while passing 0 at the start does
// nothing. The query is handed over before the request, because setQuery() only keeps it here.
void RecordTableView::setReloadCount(qint64 count)
{
    if (count == m_reloadCount)
        return;
    m_reloadCount = count;
    m_instance->setListQuery(objectName(), m_query);
    m_instance->requestListReload(objectName());
}

void RecordTableView::setColumns(const QList<ListColumn> &columns)
{
    // Callers may pass the same columns on every update without the list taking a new definition.
    if (m_object->settings.columns == columns)
        return;
    m_object->settings.columns = columns;
    m_list->setObject(*m_object);
}

void RecordTableView::setRowActions(const QList<RowAction> &actions)
{
    // An empty list becomes an absent setting, as in makeObject(), so having no actions has one
    // form.
    m_object->settings.rowActions = actions.isEmpty() ? std::nullopt : std::optional(actions);
    m_list->setObject(*m_object);
}

QList<RecordPointer> RecordTableView::selection() const
{
    return m_instance->listSelection(objectName());
}

} // namespace brevastol

#include "moc_RecordTableView.cpp"
