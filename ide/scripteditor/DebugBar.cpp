/*
 * Builds the strip that shows one debugger pause and turns its buttons into calls on the run
 * control, the debugger and the workspace. The constructor makes the widgets, connects to the run
 * control's signals, then paints the current state once. A chosen pane or a changed watch list is
 * not painted directly: it goes to the run control, whose signal comes back to showPane or
 * refreshWatches. Stepping and closing clear the pause there, which may take this bar away.
 * Another pause of the same script enters by setPause, which repaints through showPause.
 */
#include "scripteditor/DebugBar.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "scripteditor/DebugBarText.h"
#include "scripteditor/VariableTree.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/RunControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Plain text is forced because labels here show script expressions and values; with Qt's automatic
// detection a value holding HTML tags would be drawn as rich text. The colour goes into a copy of
// the label's own palette, so the other roles stay as they were.
QLabel *textLabel(const QFont &font, const QColor &color, QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFont styled(LookFont::TextStyle style) { return LookFont::style(style).qfont(); }
QFont monospacedCallout() { return LookFont::monospaced(12).qfont(); }
QFont digits(LookFont::TextStyle style)
{
    QFont font = styled(style);
    return font;
}

// A read-only list with no header, no frame and no selection.
QTreeWidget *plainList(int columns, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(columns);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Lets the view measure one row and use that height for the rest, which suits rows of a single
    // line.
    list->setUniformRowHeights(true);
    list->setIndentation(0);
    // An unfilled viewport lets the bar's material show through behind the rows.
    list->viewport()->setAutoFillBackground(false);
    return list;
}

struct StepButton {
    ScriptDebugger::Step step;
    const char *title;
    const char *symbol;
    const char *tip;
};

// The order here is the order of the buttons on screen and also the index into m_stepButtons: the
// constructor appends one button for each entry, and stepButton looks it up by the same position.
// Both must go on walking the table from its start.
const StepButton stepButtons[] = {
    {ScriptDebugger::Step::into, "Step Into", "arrow.down.right", "Run this line and stop on the next one, wherever that is"},
    {ScriptDebugger::Step::over, "Step Over", "arrow.turn.down.right",
     "Run this line, calls and all, and stop on the next line here"},
    {ScriptDebugger::Step::out, "Step Out", "arrow.up.right", "Run on until this function has returned"},
    {ScriptDebugger::Step::go, "Continue", "play.fill", "Run on until the next breakpoint"},
    {ScriptDebugger::Step::stop, "Stop", "stop.fill", "End the script here"},
};

} // namespace

// The pane builders use m_panes as their parent, so they are called after it is made. The pause is
// moved into m_pause in the initialiser list, before showPause reads it at the end.
DebugBar::DebugBar(ProjectWorkspace &workspace, RunControl &run, ScriptDebugger::Pause pause, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_run(run), m_pause(std::move(pause))
{
    const LookColors colors = LookColors::from(palette());
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    QPalette material = palette();
    // Automatic filling paints the Window role, so the material has to be put in that role to be
    // seen.
    material.setColor(QPalette::Window, EditorShell::material(palette()));
    setPalette(material);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The status row.
    auto *status = new QWidget(this);
    status->setFixedHeight(38);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(12, 0, 12, 0);
    statusLayout->setSpacing(10);
    m_icon = new QLabel(status);
    statusLayout->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    QFont headline = styled(LookFont::TextStyle::callout);
    headline.setWeight(QFont::Medium);
    m_headline = textLabel(headline, colors.label, status);
    texts->addWidget(m_headline);
    auto *detail = new QHBoxLayout;
    detail->setSpacing(6);
    m_file = textLabel(styled(LookFont::TextStyle::caption), colors.secondaryLabel, status);
    m_hits = textLabel(digits(LookFont::TextStyle::caption), colors.secondaryLabel, status);
    detail->addWidget(m_file);
    detail->addWidget(m_hits);
    detail->addStretch(1);
    texts->addLayout(detail);
    statusLayout->addLayout(texts);
    statusLayout->addStretch(1);

    // Both button groups are built here and sit in the same row; showPause shows one and hides the
    // other, so the same bar can serve a live stop and a failed script.
    m_stepping = new QWidget(status);
    auto *steppingLayout = new QHBoxLayout(m_stepping);
    steppingLayout->setContentsMargins(0, 0, 0, 0);
    steppingLayout->setSpacing(10);
    for (const StepButton &button : stepButtons) {
        auto *tool = new QToolButton(m_stepping);
        const bool isStop = button.step == Step::stop;
        tool->setIcon(SymbolImage::icon(QString::fromUtf8(button.symbol),
                                        isStop ? colors.hue(LookColors::Hue::red) : QColor()));
        tool->setText(QString::fromUtf8(button.title));
        tool->setToolTip(QString::fromUtf8(button.tip));
        tool->setAccessibleName(QString::fromUtf8(button.title));
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        tool->setAutoRaise(true);
        tool->setIconSize(QSize(16, 16));
        // The init-capture copies the step for the later click, and this-> is needed because the
        // captured name hides the method of the same name.
        connect(tool, &QToolButton::clicked, this, [this, step = button.step] { this->step(step); });
        steppingLayout->addWidget(tool);
        m_stepButtons.append(tool);
    }
    statusLayout->addWidget(m_stepping);

    m_postMortem = new QWidget(status);
    auto *postMortemLayout = new QHBoxLayout(m_postMortem);
    postMortemLayout->setContentsMargins(0, 0, 0, 0);
    postMortemLayout->setSpacing(10);
    QLabel *note = textLabel(styled(LookFont::TextStyle::caption), colors.secondaryLabel, m_postMortem,
                             QStringLiteral("The script has already ended — there is no next line to step to. The "
                                            "values below are the ones it had when it failed."));
    note->setWordWrap(true);
    note->setFixedWidth(340);
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    postMortemLayout->addWidget(note);
    m_breakHere = new QPushButton(SymbolImage::icon(QStringLiteral("circle.fill"), colors.accent),
                                  QStringLiteral("Break here"), m_postMortem);
    m_breakHere->setAutoDefault(false);
    connect(m_breakHere, &QPushButton::clicked, this, &DebugBar::breakHere);
    postMortemLayout->addWidget(m_breakHere);
    m_close = new QPushButton(QStringLiteral("Close"), m_postMortem);
    m_close->setDefault(true);
    // Return closes the bar while the focus is in it; the editor keeps its own Return.
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::Key_Return));
    closeKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The watch field is tested first, so Return there adds the expression even after a failure.
    // While the script can still resume and the focus is elsewhere in the bar, neither branch is
    // taken and the live pause stays. m_watchField is still null here; makeWatchPane sets it
    // before the constructor ends.
    connect(closeKey, &QAction::triggered, this, [this] {
        if (m_watchField->hasFocus())
            addWatch();
        else if (!m_pause.canResume)
            close();
    });
    addAction(closeKey);
    connect(m_close, &QPushButton::clicked, this, &DebugBar::close);
    postMortemLayout->addWidget(m_close);
    statusLayout->addWidget(m_postMortem);
    layout->addWidget(status);
    layout->addWidget(new EditorDivider(Qt::Horizontal, this));

    // The pane picker.
    auto *pickerRow = new QWidget(this);
    auto *pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(10, 5, 10, 5);
    pickerLayout->setSpacing(0);
    m_picker = new SoftSegments(pickerRow);
    m_picker->setFixedWidth(420);
    // The segments' values are the bare titles, which DebugBarText::pane can turn back into a
    // pane. The visible labels are set separately in refreshPicker, since a label with a count,
    // such as Queries (3), would match no title.
    QStringList values;
    for (DebugPane pane : DebugBarText::panes())
        values.append(DebugBarText::title(pane));
    m_picker->setValues(values);
    connect(m_picker, &SoftSegments::valueChosen, this, [this](const QString &value) {
        if (const std::optional<DebugPane> pane = DebugBarText::pane(value))
            m_run.setDebugPane(*pane);
    });
    pickerLayout->addWidget(m_picker);
    pickerLayout->addStretch(1);
    layout->addWidget(pickerRow);
    layout->addWidget(new EditorDivider(Qt::Horizontal, this));

    // The panes, in the picker's order.
    m_panes = new QStackedWidget(this);
    m_variables = new VariableTree(m_panes);
    m_variables->setEmptyText(QStringLiteral("Nothing in scope here yet."));
    m_panes->addWidget(m_variables);
    m_panes->addWidget(makeWatchPane());
    m_panes->addWidget(makeQueriesPane());
    m_panes->addWidget(makeStackPane());
    layout->addWidget(m_panes, 1);

    connect(&m_run, &RunControl::debugPaneChanged, this, &DebugBar::showPane);
    connect(&m_run, &RunControl::debugQueriesChanged, this, [this] {
        refreshPicker();
        refreshQueries();
    });
    connect(&m_run, &RunControl::watchExpressionsChanged, this, &DebugBar::refreshWatches);
    // The signals report later changes, so what the run control already holds is painted here by
    // hand. This comes after the panes are made, because these calls write to their widgets
    // without testing for null.
    refreshPicker();
    refreshQueries();
    showPane();
    showPause();
}

// Makes the entry row, the hint and the scroll area, and leaves the rows for refreshWatches to
// fill. The hint and the scroll area share one layout, and refreshWatches shows one of them at a
// time.
QWidget *DebugBar::makeWatchPane()
{
    const LookColors colors = LookColors::from(palette());
    auto *pane = new QWidget(m_panes);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *entry = new QHBoxLayout;
    entry->setContentsMargins(10, 10, 10, 10);
    entry->setSpacing(6);
    m_watchField = new QLineEdit(pane);
    m_watchField->setPlaceholderText(QStringLiteral("invoice.customer.name"));
    m_watchField->setFont(monospacedCallout());
    // Return is normally taken by the bar's shortcut, which calls addWatch itself; Enter on the
    // keypad is a different key and arrives through this signal. Should both run, the second finds
    // nothing new to add.
    connect(m_watchField, &QLineEdit::returnPressed, this, &DebugBar::addWatch);
    entry->addWidget(m_watchField, 1);
    m_watchButton = new QPushButton(QStringLiteral("Watch"), pane);
    m_watchButton->setAutoDefault(false);
    m_watchButton->setEnabled(false);
    connect(m_watchField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_watchButton->setEnabled(!text.isEmpty()); });
    connect(m_watchButton, &QPushButton::clicked, this, &DebugBar::addWatch);
    entry->addWidget(m_watchButton);
    layout->addLayout(entry);
    m_watchEmpty = textLabel(styled(LookFont::TextStyle::callout), colors.tertiaryLabel, pane,
                             QStringLiteral("Nothing watched. Type an expression above — it is evaluated wherever "
                                            "the script stops, every time it stops."));
    m_watchEmpty->setWordWrap(true);
    m_watchEmpty->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_watchEmpty);
    auto *scroll = new QScrollArea(pane);
    m_watchScroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_watchList = new QWidget(scroll);
    m_watchList->setAutoFillBackground(false);
    m_watchRows = new QVBoxLayout(m_watchList);
    m_watchRows->setContentsMargins(12, 0, 12, 6);
    m_watchRows->setSpacing(4);
    scroll->setWidget(m_watchList);
    layout->addWidget(scroll, 1);
    return pane;
}

QWidget *DebugBar::makeQueriesPane()
{
    const LookColors colors = LookColors::from(palette());
    auto *pane = new QWidget(m_panes);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_queriesEmpty = textLabel(styled(LookFont::TextStyle::callout), colors.tertiaryLabel, pane,
                               QStringLiteral("No queries yet in this run. Every read of the database appears here "
                                              "with the line that caused it — including the ones that do not look "
                                              "like queries, such as following a relationship."));
    m_queriesEmpty->setWordWrap(true);
    m_queriesEmpty->setMaximumWidth(460 + 24);
    m_queriesEmpty->setContentsMargins(12, 12, 12, 12);
    m_queriesEmpty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_queriesEmpty, 0, Qt::AlignLeft | Qt::AlignTop);
    m_queries = plainList(5, pane);
    // Four widths for five columns: 70, 140, 90 and 76 take 376 pixels, and the last column gets
    // the rest because a tree's header stretches its last section by default.
    const int widths[] = {58 + 12, 130 + 10, 80 + 10, 66 + 10};
    for (int column = 0; column < 4; ++column)
        m_queries->setColumnWidth(column, widths[column]);
    layout->addWidget(m_queries, 1);
    return pane;
}

QWidget *DebugBar::makeStackPane()
{
    const LookColors colors = LookColors::from(palette());
    auto *pane = new QWidget(m_panes);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = plainList(2, pane);
    m_stack->setColumnWidth(0, 20 + 12 + 8);
    layout->addWidget(m_stack, 1);
    m_stackNote = textLabel(styled(LookFont::TextStyle::caption), colors.tertiaryLabel, pane,
                            QStringLiteral("Nothing called this — the script starts here."));
    m_stackNote->setContentsMargins(12, 0, 12, 8);
    layout->addWidget(m_stackNote);
    return pane;
}

void DebugBar::setPause(ScriptDebugger::Pause pause)
{
    m_pause = std::move(pause);
    showPause();
}

void DebugBar::showPause()
{
    const LookColors colors = LookColors::from(palette());
    // The icon follows isPostMortem, while the choice of buttons below follows canResume; they are
    // separate fields of the pause and are read separately.
    m_icon->setPixmap(SymbolImage::icon(m_pause.isPostMortem ? QStringLiteral("exclamationmark.triangle.fill")
                                                             : QStringLiteral("pause.circle.fill"),
                                        colors.hue(m_pause.isPostMortem ? LookColors::Hue::red : LookColors::Hue::yellow))
                          .pixmap(QSize(20, 20)));
    m_headline->setText(DebugBarText::headline(m_pause));
    m_file->setText(m_pause.file);
    m_hits->setText(DebugBarText::hitText(m_pause.hitCount));
    // The limit of 2 matches hitText, which returns an empty string below it.
    m_hits->setVisible(m_pause.hitCount >= 2);
    m_stepping->setVisible(m_pause.canResume);
    m_postMortem->setVisible(!m_pause.canResume);
    m_close->setEnabled(!m_pause.canResume);
    m_breakHere->setToolTip(DebugBarText::breakHereTip(m_pause.line));

    // The children are replaced before the variables, so that what setVariables shows goes with
    // the new pause's children and not with the last one's.
    m_variables->state().children = m_pause.children;
    // Every pause shown is a new generation of values, also a second stop on the same line
    // (a loop), whose children differ from the first's.
    m_variables->setVariables(m_pause.variables, ++m_shownPauses);

    m_stack->clear();
    const QStringList rows = DebugBarText::stackRows(m_pause);
    // Row 0 is where the script stands and the rows after it are its callers, so two callers give
    // rows numbered 0, 1 and 2. The first is drawn in the stronger label colour.
    for (qsizetype at = 0; at < rows.size(); ++at) {
        auto *item = new QTreeWidgetItem(m_stack, {QString::number(at), rows[at]});
        item->setFont(0, digits(LookFont::TextStyle::caption));
        item->setForeground(0, colors.tertiaryLabel);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setFont(1, monospacedCallout());
        item->setForeground(1, at == 0 ? colors.label : colors.secondaryLabel);
    }
    // Tests the callers and not the list, which has a row for the current place even when nothing
    // called the script.
    m_stackNote->setVisible(m_pause.callStack.isEmpty());
    // A new stop can bring new values while the watch list itself is unchanged, so the list's
    // change signal cannot be relied on here.
    refreshWatches();
}

// The position in DebugBarText::panes is used directly as the index in the stacked widget, so the
// constructor must add its pages in that same order: variables, watch, queries, stack. A page
// added elsewhere would open under the wrong title.
void DebugBar::showPane()
{
    const QList<DebugPane> panes = DebugBarText::panes();
    m_panes->setCurrentIndex(int(panes.indexOf(m_run.debugPane())));
    m_picker->setValue(DebugBarText::title(m_run.debugPane()));
}

void DebugBar::refreshPicker()
{
    QStringList labels;
    for (DebugPane pane : DebugBarText::panes())
        labels.append(DebugBarText::paneTitle(pane, m_run.debugQueries().size()));
    m_picker->setLabels(labels);
}

void DebugBar::refreshQueries()
{
    const LookColors colors = LookColors::from(palette());
    const QList<DatabaseSession::QueryReport> &log = m_run.debugQueries();
    m_queriesEmpty->setVisible(log.isEmpty());
    m_queries->setVisible(!log.isEmpty());
    m_queries->clear();
    // Walks the log backwards so the latest query is on top: with three reports the rows hold log
    // indexes 2, 1 and 0.
    for (qsizetype at = log.size() - 1; at >= 0; --at) {
        const DatabaseSession::QueryReport &report = log[at];
        auto *item = new QTreeWidgetItem(m_queries, {report.kind, report.table, QString::number(report.rows) + QStringLiteral(" rows"),
                                                     DebugBarText::durationText(report.seconds), report.origin.value_or(QString())});
        // Keeps the report's index in the log, which is not the row number because the order is
        // reversed.
        item->setData(0, Qt::UserRole, qlonglong(at));
        item->setFont(0, LookFont::monospaced(10).qfont());
        item->setForeground(0, colors.secondaryLabel);
        item->setFont(1, monospacedCallout());
        item->setFont(2, digits(LookFont::TextStyle::caption));
        item->setForeground(2, colors.secondaryLabel);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setFont(3, digits(LookFont::TextStyle::caption));
        // Strictly above the limit of 0.05 s: a read of exactly 50 ms keeps the secondary colour,
        // one of 51 ms turns orange.
        item->setForeground(3, report.seconds > DebugBarText::slowQuerySeconds ? colors.hue(LookColors::Hue::orange)
                                                                                : colors.secondaryLabel);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setFont(4, styled(LookFont::TextStyle::caption));
        item->setForeground(4, colors.tertiaryLabel);
    }
}

// Hands the list to the debugger, pairs the values it returns with their expressions, and rebuilds
// the rows if any pair differs from what is shown. It runs for each pause shown and when the watch
// list changes.
void DebugBar::refreshWatches()
{
    // The debugger evaluates only what the current stop has not evaluated yet.
    const QStringList &expressions = m_run.watchExpressions();
    m_run.debugger()->setWatchExpressions(expressions);
    // Values are looked up by expression, so the rows follow the order of the watch list whatever
    // order the debugger reports. An expression with no value shows a dash.
    QHash<QString, QString> values;
    for (const ScriptDebugger::WatchValue &value : m_run.debugger()->watchValues())
        values.insert(value.expression, value.value);
    QList<std::pair<QString, QString>> shown;
    for (const QString &expression : expressions)
        shown.append({expression, values.value(expression, QStringLiteral("—"))});
    m_watchEmpty->setVisible(expressions.isEmpty());
    m_watchScroll->setVisible(!expressions.isEmpty());
    // Unchanged pairs keep their row widgets, and with them any text the user has selected in a
    // value. The visibility is set before this return, because on a first call with no expressions
    // the empty list already equals m_watchShown.
    if (shown == m_watchShown)
        return;
    m_watchShown = shown;
    // takeAt hands over the layout item but not the widget in it, so both are deleted. The closing
    // stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem *item = m_watchRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const LookColors colors = LookColors::from(palette());
    for (const auto &[expression, value] : std::as_const(m_watchShown)) {
        auto *row = new QWidget(m_watchList);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        // The expression is cut to 150 pixels and its label fixed at that width, which lines up
        // the values; the tooltip has it in full.
        QLabel *name = textLabel(monospacedCallout(), colors.label, row,
                                 QFontMetrics(monospacedCallout()).elidedText(expression, Qt::ElideRight, 150));
        name->setToolTip(expression);
        name->setFixedWidth(150);
        rowLayout->addWidget(name, 0, Qt::AlignTop);
        QLabel *result = textLabel(monospacedCallout(), colors.secondaryLabel, row, value);
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rowLayout->addWidget(result, 0, Qt::AlignTop);
        rowLayout->addStretch(1);
        auto *remove = new QToolButton(row);
        remove->setAutoRaise(true);
        remove->setIcon(SymbolImage::icon(QStringLiteral("xmark.circle.fill"), colors.tertiaryLabel));
        remove->setToolTip(QStringLiteral("Stop watching ") + expression);
        connect(remove, &QToolButton::clicked, this, [this, expression] { removeWatch(expression); });
        rowLayout->addWidget(remove, 0, Qt::AlignTop);
        m_watchRows->addWidget(row);
    }
    // The loop above took out the old stretch along with the rows; a new one keeps the rows at the
    // top.
    m_watchRows->addStretch(1);
}

QList<std::pair<QString, QString>> DebugBar::watchRows() const
{
    return m_watchShown;
}

// Finds the step's position in the table and takes the button at it; a step that is not in the
// table gives null.
QToolButton *DebugBar::stepButton(Step step) const
{
    for (qsizetype at = 0; at < qsizetype(std::size(stepButtons)); ++at) {
        if (stepButtons[at].step == step)
            return m_stepButtons.value(at);
    }
    return nullptr;
}

void DebugBar::step(Step step)
{
    // What is needed after the pause is cleared is copied to locals first, because the bar's
    // members may be gone by then.
    const qint64 generation = m_pause.generation;
    // Keep the debugger alive through the pause's signal, which may remove this bar.
    const std::shared_ptr<ScriptDebugger> debugger = m_run.debugger();
    m_run.setDebugPause(std::nullopt);
    debugger->resume(step, generation);
}

void DebugBar::addWatch()
{
    // The new list is worked out from the field's text before the field is cleared. Clearing also
    // disables the Watch button through textChanged.
    if (std::optional<QStringList> watches = DebugBarText::addingWatch(m_run.watchExpressions(), m_watchField->text())) {
        m_watchField->clear();
        m_run.setWatchExpressions(std::move(*watches));
    }
}

void DebugBar::removeWatch(const QString &expression)
{
    // The row is not removed here: the run control's change signal leads to refreshWatches, which
    // rebuilds the rows without it.
    m_run.setWatchExpressions(DebugBarText::removingWatch(m_run.watchExpressions(), expression));
}

void DebugBar::breakHere()
{
    // The workspace clears the pause when the breakpoint is set, and reports it when not.
    m_workspace.breakBeforeFailure(m_pause);
}

// Drops the pause without resuming the debugger, unlike step, which is why the Return shortcut
// calls it only when the script cannot go on.
void DebugBar::close()
{
    m_run.setDebugPause(std::nullopt);
}

} // namespace brevastol

#include "moc_DebugBar.cpp"
