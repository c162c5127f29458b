/*
 * Starts the desktop program and returns the event loop's status as its exit code. The install and
 * register calls come first, so that the shared EditorRegistry and the other hooks are filled
 * before a BrevastolApp exists to use them. An environment then carries the dialogs, the folder
 * chooser and the main loop into that BrevastolApp, which is launched just before the event loop
 * starts. Once the loop ends, the program object is destroyed and the deletions still pending are
 * carried out.
 */
#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"
#include "Reports/Views/WidgetPaperPrinter.h"
#include "Scripting/ComputedFields.h"
#include "Support/TerminationSignal.h"
#include "Support/Views/WidgetDesktopHost.h"
#include "assistant/ProjectReviewView.h"
#include "databrowser/DataBrowserView.h"
#include "formdesigner/FormDesignerView.h"
#include "Kit/Views/LookStyle.h"
#include "inspector/FormGroups.h"
#include "inspector/KindSettingsGroups.h"
#include "inspector/ObjectGroupBodies.h"
#include "inspector/ValueGroupBodies.h"
#include "menueditor/MenuEditors.h"
#include "navigator/NavigatorView.h"
#include "projecteditors/StylesEditor.h"
#include "projecteditors/TranslationEditor.h"
#include "projecteditors/VariablesEditor.h"
#include "projectsettings/ProjectSettingsEditor.h"
#include "reporttab/ReportDesignerTab.h"
#include "schemadesigner/SchemaCanvasView.h"
#include "schemadesigner/SchemaInspectorView.h"
#include "scripteditor/ScriptEditors.h"
#include "shell/BrevastolApp.h"
#include "shell/EditorRegistry.h"
#include "shell/ProgramMark.h"

#include <QApplication>

#include <memory>

using namespace brevastol;

int main(int argc, char *argv[])
{
    // Qt needs the application object before any widget or pixmap is made. Declared first, it is
    // also destroyed last, after everything below.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevastol"));
    QApplication::setApplicationVersion(QStringLiteral(BREVASTOL_VERSION));
    QApplication::setDesktopFileName(ApplicationController::bundleIdentifier);
    QApplication::setWindowIcon(ProgramMark::icon());
    LookStyle::install();
    ComputedFields::installAsDefault();
    WidgetDesktopHost::install();
    WidgetPaperPrinter::install();
    registerMenuEditors(EditorRegistry::shared());
    DataBrowserView::install(EditorRegistry::shared());
    registerFormDesigner(EditorRegistry::shared());
    registerKindSettingsGroups();
    registerObjectGroupBodies();
    registerValueGroups();
    registerScriptEditors(EditorRegistry::shared());
    NavigatorView::install();
    SchemaCanvasView::registerEditor();
    SchemaInspectorView::registerPart();
    StylesEditor::registerIn(EditorRegistry::shared());
    TranslationEditor::registerIn(EditorRegistry::shared());
    VariablesEditor::registerIn(EditorRegistry::shared());
    ProjectSettingsEditor::registerIn(EditorRegistry::shared());
    ReportDesignerTab::registerIn(EditorRegistry::shared());
    ProjectReviewView::registerIn(EditorRegistry::shared());
    registerFormGroups();

    // One dialogs object serves both the application and its workspace windows, held through
    // shared ownership.
    const auto dialogs = std::make_shared<WidgetApplicationDialogs>();
    ApplicationController::Environment environment;
    environment.dialogs = dialogs;
    environment.chooseFolder = &chooseFolderWithDialog;
    environment.workspaceWindows.dialogs = dialogs;
    environment.workspaceWindows.mainLoop = std::make_shared<QueuedMainLoop>();

    // Declared outside the block because the status must outlast the program object, whose life
    // ends with the block, before the deferred deletions are flushed.
    int status = 0;
    {
        BrevastolApp program(environment, QCoreApplication::arguments());
        // Declared after the program, so it is destroyed first and its captured reference cannot
        // outlive what it points to.
        TerminationSignal termination([&program] { program.terminate(); });
        program.launch();
        status = QApplication::exec();
    }
    // The windows and workspaces let go of after the loop ended go now, closing their databases.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
