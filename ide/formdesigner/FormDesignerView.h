#pragma once

#include "shell/EditorRegistry.h"

class QScrollArea;
class QStackedLayout;

namespace brevastol {

class EmptyStateView;
class FormDesignerCanvas;
class FormDesignerController;
class FormDesignerToolbar;
class FormObjectInspector;
class InspectorColumn;
class FormsDocument;

// The editor of a form's tab: the toolbar over the canvas that shows the form as a
// window, and the form object inspector in its column beside them while the inspector is on. It shows "Form not found" while the project has no form of the tab's name,
// and the designer as soon as there is one. The same editor serves every form tab; a
// new tab starts the designer's own state afresh.
class FormDesignerView : public EditorPage {
    Q_OBJECT
public:
    explicit FormDesignerView(const EditorRegistry::Context &context, const QString &formName,
                              QWidget *parent = nullptr);
    ~FormDesignerView() override;

    void showTab(const EditorTab &tab) override;

    FormDesignerController &controller() const { return *m_controller; }
    FormDesignerCanvas *canvas() const { return m_canvas; }
    FormDesignerToolbar *toolbar() const { return m_toolbar; }
    bool showsDesigner() const;
    // None in a build without inspectors; hidden while the workspace shows no inspector.
    FormObjectInspector *inspector() const { return m_inspector; }
    InspectorColumn *inspectorColumn() const { return m_inspectorColumn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    FormsDocument &m_forms;
    std::unique_ptr<FormDesignerController> m_controller;
    QStackedLayout *m_stack = nullptr;
    EmptyStateView *m_missing = nullptr;
    QWidget *m_designer = nullptr;
    FormDesignerToolbar *m_toolbar = nullptr;
    QScrollArea *m_scroll = nullptr;
    FormDesignerCanvas *m_canvas = nullptr;
    // The designer and the inspector column beside it.
    QWidget *m_page = nullptr;
    FormObjectInspector *m_inspector = nullptr;
    InspectorColumn *m_inspectorColumn = nullptr;
};

// Makes the form designer the editor of form tabs.
void registerFormDesigner(EditorRegistry &registry);

} // namespace brevastol
