/*
 * Runs the import and export dialogs modally and answers their outcome. Each method builds a model
 * whose callback writes into a local variable, shows the matching view through runModally() and
 * returns the variable after the dialog has closed. How the dialog was closed plays no part in the
 * answer.
 */
#include "Forms/Views/TransferWindowController.h"

#include "Forms/ApplicationRuntime.h"
#include "Forms/TransferProgress.h"
#include "Forms/Views/ExportDialogView.h"
#include "Forms/Views/ImportDialogView.h"
#include "Transfer/ExportDialogModel.h"
#include "Transfer/ImportDialogModel.h"
#include "Transfer/ImportProfileShelf.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Runs the dialog's content modally over the active window; answers when it has closed.
void runModally(ApplicationRuntime &runtime, const QString &title, const std::function<QWidget *(QDialog &)> &content)
{
    // Lives on the stack, so the content, which becomes its child, is destroyed on return, while
    // the caller's model still exists. Without an active window the dialog simply has no parent.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content(dialog));
    dialog.resize(1020, 700);
    // Held for as long as exec() blocks; declared after the dialog, it ends before the dialog is
    // destroyed.
    const ApplicationRuntime::NestedRun nested(runtime);
    dialog.exec();
}

} // namespace

std::optional<ImportResult> TransferWindowController::runImport(ApplicationRuntime &runtime, const QString &table)
{
    // Stays empty if the dialog closes before the model reports a finished import.
    std::optional<ImportResult> result;
    ImportDialogModel model(runtime.session(), table, ImportProfileShelf::inFolder(runtime.imports().userFolder()),
                            &runtime.imports(), transferProgressHooks(runtime.progressDialog()),
                            [&result](const ImportResult &done) { result = done; });
    runModally(runtime, model.title(), [&model](QDialog &dialog) {
        return new ImportDialogView(model, [&dialog] { dialog.accept(); }, &dialog);
    });
    return result;
}

bool TransferWindowController::runExport(ApplicationRuntime &runtime, const QString &table,
                                         const QList<RecordPointer> &records)
{
    // Starts as false, so a dialog closed without any report counts as nothing written.
    bool written = false;
    ExportDialogModel model(runtime.session(), table, records, &runtime.exports(),
                            transferProgressHooks(runtime.progressDialog()), [&written](bool done) { written = done; });
    runModally(runtime, model.title(), [&model](QDialog &dialog) {
        return new ExportDialogView(model, true, [&dialog] { dialog.accept(); }, &dialog);
    });
    return written;
}

} // namespace brevastol
