/*
 * Runs an import or an export as a modal dialog and returns its outcome as a plain value. Each
 * method builds a model on the stack, whose callback writes into a local variable, then shows a
 * view of that model and returns the variable. Model and result are captured by reference, so this
 * relies on the modal run lasting until the dialog is done.
 */
#include "Forms/Views/FormWindows/TransferWindowController.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/TransferProgress.h"
#include "Transfer/Views/ExportDialogView.h"
#include "Transfer/Views/ImportDialogView.h"
#include "Forms/Views/FormWindows/ModalEditorWindow.h"
#include "Transfer/ExportDialogModel.h"
#include "Transfer/Import/ImportDialogModel.h"
#include "Transfer/Import/ImportProfileShelf.h"

#include <QDialog>

namespace brevastol {

std::optional<ImportResult> TransferWindowController::runImport(ApplicationRuntime &runtime, const QString &table)
{
    // Stays empty unless the model reports a result, so a dialog left without an import returns
    // none.
    std::optional<ImportResult> result;
    ImportDialogModel model(runtime.session(), table, ImportProfileShelf::inFolder(runtime.imports().userFolder()),
                            &runtime.imports(), transferProgressHooks(runtime.progressDialog()),
                            [&result](const ImportResult &done) { result = done; });
    ModalEditorWindow::run(runtime, model.title(), QSize(1020, 700), [&model](QDialog &dialog) {
        return new ImportDialogView(model, [&dialog] { dialog.accept(); }, &dialog);
    });
    return result;
}

bool TransferWindowController::runExport(ApplicationRuntime &runtime, const QString &table,
                                         const QList<RecordPointer> &records)
{
    // Holds the last value the model reported, and false if it reported nothing.
    bool written = false;
    ExportDialogModel model(runtime.session(), table, records, &runtime.exports(),
                            transferProgressHooks(runtime.progressDialog()), [&written](bool done) { written = done; });
    ModalEditorWindow::run(runtime, model.title(), QSize(1020, 700), [&model](QDialog &dialog) {
        return new ExportDialogView(model, true, [&dialog] { dialog.accept(); }, &dialog);
    });
    return written;
}

} // namespace brevastol
