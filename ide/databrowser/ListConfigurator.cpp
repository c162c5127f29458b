/*
 * Builds the sheet's widgets and keeps them in step with one ListConfiguratorModel. Control runs
 * in a circle: a user's act calls a model setter, the model emits changed, and refresh reads the
 * model again and writes the result into the widgets. The preview is a working record table that
 * is kept from one refresh to the next and made anew only when something fixed at its making
 * differs. The widgets have to exist before the first refresh, and they have to be gone before the
 * model is.
 */
#include "databrowser/ListConfigurator.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Kit/EditorTint.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "databrowser/ListColumnDetail.h"
#include "databrowser/ListConfiguratorModel.h"
#include "databrowser/ListDetailKit.h"
#include "databrowser/RowActionDetail.h"
#include "workspace/FormsDocument.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The position in this list is cast to and from ListConfiguratorModel::Part and also picks the
// page of m_partStack. The order must therefore match the enumeration, the labels given to the
// picker and the order the pages are added in: "actions" is 1, so it becomes Part(1) and shows
// page 1.
const QStringList partValues{QStringLiteral("columns"), QStringLiteral("actions"), QStringLiteral("behavior")};

} // namespace

ListConfigurator::ListConfigurator(const EditorRegistry::Context &context, const QString &formName,
                                   const QString &objectName, QWidget *parent)
    : QDialog(parent)
{
    // The model holds the dismiss callback, and the guarded pointer turns null once the dialog is
    // destroyed, so a late call does nothing.
    QPointer<ListConfigurator> self(this);
    m_model = std::make_unique<ListConfiguratorModel>(
        context.document<FormsDocument>(), context.document<FormScriptsDocument>(), context.document<SchemaDocument>(),
        context.database, context.tabs, formName, objectName, [self] {
            if (self)
                self->accept();
        });
    setWindowTitle(QStringLiteral("Configure List"));
    setFixedSize(sheetWidth, sheetHeight);

    m_previewStack = new QStackedWidget;
    m_previewEmpty = new EmptyStateView(m_previewStack);
    m_previewEmpty->setContent(QStringLiteral("tablecells"), QStringLiteral("Nothing to show yet"),
                               QStringLiteral("Choose what this list shows, in the inspector, and the real records "
                                              "appear here."));
    // This page stays in the stack for good; the record table is added beside it once there is
    // something to show.
    m_previewStack->addWidget(m_previewEmpty);
    auto *previewFrame = new QWidget;
    auto *previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(16, 10, 16, 10);
    previewLayout->addWidget(m_previewStack);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_parts = new SoftSegments({QStringLiteral("Columns"), QStringLiteral("Buttons"), QStringLiteral("Behavior")},
                               partValues, partValues.first(), content);
    auto *pickerRow = new QWidget(content);
    auto *pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(16, 8, 16, 8);
    pickerLayout->addWidget(m_parts);
    contentLayout->addWidget(pickerRow);
    contentLayout->addWidget(new EditorDivider(Qt::Horizontal, content));
    m_partStack = new QStackedWidget(content);
    // The parts take the model by reference, which is why it is made before them.
    m_columns = new ListColumnDetail(*m_model, m_partStack);
    m_buttons = new RowActionDetail(*m_model, m_partStack);
    m_behavior = makeBehavior();
    m_partStack->addWidget(m_columns);
    m_partStack->addWidget(m_buttons);
    m_partStack->addWidget(m_behavior);
    contentLayout->addWidget(m_partStack, 1);

    // The subtitle and footer given here are only first values that refresh sets again. The title
    // is set just this once.
    m_shell = new EditorShell(QStringLiteral("tablecells"), m_model->title(), m_model->sourceDescription(),
                              EditorTint::list(), m_model->summary(), std::nullopt, true, nullptr,
                              [this] { accept(); }, previewFrame, content, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    connect(m_parts, &SoftSegments::valueChosen, this, [this](const QString &value) {
        m_model->setPart(ListConfiguratorModel::Part(partValues.indexOf(value)));
    });
    connect(m_model.get(), &ListConfiguratorModel::changed, this, &ListConfigurator::refresh);
    // Connected first, so the signal from start already reaches refresh. The call after it is
    // still needed, because start returns without a signal when the form or the list is not found.
    m_model->start();
    refresh();
}

// Members are destroyed before the QWidget base deletes its children, so without an explicit
// delete the child widgets would outlive m_model and hold dangling references to it.
ListConfigurator::~ListConfigurator()
{
    // The parts and the preview talk to the model until they go, so they go first.
    delete m_shell;
}

QWidget *ListConfigurator::makeBehavior()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 16, 24, 16);
    stack->setSpacing(14);
    // One pointer serves all three sections, each call to section putting a new box in it. A
    // control must be created before the next section is asked for, or it would land in the wrong
    // box.
    QWidget *box = nullptr;
    QLabel *footer = nullptr;
    QFormLayout *selecting = ListDetailKit::section(content, QStringLiteral("Selecting"), &box);
    stack->addWidget(box);
    m_multiple = new QCheckBox(QStringLiteral("Allow selecting several rows"), box);
    selecting->addRow(m_multiple);
    QFormLayout *order = ListDetailKit::section(content, QStringLiteral("Order"), &box, &m_orderFooter);
    stack->addWidget(box);
    m_reorder = new QComboBox(box);
    order->addRow(QStringLiteral("Drag to reorder"), m_reorder);
    QFormLayout *empty = ListDetailKit::section(content, QStringLiteral("Empty"), &box, &footer);
    stack->addWidget(box);
    m_emptyText = new QLineEdit(box);
    m_emptyText->setPlaceholderText(QStringLiteral("No records yet."));
    empty->addRow(QStringLiteral("When empty"), m_emptyText);
    footer->setText(QStringLiteral("What the list says when it has no rows. A single space says nothing."));
    stack->addStretch(1);

    // The three signals used here, clicked, activated and textEdited, come from the user and not
    // from setChecked, setCurrentIndex or setText. That lets refresh write into the same widgets
    // without sending the values back to the model.
    connect(m_multiple, &QCheckBox::clicked, this, [this](bool on) { m_model->setAllowsMultipleSelection(on); });
    connect(m_reorder, &QComboBox::activated, this, [this](int row) {
        // Row 0 is the "Off" entry that refresh puts in front of the fields, so it means no field
        // and its text is never stored.
        m_model->setReorderField(row == 0 ? std::nullopt : std::optional<QString>(m_reorder->itemText(row)));
    });
    connect(m_emptyText, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setEmptyText(text); });
    return content;
}

void ListConfigurator::refresh()
{
    // Filling the widgets or asking for the runtime may make the model signal again. Such a nested
    // call is dropped and the running refresh carries on.
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_shell->setSubtitle(m_model->sourceDescription());
    m_shell->setFooter(m_model->summary());
    m_parts->setValue(partValues.value(int(m_model->part())));
    const std::optional<FormObject> object = m_model->listObject();
    // When the list object is gone, for instance deleted by an undo, the sheet stays open with its
    // settings hidden.
    m_partStack->setVisible(object.has_value());
    m_partStack->setCurrentIndex(int(m_model->part()));
    m_columns->refresh();
    m_buttons->refresh();
    if (object) {
        m_multiple->setChecked(object->settings.allowsMultipleSelection.value_or(false));
        const QSignalBlocker quiet(m_reorder);
        m_reorder->clear();
        m_reorder->addItem(QStringLiteral("Off"));
        m_reorder->addItems(m_model->reorderCandidates());
        // With the candidates "position" and "rank", "Off" is row 0 and "rank" is row 2. A stored
        // field that is no longer a candidate is not found, which gives -1 and leaves the box with
        // no row selected.
        m_reorder->setCurrentIndex(object->settings.reorderField ? m_reorder->findText(*object->settings.reorderField) : 0);
        m_orderFooter->setText(m_model->orderFooter());
        const QString emptyText = object->settings.emptyText.value_or(QString());
        // Setting the text moves the cursor to the end, so the field is left alone while it has
        // the focus and someone may be typing in it.
        if (m_emptyText->text() != emptyText && !m_emptyText->hasFocus())
            m_emptyText->setText(emptyText);
    }
    refreshPreview();
    m_refreshing = false;
}

void ListConfigurator::refreshPreview()
{
    const std::optional<FormObject> object = m_model->listObject();
    const std::optional<Query> query = m_model->previewQuery();
    // Asking for the runtime can call for a database session, so it is put off until there is a
    // query to run.
    const std::shared_ptr<ApplicationRuntime> runtime = query ? m_model->runtime() : nullptr;
    if (!object || !query || !runtime) {
        // A preview made earlier stays in m_preview behind this page and is taken up again if it
        // still fits.
        m_previewStack->setCurrentWidget(m_previewEmpty);
        m_previewStack->setFixedHeight(220 - 20);
        return;
    }
    m_previewStack->setFixedHeight(previewHeight);
    const QList<ListColumn> columns = object->settings.columns.value_or(QList<ListColumn>());
    const QList<RowAction> actions = object->settings.rowActions.value_or(QList<RowAction>());
    const bool multiple = object->settings.allowsMultipleSelection.value_or(false);
    // The selection mode and the runtime are the list's from its making.
    if (m_preview && (m_previewRuntime != runtime.get() || m_previewMultiple != multiple || m_previewTable != query->table)) {
        // Out of the stack at once, but deleted only when control is back in the event loop, so
        // code of the table that is still running can finish.
        m_previewStack->removeWidget(m_preview);
        m_preview->deleteLater();
        m_preview = nullptr;
    }
    if (!m_preview) {
        RecordTableView::Options options;
        options.allowsMultipleSelection = multiple;
        options.rowActions = actions;
        options.isInert = true;
        // The list is told of a drag while its header is still moving the section; the
        // form changes, and the list with it, once that is over.
        options.columnsRearranged = [this](const QList<ListColumn> &rearranged) {
            QTimer::singleShot(0, this, [this, rearranged] { m_model->previewColumnsRearranged(rearranged); });
        };
        // Put off like the drag above. The path is captured by value because the reference ends
        // with the callback, and the dialog as context drops the call if it is destroyed first.
        options.columnHeaderClicked = [this](const QString &path) {
            QTimer::singleShot(0, this, [this, path] { m_model->previewHeaderClicked(path); });
        };
        m_preview = new RecordTableView(*runtime, *query, columns, options, m_previewStack);
        // Kept only to compare addresses; it does not keep the runtime alive and is never
        // followed.
        m_previewRuntime = runtime.get();
        m_previewMultiple = multiple;
        m_previewTable = query->table;
        m_previewActions = actions;
        m_previewStack->addWidget(m_preview);
    } else {
        m_preview->setColumns(columns);
        // The columns are handed over on each refresh, the buttons only when they differ from
        // those last given.
        if (actions != m_previewActions) {
            m_preview->setRowActions(actions);
            m_previewActions = actions;
        }
    }
    m_preview->setQuery(*query);
    // The count goes up with the model's own updates, so a preview made before any of them gets 1.
    // A change from elsewhere refreshes the sheet but leaves the count as it was.
    m_preview->setReloadCount(m_model->previewReloads() + 1);
    m_previewStack->setCurrentWidget(m_preview);
}

} // namespace brevastol

#include "moc_ListConfigurator.cpp"
