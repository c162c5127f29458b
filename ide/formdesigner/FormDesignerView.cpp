/*
 * Puts the form designer together as one editor page and switches between it and a "Form not
 * found" page. The constructor creates the controller first, then the toolbar, canvas and optional
 * inspector, which all work on that one controller. Changes in the forms document decide which
 * page is shown, while the controller's changed signal keeps the toolbar's width and the inspector
 * up to date. When the editor is given another tab, showTab points the same controller and
 * inspector at the new form instead of building new ones.
 */
#include "formdesigner/FormDesignerView.h"

#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Project/BrevastolProject.h"
#include "Support/RuntimeText.h"
#include "databrowser/ListConfigurator.h"
#include "formdesigner/FormDesignerCanvas.h"
#include "formdesigner/FormDesignerController.h"
#include "formdesigner/FormDesignerToolbar.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorColumn.h"
#include "shell/ShellFeatures.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/StylesDocument.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brevastol {

// The controller's parts include m_forms, which works because m_forms is declared before
// m_controller and so is initialized first. Keep that order in the class.
FormDesignerView::FormDesignerView(const EditorRegistry::Context &context, const QString &formName, QWidget *parent)
    : EditorPage(parent), m_forms(context.document<FormsDocument>()),
      m_controller(std::make_unique<FormDesignerController>(
          FormDesignerController::Parts{m_forms, context.document<FormScriptsDocument>(), context.undo, context.tabs,
                                        context.workspace.windowRequests()},
          formName))
{
    m_stack = new QStackedLayout(this);
    m_missing = new EmptyStateView(this);
    m_missing->setContent(QStringLiteral("macwindow"), T(QStringLiteral("Form not found")), QString());
    m_stack->addWidget(m_missing);

    m_designer = new QWidget(this);
    auto *column = new QVBoxLayout(m_designer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toolbar scrolls sideways, without bars, when the column is too narrow for it.
    auto *toolbarScroll = new QScrollArea(m_designer);
    toolbarScroll->setFrameShape(QFrame::NoFrame);
    toolbarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolbarScroll->setWidgetResizable(true);
    toolbarScroll->setFixedHeight(FormDesignerToolbar::height);
    m_toolbar = new FormDesignerToolbar(*m_controller);
    // The scroll area resizes the toolbar to its own width, but not below this minimum. Without it
    // a narrow column would squeeze the buttons instead of letting the row scroll.
    m_toolbar->setMinimumWidth(m_toolbar->sizeHint().width());
    toolbarScroll->setWidget(m_toolbar);
    column->addWidget(toolbarScroll);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, m_designer));

    SchemaDocument &schema = context.document<SchemaDocument>();
    StylesDocument &styles = context.document<StylesDocument>();
    const BrevastolProject &project = context.project;
    FormDesignerController &controller = *m_controller;
    // The canvas calls this function for an object's view data. It reads schema, styles, edited
    // page and bound table at the time of the call, so later changes are picked up; without a form
    // the bound table is empty.
    m_canvas = new FormDesignerCanvas(
        *m_controller, [&schema, &styles, &project, &controller](const FormObject &object) {
            const FormDefinition *form = controller.form();
            return DesignObjectView{object,         schema.value(), project.assets, controller.editedPage(),
                                    form ? form->boundTable : std::nullopt, styles.value()};
        });
    m_scroll = new QScrollArea(m_designer);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_canvas);
    column->addWidget(m_scroll, 1);

    // The form object inspector stands beside the whole designer, toolbar and canvas.
    m_page = new QWidget(this);
    // The stack switches this outer widget, so the inspector disappears together with the designer
    // when the form is missing.
    auto *beside = new QHBoxLayout(m_page);
    beside->setContentsMargins(0, 0, 0, 0);
    beside->setSpacing(0);
    beside->addWidget(m_designer, 1);
    // Without inspectors both inspector pointers stay null, which is why showTab checks before
    // using one.
    if (ShellFeatures::inspectors) {
        m_inspector = new FormObjectInspector(
            context.workspace, formName,
            {[&controller] { return controller.selectedObjectID(); },
             [&controller](const QString &id) { controller.select(id, Qt::NoModifier); }});
        // The context is captured by copy, because the sheet is made long after the constructor's
        // reference parameter has gone.
        m_inspector->setListSheetMaker([context](const QString &form, const QString &object, QWidget *parent) {
            return new ListConfigurator(context, form, object, parent);
        });
        m_inspectorColumn = new InspectorColumn(m_inspector, m_page);
        beside->addWidget(m_inspectorColumn);
        EditorTabs &tabs = context.tabs;
        const auto followTabs = [this, &tabs] { m_inspectorColumn->setVisible(tabs.showsInspector()); };
        connect(&tabs, &EditorTabs::showsInspectorChanged, this, followTabs);
        // The signal reports changes, so the starting visibility is set by a direct call.
        followTabs();
        connect(m_controller.get(), &FormDesignerController::changed, m_inspector,
                &FormObjectInspector::scheduleRefresh);
    }
    m_stack->addWidget(m_page);

    connect(&m_forms, &WorkspaceDocument::changed, this, &FormDesignerView::refresh);
    // Toolbar items come and go, so the minimum width is measured again. The toolbar connected its
    // own refresh to this signal earlier, in its constructor, and therefore runs first; the size
    // hint read here already counts the new items.
    connect(m_controller.get(), &FormDesignerController::changed, this, [this] {
        m_toolbar->setMinimumWidth(m_toolbar->sizeHint().width());
    });
    refresh();
}

// Defined here because the header merely forward-declares the controller, and deleting it through
// the unique_ptr needs the full type.
FormDesignerView::~FormDesignerView() = default;

void FormDesignerView::showTab(const EditorTab &tab)
{
    if (tab.name() == m_controller->formName())
        return;
    // Another form: the designer's own state starts afresh.
    m_controller->clearSelection();
    // Selection and preview belong to the old form, so both are dropped before the name changes.
    // The requested object is looked for afterwards, when the controller already works on the new
    // form.
    m_controller->endPreview();
    m_controller->setFormName(tab.name());
    if (m_inspector)
        m_inspector->setFormName(tab.name());
    m_controller->revealRequestedObject();
    refresh();
}

bool FormDesignerView::showsDesigner() const
{
    return m_stack->currentWidget() == m_page;
}

void FormDesignerView::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    // The form's pages may have changed while the editor was hidden, so the edited page is checked
    // at each showing, before a requested object is selected.
    m_controller->repairEditedPage();
    m_controller->revealRequestedObject();
}

// Asks the controller afresh whether the form exists, so deleting the form or bringing it back
// switches the page both ways.
void FormDesignerView::refresh()
{
    m_stack->setCurrentWidget(m_controller->form() ? m_page : m_missing);
}

void registerFormDesigner(EditorRegistry &registry)
{
    // The editor is created without a parent, so the caller of this function has to take it over.
    registry.setEditor(EditorRegistry::Editor::form, [](const EditorRegistry::Context &context, const EditorTab &tab) {
        return new FormDesignerView(context, tab.name());
    });
}

} // namespace brevastol
