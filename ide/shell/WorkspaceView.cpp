/*
 * Lays out the inside of a project window and keeps it matched to the workspace's state. A
 * splitter holds the optional navigator and the editor column, where the tab bar sits above the
 * editor, the bottom pane and the inspector. Toolbar actions mostly change the workspace, whose
 * signals call the refresh methods, and these create, close or update widgets. Sheets work in both
 * directions: a flag or request in the workspace opens one, and its finishing resets that state.
 * The toolbar must exist before the first refresh, because the refreshes look up its actions.
 */
#include "shell/WorkspaceView.h"

#include "shell/ApplicationController.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "build/BuildSheetView.h"
#include "inspector/InspectorColumn.h"
#include "inspector/InspectorSettings.h"
#include "movein/MoveInSheet.h"
#include "movein/RelationshipOfferSheet.h"
#include "preferences/ManualWindowController.h"
#include "shell/ApplicationController.h"
#include "shell/BottomPane.h"
#include "shell/EditorArea.h"
#include "shell/EditorTabBar.h"
#include "shell/LogEntryCenter.h"
#include "shell/QuickOpenView.h"
#include "shell/ShellFeatures.h"
#include "shell/TransferSheet.h"
#include "schemadesigner/FieldEditorView.h"
#include "schemadesigner/SampleDataSheet.h"
#include "workspace/BuildRequest.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/RelationshipOffer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace brevastol {

namespace {

// The navigator can be dragged between 200 and 340 pixels; 240 is only the width it asks for at
// the start.
constexpr int navigatorMinimumWidth = 200;
constexpr int navigatorIdealWidth = 240;
constexpr int navigatorMaximumWidth = 340;

QSplitter *splitter(Qt::Orientation orientation)
{
    auto *split = new QSplitter(orientation);
    // Without this a drag could shrink a pane to nothing, past its minimum size.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    return split;
}

} // namespace

WorkspaceView::WorkspaceView(ProjectWorkspace &workspace, ApplicationController &controller, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_controller(controller)
{
    const EditorRegistry::Context context = EditorRegistry::Context::of(workspace, controller);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QSplitter *columns = splitter(Qt::Horizontal);
    outer->addWidget(columns);

    // The registry is read only here, so a navigator registered after this view was built does not
    // appear in it. Without one the editor column is the splitter's only child.
    if (const EditorRegistry::PartFactory &navigator = EditorRegistry::shared().navigator) {
        m_navigator = navigator(context);
        m_navigator->setMinimumWidth(navigatorMinimumWidth);
        m_navigator->setMaximumWidth(navigatorMaximumWidth);
        columns->addWidget(m_navigator);
    }

    auto *editorColumn = new QWidget;
    auto *stack = new QVBoxLayout(editorColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_tabBar = new EditorTabBar(workspace);
    stack->addWidget(m_tabBar);
    stack->addWidget(ReportViewKit::divider());
    // The inspector shares a row with the editor splitter and is not a pane of it. It therefore
    // stands below the tab bar and runs beside both the editor and the bottom pane.
    auto *besideInspector = new QWidget;
    m_inspectorRow = new QHBoxLayout(besideInspector);
    m_inspectorRow->setContentsMargins(0, 0, 0, 0);
    m_inspectorRow->setSpacing(0);
    m_editorSplit = splitter(Qt::Vertical);
    m_editorArea = new EditorArea(workspace, context);
    m_editorArea->setMinimumHeight(editorMinimumHeight);
    m_editorSplit->addWidget(m_editorArea);
    m_editorSplit->setStretchFactor(0, 1);
    m_inspectorRow->addWidget(m_editorSplit, 1);
    stack->addWidget(besideInspector, 1);
    columns->addWidget(editorColumn);
    columns->setStretchFactor(columns->indexOf(editorColumn), 1);
    // The huge second number stands for all the remaining width. The sizes make sense only with
    // two columns, so they are skipped when there is no navigator.
    if (m_navigator)
        columns->setSizes({navigatorIdealWidth, 100000});

    // The toolbar comes before setShowsConsole, which ends in refreshToolbar and reads the
    // toolbar's actions.
    makeToolbar();
    setShowsConsole(true);

    connect(&workspace, &ProjectWorkspace::activeTabChanged, this, &WorkspaceView::refreshInspector);
    connect(&workspace, &ProjectWorkspace::showsInspectorChanged, this, &WorkspaceView::refreshInspector);
    connect(&workspace, &ProjectWorkspace::hasUnsavedChangesChanged, this, &WorkspaceView::refreshToolbar);
    connect(&workspace, &ProjectWorkspace::isRunningChanged, this, &WorkspaceView::refreshToolbar);
    connect(&workspace, &ProjectWorkspace::debugRuntimeChanged, this, &WorkspaceView::refreshToolbar);
    // One slot serves all these signals. Each follower returns early when its sheet already
    // matches the workspace, so a change to one flag leaves the other sheets alone.
    connect(&workspace, &ProjectWorkspace::isQuickOpeningChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::isImportingChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::isExportingChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::isMovingInChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::relationshipOfferChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::isFillingWithSampleDataChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::fieldEditorRequestChanged, this, &WorkspaceView::refreshSheets);
    connect(&workspace, &ProjectWorkspace::buildRequestChanged, this, &WorkspaceView::refreshBuildSheet);
    connect(&LogEntryCenter::shared(), &LogEntryCenter::brevastolLogEntry, this, &WorkspaceView::receiveLogEntry);
    // Signals report only changes, so the state the workspace already had is applied once by hand,
    // including a request that was waiting.
    refreshInspector();
    refreshToolbar();
    refreshSheets();
    refreshBuildSheet();
}

// The toolbar is created without a parent so that the window can adopt it. If nothing did, it is
// deleted here; if it has a parent, that parent deletes it. The guarded pointer is null when it
// has already gone.
WorkspaceView::~WorkspaceView()
{
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar.data();
}

int WorkspaceView::storedInspectorWidth()
{
    return InspectorSettings::shared().shownWidth();
}

void WorkspaceView::setShowsConsole(bool shows)
{
    // The pane's existence is compared, not the old flag, so a repeated call neither builds a
    // second pane nor removes a missing one.
    if (shows == bool(m_bottomPane)) {
        m_showsConsole = shows;
        return;
    }
    m_showsConsole = shows;
    if (!shows) {
        // Hidden means gone: showing it again makes a new pane on its console page.
        m_bottomPane->hide();
        // The pane leaves the splitter now and is deleted later, so the hide may come from an
        // event inside it. A pane shown again straight away then lands at index 1, which the
        // stretch factor and the second size below refer to.
        m_bottomPane->setParent(nullptr);
        m_bottomPane->deleteLater();
        m_bottomPane = nullptr;
    } else {
        // Factory and context are captured by value, since the bottom pane may call the function
        // after this method has returned. With no factory registered the function stays empty.
        std::function<QWidget *()> statePane;
        if (const EditorRegistry::PartFactory &factory = EditorRegistry::shared().statePane)
            statePane = [factory, context = EditorRegistry::Context::of(m_workspace, m_controller)] { return factory(context); };
        m_bottomPane = new BottomPane(m_workspace, std::move(statePane));
        m_bottomPane->setMinimumHeight(consoleMinimumHeight);
        m_bottomPane->setMaximumHeight(consoleMaximumHeight);
        m_editorSplit->addWidget(m_bottomPane);
        // Extra height goes to the editor, which has factor 1; the pane keeps its height when the
        // window grows.
        m_editorSplit->setStretchFactor(1, 0);
        m_editorSplit->setSizes({100000, consoleIdealHeight});
    }
    refreshToolbar();
}

// Creates the actions the enabled features allow. An action's title is also its key:
// refreshToolbar finds it by that text, so a title changed here has to change there too, or the
// action's state is no longer updated.
void WorkspaceView::makeToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("projectToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    const auto add = [this](const QString &title, const QString &symbol, const QString &help, auto work) {
        QAction *action = m_toolbar->addAction(SymbolImage::icon(symbol), title);
        action->setToolTip(help);
        connect(action, &QAction::triggered, this, work);
        return action;
    };
    add(QStringLiteral("Save"), QStringLiteral("arrow.down.doc"),
        QStringLiteral("Save the project and migrate the development database"), [this] { m_workspace.save(); });
    m_toolbar->addSeparator();
    if (ShellFeatures::testRuns) {
        add(QStringLiteral("Run"), QStringLiteral("play.fill"),
            QStringLiteral("Save and start the application against the development database"),
            [this] { m_workspace.run(); });
        if (ShellFeatures::debugging)
            add(QStringLiteral("Debug"), QStringLiteral("ladybug.fill"),
                QStringLiteral("Start the application with the debugger attached — scripts stop at their breakpoints"),
                [this] { m_workspace.debugApplication(); });
        add(QStringLiteral("Stop"), QStringLiteral("stop.fill"), QStringLiteral("Close the running application"), [this] {
            m_workspace.stopRunning();
            ApplicationController::stopRuns(m_workspace);
        });
        m_toolbar->addSeparator();
    }
    if (ShellFeatures::builds) {
        // The toolbar's builds start at once; the menu's open the sheet on its choices.
        add(QStringLiteral("Test Build"), QStringLiteral("hammer"),
            QStringLiteral("Test build with the last settings — unsigned, for this computer"), [this] {
                m_workspace.setBuildRequest(BuildRequest::make(BuildPipeline::Kind::test, true));
            });
        add(QStringLiteral("Release Build"), QStringLiteral("shippingbox"),
            QStringLiteral("Release build with the last settings — packaged"), [this] {
                m_workspace.setBuildRequest(BuildRequest::make(BuildPipeline::Kind::release, true));
            });
        m_toolbar->addSeparator();
    }
    // The toggle starts from m_showsConsole and not from the action's check mark, which Qt has
    // already flipped by the time the work runs. refreshToolbar then sets the mark to the real
    // state.
    QAction *console = add(QStringLiteral("Console"), QStringLiteral("text.alignleft"),
                           QStringLiteral("Show or hide the console"), [this] { setShowsConsole(!m_showsConsole); });
    console->setCheckable(true);
    if (ShellFeatures::inspectors) {
        // Only the workspace's flag changes here; its signal brings refreshInspector, which adds
        // or removes the column and updates the check mark.
        QAction *inspector = add(QStringLiteral("Inspector"), QStringLiteral("sidebar.right"),
                                 QStringLiteral("Show or hide the active editor’s inspector"),
                                 [this] { m_workspace.setShowsInspector(!m_workspace.showsInspector()); });
        inspector->setCheckable(true);
    }
    if (ShellFeatures::review)
        add(QStringLiteral("To do"), QStringLiteral("checklist"),
            QStringLiteral("Everything this project’s own checks can still see — faults, placeholders left to replace, "
                           "and what is not finished"),
            [this] { m_workspace.openTab(EditorTab::review()); });
    if (ShellFeatures::manual)
        add(QStringLiteral("Manual"), QStringLiteral("book"),
            QStringLiteral("The manual — every command, every chapter, searchable"),
            [] { ManualWindowController::shared().show(QStringLiteral("index.html")); });
}

// Returns null for an action whose feature is switched off, so callers test the result before
// using it.
QAction *WorkspaceView::toolbarAction(const QString &title) const
{
    for (QAction *action : m_toolbar->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Derives the state of the actions anew from the workspace, so it can be called at any time after
// makeToolbar. With a debug runtime and no test run, for example, Debug is disabled and Stop
// enabled.
void WorkspaceView::refreshToolbar()
{
    if (QAction *save = toolbarAction(QStringLiteral("Save")))
        save->setEnabled(m_workspace.hasUnsavedChanges());
    if (QAction *run = toolbarAction(QStringLiteral("Run")))
        run->setEnabled(!m_workspace.isRunning());
    // One application under the debugger at a time, and none beside a test run.
    if (QAction *debug = toolbarAction(QStringLiteral("Debug")))
        debug->setEnabled(!m_workspace.isRunning() && !m_workspace.debugRuntime());
    if (QAction *stop = toolbarAction(QStringLiteral("Stop")))
        stop->setEnabled(m_workspace.isRunning() || m_workspace.debugRuntime());
    // setChecked does not emit triggered, so updating the mark does not run the action's work
    // again.
    if (QAction *console = toolbarAction(QStringLiteral("Console")))
        console->setChecked(m_showsConsole);
    // The mark follows the workspace's flag even on a tab that has no inspector column, so the
    // choice still holds when a schema tab comes back.
    if (QAction *inspector = toolbarAction(QStringLiteral("Inspector")))
        inspector->setChecked(m_workspace.showsInspector());
}

void WorkspaceView::refreshInspector()
{
    refreshToolbar();
    const EditorRegistry::PartFactory &factory = EditorRegistry::shared().schemaInspector;
    const std::optional<EditorTab> &tab = m_workspace.activeTab();
    // The column needs a registered factory, the workspace's flag and an active schema tab, all at
    // once. The tab is tested before its kind is read because there may be no active tab.
    const bool shows = factory && m_workspace.showsInspector() && tab && tab->kind() == EditorTab::Kind::schema;
    // Moving from one schema tab to another keeps the existing column; it is not rebuilt.
    if (shows == bool(m_inspector))
        return;
    if (!shows) {
        m_inspector->hide();
        // Out of the row at once, so a new column takes its place there.
        m_inspectorRow->removeWidget(m_inspector);
        m_inspector->setParent(nullptr);
        m_inspector->deleteLater();
        m_inspector = nullptr;
        return;
    }
    // The column keeps the developer's width, the same in every window and editor.
    m_inspector = new InspectorColumn(factory(EditorRegistry::Context::of(m_workspace, m_controller)));
    m_inspectorRow->addWidget(m_inspector);
}

// Ties one dialog to one boolean of the workspace. A raised flag makes and opens the dialog, a
// lowered one rejects it, and a dialog the user closes lowers the flag through its finished
// signal. The pointer is taken by reference, so the new dialog is stored in the caller's member.
void WorkspaceView::followSheet(QPointer<QDialog> &sheet, bool (ProjectWorkspace::*isShown)() const,
                                void (ProjectWorkspace::*setShown)(bool), const std::function<QDialog *()> &make)
{
    if (!(m_workspace.*isShown)()) {
        if (sheet)
            sheet->reject();
        return;
    }
    if (sheet)
        return;
    sheet = make();
    // Closing deletes the dialog and the guarded pointer then becomes null, which is what lets the
    // next raised flag make a fresh one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Through std::invoke: the undefined-behaviour checker's type check misreads a
    // pointer-to-member call written out inside a lambda.
    connect(sheet, &QDialog::finished, this, [this, setShown] { std::invoke(setShown, m_workspace, false); });
    // open() returns at once, unlike exec(), so the remaining sheets are still brought up to date
    // in the same pass.
    sheet->open();
}

void WorkspaceView::refreshSheets()
{
    // Every opening of quick open starts with an empty query and the first row highlighted.
    followSheet(m_quickOpen, &ProjectWorkspace::isQuickOpening, &ProjectWorkspace::setIsQuickOpening,
                [this] { return new QuickOpenView(m_workspace, this); });
    followSheet(m_importSheet, &ProjectWorkspace::isImporting, &ProjectWorkspace::setIsImporting,
                [this] { return new TransferSheet(m_workspace, TransferSheet::Kind::importing, this); });
    followSheet(m_exportSheet, &ProjectWorkspace::isExporting, &ProjectWorkspace::setIsExporting,
                [this] { return new TransferSheet(m_workspace, TransferSheet::Kind::exporting, this); });
    // The table is read when the sheet is made, so the workspace must know it before the flag is
    // raised.
    if (ShellFeatures::sampleData)
        followSheet(m_sampleDataSheet, &ProjectWorkspace::isFillingWithSampleData,
                    &ProjectWorkspace::setIsFillingWithSampleData,
                    [this] { return new SampleDataSheet(m_workspace, m_workspace.sampleDataTable(), this); });
    // The move-in sheet is handled before the offer, because the offer waits while that sheet is
    // visible. When the move-in flag falls, this pass first closes its sheet and then can open a
    // waiting offer.
    if (ShellFeatures::moveIn) {
        followSheet(m_moveInSheet, &ProjectWorkspace::isMovingIn, &ProjectWorkspace::setIsMovingIn,
                    [this] { return new MoveInSheet(m_workspace, this); });
        refreshOfferSheet();
    }
    refreshFieldEditor();
}

// A request carries content, so a simple shown-or-not test is not enough here: an equal request
// keeps the open editor, a different one replaces it, and none closes it.
void WorkspaceView::refreshFieldEditor()
{
    const std::optional<FieldEditorRequest> &request = m_workspace.fieldEditorRequest();
    auto *shown = qobject_cast<FieldEditorView *>(m_fieldEditor.data());
    if (shown && request && shown->request() == *request)
        return;
    if (shown) {
        // Closed without its own closing: a new field it was opened for stays.
        disconnect(shown, &QDialog::finished, this, nullptr);
        // The finished handler has just been disconnected. Had it run, it would have cleared the
        // workspace's request, which may already be the new one this call is meant to show.
        shown->done(QDialog::Rejected);
        m_fieldEditor = nullptr;
    }
    if (!request)
        return;
    auto *sheet = new FieldEditorView(m_workspace, *request, this);
    m_fieldEditor = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // The member is cleared before the request, so the refresh that follows finds neither an
        // editor nor a request and stops. The comparison protects an editor that has taken this
        // one's place.
        if (m_fieldEditor == sheet)
            m_fieldEditor = nullptr;
        m_workspace.setFieldEditorRequest(std::nullopt);
    });
    sheet->open();
}

void WorkspaceView::refreshBuildSheet()
{
    if (!ShellFeatures::builds)
        return;
    const std::optional<BuildRequest> &request = m_workspace.buildRequest();
    if (!request) {
        // The request was withdrawn from outside. Rejecting runs the finished handler below, which
        // clears the pointer.
        if (m_buildSheet)
            m_buildSheet->reject();
        return;
    }
    // Kind and autostart are read only when the sheet is made, so a request that arrives while one
    // is open does not alter it.
    if (m_buildSheet)
        return;
    m_buildSheet = new BuildSheetView(m_workspace, request->kind, request->autostart, BuildPipeline::ShellFolders::standard(),
                                      this);
    m_buildSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_buildSheet, &QDialog::finished, this, [this] {
        // A closed sheet waits for its deletion; the next request makes a new one.
        m_buildSheet = nullptr;
        m_workspace.setBuildRequest(std::nullopt);
    });
    m_buildSheet->open();
}

void WorkspaceView::refreshOfferSheet()
{
    const std::optional<RelationshipOffer> &offer = m_workspace.relationshipOffer();
    if (!offer) {
        if (m_offerSheet)
            m_offerSheet->reject();
        return;
    }
    // An offer made during a move-in is held back, not lost: it stays in the workspace, and the
    // next refreshSheets after the move-in sheet has closed opens it.
    if (m_offerSheet || (m_moveInSheet && m_moveInSheet->isVisible()))
        return;
    m_offerSheet = new RelationshipOfferSheet(m_workspace, *offer, this);
    m_offerSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_offerSheet, &QDialog::finished, this, [this] {
        // Cleared by hand because the closed dialog is deleted only later, and a new offer must
        // not mistake it for an open sheet.
        m_offerSheet = nullptr;
        m_workspace.setRelationshipOffer(std::nullopt);
    });
    m_offerSheet->open();
}

// Entries come from a shared centre, so every connected view adds them to its own workspace's
// console. An entry without a string line or an integer level is dropped silently; a missing key
// gives an invalid variant, which fails the same tests.
void WorkspaceView::receiveLogEntry(const QVariantMap &userInfo)
{
    const QVariant line = userInfo.value(LogEntryCenter::lineKey);
    const QVariant level = userInfo.value(LogEntryCenter::levelKey);
    if (line.typeId() != QMetaType::QString)
        return;
    // The type is checked because toLongLong() would also convert text or a fraction: a level of
    // "0" as a string is dropped here and not read as zero.
    const int levelType = level.typeId();
    if (levelType != QMetaType::Int && levelType != QMetaType::LongLong && levelType != QMetaType::UInt
        && levelType != QMetaType::ULongLong)
        return;
    // Level 0 becomes an error and any other number a warning, so 1 and 16 look alike in the
    // console.
    m_workspace.appendConsole(level.toLongLong() == 0 ? ConsoleMessage::Kind::error : ConsoleMessage::Kind::warning,
                              line.toString());
}

} // namespace brevastol

#include "moc_WorkspaceView.cpp"
