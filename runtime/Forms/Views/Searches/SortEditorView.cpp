/*
 * Builds the sort editor's widgets once and then keeps them in step with the model. User actions
 * go to the model; its changed signal leads back to refresh(), which reads the whole state and
 * pushes it into the shell, rows, preview, saved list and naming sheet. The view keeps little
 * state of its own: the column paths it last showed and the flag for the problem alert.
 */
#include "Forms/Views/Searches/SortEditorView.h"

#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "Forms/Searches/SortEditorModel.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorProblemAlert.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EditorViewKit.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Forms/Views/Searches/SortFieldRows.h"
#include "Transfer/Views/TransferNamingPrompt.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Reduces columns to their paths in order, which is the form in which refresh() compares the shown
// columns with the wanted ones.
QStringList pathsOf(const QList<ListColumn> &columns)
{
    QStringList paths;
    for (const ListColumn &column : columns)
        paths.append(column.path);
    return paths;
}

} // namespace

// Builds from the inside out, since the shell takes the preview frame and the master-detail as
// finished widgets. Only the last step, refresh(), fills in the current order, the saved entries
// and the naming state.
SortEditorView::SortEditorView(SortEditorModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    RecordTableView::Options options;
    options.isInert = true;
    const QList<ListColumn> columns = model.previewColumns();
    // Remembered here so that the first refresh() does not set the same columns on the preview
    // again.
    m_shownColumnPaths = pathsOf(columns);
    m_preview = new RecordTableView(model.runtime(), model.previewQuery(), columns, options);
    auto *previewFrame = new QWidget;
    auto *previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(14, 8, 14, 8);
    previewLayout->addWidget(m_preview);
    // The extra 16 are the layout's top and bottom margins of 8 each, which leaves 210 for the
    // table itself.
    previewFrame->setFixedHeight(210 + 16);

    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    // The rows hand over the whole changed order, not a single edit, so the model can replace its
    // own outright.
    m_rows = new SortFieldRows(model.paths(), [this](const QList<QueryOrder> &orders) { m_model.setOrders(orders); },
                               editor);
    column->addWidget(m_rows);
    m_hint = new QLabel(QStringLiteral("The first field decides; the next only settles records where the one before it is equal."),
                        editor);
    m_hint->setWordWrap(true);
    m_hint->setFont(TransferViewStyle::captionFont(font()));
    TransferViewStyle::setTextColor(m_hint, LookColors::from(palette()).secondaryLabel);
    column->addWidget(m_hint);
    column->addStretch(1);
    m_masterDetail = EditorViewKit::savedList(m_model, QStringLiteral("Save this order"),
                                              QStringLiteral("Remove the chosen order"), 190,
                                              QStringLiteral("More with saved orders"),
                                              T(QStringLiteral("Save this order…")), EditorViewKit::verticalScroll(editor));

    m_shell = new EditorShell(QStringLiteral("arrow.up.arrow.down"), model.title(), model.subtitle(),
                              EditorTint::search(), model.footer(), QStringLiteral("Sort these"),
                              model.isPrimaryEnabled(), [this] { m_model.sortThese(); }, [this] { m_model.cancel(); },
                              previewFrame, m_masterDetail, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    m_prompt = new TransferNamingPrompt({T(QStringLiteral("Save this order")), QString(),
                                         T(QStringLiteral("By due date, oldest first")), true},
                                        this);
    connect(m_prompt, &TransferNamingPrompt::nameEdited, this, [this](const QString &name) { m_model.setNewName(name); });
    connect(m_prompt, &TransferNamingPrompt::saveTriggered, this, [this] { m_model.saveNamed(); });
    connect(m_prompt, &TransferNamingPrompt::cancelTriggered, this, [this] { m_model.cancelNaming(); });

    // Connected and called last because refresh() uses the shell, rows, hint, preview,
    // master-detail and prompt without null checks.
    connect(&m_model, &SortEditorModel::changed, this, &SortEditorView::refresh);
    refresh();
}

// Can run any number of times: it copies the model's present state into the widgets and does not
// rely on what changed.
void SortEditorView::refresh()
{
    m_shell->setFooter(m_model.footer());
    m_shell->setPrimaryEnabled(m_model.isPrimaryEnabled());
    // After an edit the rows already hold the new order before the model hears of it, so the lists
    // match and the row widgets are kept. They differ when the order came from elsewhere, and then
    // the rows are rebuilt.
    if (m_rows->orders() != m_model.orders())
        m_rows->display(m_model.orders());
    m_hint->setVisible(m_model.showsHint());
    const QList<ListColumn> columns = m_model.previewColumns();
    // Columns are set only when their paths or the order of those differ; the query and the reload
    // count are passed on at each refresh.
    if (pathsOf(columns) != m_shownColumnPaths) {
        m_shownColumnPaths = pathsOf(columns);
        m_preview->setColumns(columns);
    }
    m_preview->setQuery(m_model.previewQuery());
    m_preview->setReloadCount(m_model.previewReloads());
    refreshSaved();

    if (m_model.isNaming()) {
        // The sheet's content is set before it opens, and again on later refreshes while it is up,
        // so the problem text and the save button follow the typed name. The visibility check
        // keeps open() from being called on a sheet already shown.
        m_prompt->display(m_model.newName(), m_model.namingProblem(), m_model.canSaveNewName());
        if (!m_prompt->isVisible())
            m_prompt->open();
    } else if (m_prompt->isVisible()) {
        m_prompt->hide();
    }
    // Queued, so the alert opens from the event loop after this refresh and the signal that caused
    // it have returned, not in the middle of them.
    if (m_model.problem() && !m_isShowingProblem)
        QMetaObject::invokeMethod(this, &SortEditorView::showProblem, Qt::QueuedConnection);
}

// Rebuilds the saved list from the model's entries; shipped ones get the lock symbol in place of
// the sort arrows. The chosen entry and whether it can be removed also come from the model.
void SortEditorView::refreshSaved()
{
    QList<EditorViewKit::SavedRow> rows;
    for (const PresetEntry &entry : m_model.savedEntries())
        rows.append({entry.name, entry.isShipped ? QStringLiteral("lock.doc") : QStringLiteral("arrow.up.arrow.down"), {}});
    EditorViewKit::showSaved(*m_masterDetail, rows, m_model.chosenSaved(), m_model.canRemoveChosen());
}

// Reached through the event loop, so the model may have changed since the call was queued. The
// flag goes along to the alert; refresh() reads it to avoid queuing another call while it is set.
void SortEditorView::showProblem()
{
    EditorProblemAlert::showOnce(window(), m_model, m_isShowingProblem);
}

} // namespace brevastol

#include "moc_SortEditorView.cpp"
