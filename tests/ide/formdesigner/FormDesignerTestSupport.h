/*
 * Lays out a small Start form with known positions in a test workspace and puts a designer
 * controller over it, so that tests can check exact coordinates and undo labels. The object makers
 * supply the contents; layOutStart writes them with the button's script and then empties the undo
 * stack, and DesignerBench does this before it builds the controller. Form and objects are read
 * back through the controller, undo labels through the workspace, so a test sees an edit from both
 * sides.
 */
#pragma once

// The shop project's Start form laid out afresh for the designer: a button with an
// onClick script, a box and a text field, 600 × 400; and a designer of it.

#include "../shell/ShellTestSupport.h"
#include "formdesigner/FormDesignerController.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/UndoHistory.h"
#include "workspace/WindowRequests.h"

namespace brevastol::test {

inline FormObject designObject(const QString &id, const QString &name, FormObjectKind kind, QRectF frame,
                               std::optional<QString> page = std::nullopt)
{
    FormObject object(id, name, kind, frame.x(), frame.y(), frame.width(), frame.height(), Anchors(), std::move(page));
    return object;
}

inline TabPage tabPage(const QString &name, const QString &title)
{
    return TabPage{name, title, std::nullopt};
}

inline FormObject tabStrip(const QString &id, const QString &name, QRectF frame, QList<TabPage> pages)
{
    FormObject strip = designObject(id, name, FormObjectKind::tabs, frame);
    strip.settings.pages = std::move(pages);
    return strip;
}

// Replaces the size and the objects of the existing form and leaves its other properties alone.
// The script goes into a copy of the whole script map, which is then set back, so scripts of other
// forms stay.
inline void layOutStart(ProjectWorkspace &workspace, const QList<FormObject> &objects)
{
    workspace.updateForm(QStringLiteral("Start"), [&](FormDefinition &form) {
        form.width = 600;
        form.height = 400;
        form.objects = objects;
    });
    QMap<QString, QString> scripts = workspace.formScripts();
    scripts.insert(QStringLiteral("forms/Start/saveButton.onClick.js"), QStringLiteral("forms.close();\n"));
    workspace.setFormScripts(scripts);
    // Comes last, so that whatever steps the writes above record are dropped and the first step a
    // test finds is its own.
    workspace.undoHistory().setUndoStack({});
}

inline QList<FormObject> startObjects()
{
    // The text field (x 40–240, y 60–103) lies wholly inside the box (x 20–320, y 20–220) and
    // after it in the list; the button starts at y 300, clear of both.
    return {designObject(QStringLiteral("b"), QStringLiteral("saveButton"), FormObjectKind::button, {100, 300, 100, 22}),
            designObject(QStringLiteral("x"), QStringLiteral("frame"), FormObjectKind::box, {20, 20, 300, 200}),
            designObject(QStringLiteral("t"), QStringLiteral("nameField"), FormObjectKind::textField, {40, 60, 200, 43})};
}

// The Start form of a workbench with its designer.
struct DesignerBench : Workbench {
    std::unique_ptr<FormDesignerController> designer;

    explicit DesignerBench(const QList<FormObject> &objects = startObjects())
    {
        layOutStart(*workspace, objects);
        designer = std::make_unique<FormDesignerController>(
            FormDesignerController::Parts{workspace->formsDocument(), workspace->formScriptsDocument(),
                                          workspace->undoHistory(), workspace->editorTabs(), workspace->windowRequests()},
            QStringLiteral("Start"));
    }
    const FormDefinition &form() const { return *designer->form(); }
    // Returns a copy, or nothing once the object is gone, so a test can also check a deletion with
    // it.
    std::optional<FormObject> object(const QString &id) const
    {
        for (const FormObject &each : form().objects) {
            if (each.id == id)
                return each;
        }
        return std::nullopt;
    }
    // The object must exist: the optional is read without a check.
    QPointF origin(const QString &id) const { return {object(id)->x, object(id)->y}; }
    QStringList undoLabels() const
    {
        QStringList labels;
        for (const Snapshot &step : workspace->undoStack())
            labels.append(step.label);
        return labels;
    }
};

} // namespace brevastol::test
