/*
 * Gives the menu editor tests a small workspace of documents, so logic can be tried without a
 * window. Edits go through the objects from editing() and inspector() into the shared documents,
 * and the read helpers then report what the menu bar and the undo stack hold.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "menueditor/MenuBarEditing.h"
#include "menueditor/MenuItemInspectorLogic.h"
#include "workspace/DocumentRegistry.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/RunControl.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/UndoHistory.h"

#include <QStringList>
#include <memory>

namespace brevastol::test {

// The documents and parts the menu editors work on, as a workspace holds them, without a
// project folder: the standard menu bar, the given forms and no scripts.
struct MenuDesk {
    // The registry comes first because members are built in declaration order: the references
    // below are bound to what add() returns, and the undo history is built over the registry.
    DocumentRegistry documents;
    MenuBarDocument &menuBar = documents.add(std::make_unique<MenuBarDocument>(MenuBar::standard()));
    FormsDocument &forms = documents.add(std::make_unique<FormsDocument>());
    FormScriptsDocument &scripts = documents.add(std::make_unique<FormScriptsDocument>());
    UndoHistory undo{documents};
    RunControl run;
    EditorTabs tabs;

    explicit MenuDesk(const QStringList &formNames = {})
    {
        QMap<QString, FormDefinition> named;
        for (const QString &name : formNames)
            named.insert(name, FormDefinition());
        forms.set(named);
        // Setting the forms above is preparation, not an edit, so the edited marks are cleared
        // before a test begins.
        documents.clearEdited();
    }

    // Each call makes a new object over the same documents, so the desk must outlive it.
    MenuBarEditing editing() { return MenuBarEditing(menuBar, forms, scripts, undo); }
    MenuItemInspectorLogic inspector() { return MenuItemInspectorLogic(menuBar, forms, scripts, undo, run, tabs); }

    QStringList undoLabels() const
    {
        QStringList labels;
        for (const Snapshot &step : undo.undoStack())
            labels.append(step.label);
        return labels;
    }
    const ApplicationMenu &menu(const QString &id) const
    {
        for (const ApplicationMenu &each : menuBar.value().menus) {
            if (each.id == id)
                return each;
        }
        // An unknown id throws, as there is no menu a reference could be returned to.
        throw std::out_of_range("no such menu");
    }
    QStringList titles(const QString &menuID) const
    {
        QStringList titles;
        for (const MenuItem &item : menu(menuID).items)
            titles.append(item.title);
        return titles;
    }
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const ApplicationMenu &each : menuBar.value().menus)
            titles.append(each.title);
        return titles;
    }
};

} // namespace brevastol::test
