/*
 * Shows what a debug run remembers as a column of foldable groups, one per scope, or a placeholder
 * when there is nothing to show. The timer and showEvent() lead to refresh(), which takes the
 * runtime's current scopes into m_state; rebuild() then brings the widgets in line with m_state.
 * Folding takes the same way through m_state, so a group widget keeps no fold state of its own.
 * The trees read and change variables through callbacks that ask m_run for the runtime each time,
 * because the run may have ended since the tree was built.
 */
#include "scripteditor/StatePane.h"

#include "FormModel/Look/LookFont.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "scripteditor/VariableTree.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/RunControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QLabel *textLabel(const QFont &font, const QColor &color, QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    // By default a QLabel guesses the format, and a scope title that contains markup would be laid
    // out as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFont styled(LookFont::TextStyle style) { return LookFont::style(style).qfont(); }

// A group: its header row, which folds and opens it wherever it is clicked, then its tree
// or the sentence saying it remembers nothing.
class GroupView : public QWidget {
public:
    // Builds the parts that depend only on the id; everything that varies with the scope's content
    // is set by present(), which rebuild() calls each time.
    GroupView(const QString &id, StatePane *pane, QWidget *parent) : QWidget(parent), m_id(id), m_pane(pane)
    {
        const LookColors colors = LookColors::from(palette());
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        m_header = new QWidget(this);
        m_header->setCursor(Qt::PointingHandCursor);
        // The header is a plain widget with no click signal, so its mouse presses are picked up in
        // eventFilter(). The labels inside leave presses unhandled, which passes them on to the
        // header.
        m_header->installEventFilter(this);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(12, 2, 12, 2);
        row->setSpacing(6);
        m_chevron = new QLabel(m_header);
        m_chevron->setFixedWidth(10);
        row->addWidget(m_chevron);
        auto *symbol = new QLabel(m_header);
        // The id "application" selects the symbol here and the sentence for an empty group below;
        // any other id is treated as a window.
        symbol->setPixmap(SymbolImage::icon(id == QStringLiteral("application") ? QStringLiteral("app.badge.checkmark")
                                                                                 : QStringLiteral("macwindow"),
                                            colors.accent)
                              .pixmap(QSize(12, 12)));
        row->addWidget(symbol);
        QFont title = styled(LookFont::TextStyle::caption);
        title.setWeight(QFont::DemiBold);
        m_title = textLabel(title, colors.label, m_header);
        row->addWidget(m_title);
        m_subtitle = textLabel(styled(LookFont::TextStyle::caption2), colors.tertiaryLabel, m_header);
        row->addWidget(m_subtitle);
        row->addStretch(1);
        QFont digits = styled(LookFont::TextStyle::caption2);
        m_count = textLabel(digits, colors.tertiaryLabel, m_header);
        row->addWidget(m_count);
        layout->addWidget(m_header);
        tree = new VariableTree(this);
        tree->setFitsRows(true);
        tree->setEmptyText(QStringLiteral("Nothing in scope here yet."));
        layout->addWidget(tree);
        m_empty = textLabel(styled(LookFont::TextStyle::caption), colors.tertiaryLabel, this,
                            id == QStringLiteral("application") ? QStringLiteral("Nothing in application.variable yet.")
                                                                : QStringLiteral("This window remembers nothing yet."));
        m_empty->setContentsMargins(40, 0, 0, 4);
        layout->addWidget(m_empty);
    }

    // Brings an existing group up to date without replacing its tree, so the tree widget lives on
    // from one refresh to the next.
    void present(const StateInspector::Scope &scope, bool folded, qint64 tick)
    {
        const LookColors colors = LookColors::from(palette());
        m_chevron->setPixmap(SymbolImage::icon(folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                                               colors.secondaryLabel)
                                 .pixmap(QSize(9, 9)));
        m_title->setText(scope.title);
        // A subtitle that merely repeats the title is left out, as is a missing one.
        const bool hasSubtitle = scope.subtitle && *scope.subtitle != scope.title;
        m_subtitle->setText(hasSubtitle ? *scope.subtitle : QString());
        m_subtitle->setVisible(hasSubtitle);
        m_count->setText(scope.rows.isEmpty() ? QStringLiteral("empty") : QString::number(scope.rows.size()));
        // Folded, neither the tree nor the sentence shows; open, exactly one of them does,
        // depending on whether there are rows. The header stays in either case, so the group can
        // be opened again.
        tree->setVisible(!folded && !scope.rows.isEmpty());
        m_empty->setVisible(!folded && scope.rows.isEmpty());
        // The rows are handed over even while the tree is hidden, so that it never lags behind the
        // count in the header.
        tree->setVariables(scope.rows, tick);
    }

    // Public because the pane sets the tree's callbacks when it makes the group, and hands the
    // tree out through tree().
    VariableTree *tree = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_header && event->type() == QEvent::MouseButtonPress) {
            // Leads through m_state to rebuild(), which calls present() on this group before the
            // call returns.
            m_pane->toggleFold(m_id);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QString m_id;
    StatePane *m_pane;
    QWidget *m_header = nullptr;
    QLabel *m_chevron = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace

StatePane::StatePane(ProjectWorkspace &workspace, RunControl &run, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_run(run)
{
    const LookColors colors = LookColors::from(palette());
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_placeholder = new QWidget(this);
    auto *placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(12, 12, 12, 12);
    placeholderLayout->setSpacing(4);
    m_placeholderTitle = textLabel(styled(LookFont::TextStyle::callout), colors.secondaryLabel, m_placeholder);
    m_placeholderMessage = textLabel(styled(LookFont::TextStyle::caption), colors.tertiaryLabel, m_placeholder);
    m_placeholderMessage->setWordWrap(true);
    placeholderLayout->addWidget(m_placeholderTitle);
    placeholderLayout->addWidget(m_placeholderMessage);
    placeholderLayout->addStretch(1);
    m_stack->addWidget(m_placeholder);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_column = new QWidget(scroll);
    m_groups = new QVBoxLayout(m_column);
    m_groups->setContentsMargins(0, 6, 0, 6);
    m_groups->setSpacing(8);
    // The stretch takes up the spare height, which keeps the groups at the top. rebuild() inserts
    // groups by position from 0, so it stays behind them.
    m_groups->addStretch(1);
    scroll->setWidget(m_column);
    // The second page of the stack: rebuild() switches to it by index 1, so the placeholder has to
    // be added first.
    m_stack->addWidget(scroll);

    m_beat.setInterval(beatInterval);
    connect(&m_beat, &QTimer::timeout, this, &StatePane::refresh);
    // Only the end of a run is acted on here, to bring back the placeholder at once. A run that
    // starts appears through refresh(), when its first scopes are taken.
    connect(&m_run, &RunControl::debugRuntimeChanged, this, [this] {
        if (!m_run.debugRuntime())
            rebuild();
    });
    rebuild();
}

void StatePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_beat.isActive())
        m_beat.start();
    // Without this the pane would show old content until the timer's first timeout, one
    // beatInterval later.
    refresh();
}

void StatePane::refresh()
{
    // The shared pointer keeps the runtime alive until this refresh is through, even if the run
    // lets go of it meanwhile.
    const std::shared_ptr<ApplicationRuntime> runtime = m_run.debugRuntime();
    // The dereference further down relies on mayRefresh() refusing when its second argument,
    // whether there is a runtime, is false. An open edit, a pause and a running script are weighed
    // there too.
    if (!StatePaneState::mayRefresh(m_isEditing, runtime != nullptr, m_run.debugPause().has_value(),
                                    runtime && runtime->isRunningScript()))
        return;
    // The widgets are left alone unless take() returns true.
    if (m_state.take(StateInspector::scopes(*runtime, true)))
        rebuild();
}

void StatePane::toggleFold(const QString &scopeId)
{
    m_state.toggleFold(scopeId);
    rebuild();
}

VariableTree *StatePane::tree(const QString &scopeId) const
{
    auto *group = static_cast<GroupView *>(m_groupViews.value(scopeId));
    // Visibility is asked relative to the column, so a folded or empty group gives null, while an
    // open one gives its tree even if the pane itself is hidden.
    return group && group->tree->isVisibleTo(m_column) ? group->tree : nullptr;
}

void StatePane::showPlaceholder()
{
    // There are two reasons to have no groups: no debug run at all, or a run whose scopes are
    // still empty. Each has its own text.
    if (!m_run.debugRuntime()) {
        m_placeholderTitle->setText(QStringLiteral("Start Debug to watch what your windows remember."));
        m_placeholderMessage->setText(QStringLiteral("Run starts the application in its own process, the same one "
                                                     "your customer would receive — nothing can look inside it. Debug "
                                                     "runs it here."));
    } else {
        m_placeholderTitle->setText(QStringLiteral("Nothing is being remembered yet."));
        m_placeholderMessage->setText(QStringLiteral("A window appears here as soon as it puts something in "
                                                     "form.variable, and the session as soon as anything writes "
                                                     "application.variable."));
    }
    m_stack->setCurrentWidget(m_placeholder);
}

void StatePane::rebuild()
{
    // Returning here leaves the existing groups in m_groupViews, behind the placeholder, ready to
    // be used again if their scopes come back.
    if (!m_run.debugRuntime() || m_state.scopes().isEmpty()) {
        showPlaceholder();
        return;
    }
    m_stack->setCurrentIndex(1);
    // Groups whose id is gone go with their trees; the others keep theirs.
    QSet<QString> shown;
    for (const StateInspector::Scope &scope : m_state.scopes())
        shown.insert(scope.id);
    for (auto it = m_groupViews.begin(); it != m_groupViews.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion is deferred because rebuild() can be running inside a group's own event filter,
        // by way of toggleFold().
        it.value()->deleteLater();
        it = m_groupViews.erase(it);
    }
    int position = 0;
    for (const StateInspector::Scope &scope : m_state.scopes()) {
        // The cast holds because rebuild() is what fills the map, and it inserts nothing but
        // GroupView objects. An unknown id gives null.
        auto *group = static_cast<GroupView *>(m_groupViews.value(scope.id));
        if (!group) {
            group = new GroupView(scope.id, this, m_column);
            VariableTreeState &tree = group->tree->state();
            tree.children = [this](const QString &path) {
                const std::shared_ptr<ApplicationRuntime> runtime = m_run.debugRuntime();
                // Once the run is over, a variable opened in the tree simply has no children.
                return runtime ? StateInspector::children(path, *runtime) : QList<ScriptDebugger::Variable>();
            };
            tree.change = [this](const ScriptDebugger::Variable &variable,
                                 const QString &typed) -> std::optional<QString> {
                const std::shared_ptr<ApplicationRuntime> runtime = m_run.debugRuntime();
                if (!runtime)
                    return QStringLiteral("Nothing is running any more.");
                // An empty optional means the change was accepted; otherwise the text says why it
                // was refused. Whether the debugger is paused is passed along for that decision.
                std::optional<QString> refusal = StateInspector::change(variable.path, typed, variable.kind, *runtime,
                                                                        m_run.debugPause().has_value());
                if (!refusal) {
                    // Shown at once, not at the next beat; the edit has closed by then.
                    QMetaObject::invokeMethod(this, &StatePane::refresh, Qt::QueuedConnection);
                }
                return refusal;
            };
            // One flag serves all the groups, so an edit in any tree is reported to mayRefresh()
            // for the whole pane.
            tree.editingChanged = [this](bool editing) { m_isEditing = editing; };
            m_groupViews.insert(scope.id, group);
        }
        // Taking each group out and putting it back makes the column follow the order of the
        // scopes: when A, C becomes A, B, C, the new B goes in at 1 and C at 2. removeWidget()
        // only takes it out of the layout and does not delete it.
        m_groups->removeWidget(group);
        m_groups->insertWidget(position++, group);
        group->present(scope, m_state.isFolded(scope.id), m_state.tick());
        // A child widget made after its parent was shown starts out hidden.
        group->setVisible(true);
    }
}

} // namespace brevastol

#include "moc_StatePane.cpp"
