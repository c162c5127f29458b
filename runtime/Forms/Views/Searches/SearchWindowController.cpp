/*
 * Opens the find or the sort editor for a table and answers the records it settled on, or no value
 * when the editor closed without reporting any. Each method keeps the result and the window
 * pointer on its own stack and lends them to the model's callbacks by reference. The model is
 * built first, as its title names the window, and the view inside the window then works on it.
 */
#include "Forms/Views/Searches/SearchWindowController.h"

#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Searches/SortEditorModel.h"
#include "Forms/Views/FormWindows/ModalEditorWindow.h"
#include "Forms/Views/Searches/SearchEditorView.h"
#include "Forms/Views/Searches/SortEditorView.h"

#include <QDialog>

namespace brevastol {

std::optional<QList<RecordPointer>> SearchWindowController::run(ApplicationRuntime &runtime, const QString &table,
                                                                const std::optional<SavedSearch> &starting)
{
    std::optional<QList<RecordPointer>> found;
    QDialog *shown = nullptr;
    // The model is declared outside the window call because the view keeps a reference to it until
    // the window is gone.
    SearchEditorModel model(
        runtime, table, starting, [&found](const SavedSearch &, const QList<RecordPointer> &records) { found = records; },
        [&shown] {
            // The pointer is null until the content builder below has run, so a close asked for
            // earlier does nothing.
            if (shown)
                shown->accept();
        });
    ModalEditorWindow::run(runtime, model.title(), QSize(940, 720), [&model, &shown](QDialog &window) {
        shown = &window;
        return new SearchEditorView(model, &window);
    });
    return found;
}

std::optional<QList<RecordPointer>> SearchWindowController::runSort(ApplicationRuntime &runtime, const QString &table,
                                                                    const QList<RecordPointer> &records)
{
    std::optional<QList<RecordPointer>> sorted;
    QDialog *shown = nullptr;
    SortEditorModel model(
        runtime, table, records, {}, [&sorted](const QList<RecordPointer> &result) { sorted = result; },
        [&shown] {
            if (shown)
                shown->accept();
        });
    ModalEditorWindow::run(runtime, model.title(), QSize(820, 560), [&model, &shown](QDialog &window) {
        shown = &window;
        return new SortEditorView(model, &window);
    });
    // Stays empty unless the model reported an order, which differs from reporting an empty list.
    return sorted;
}

} // namespace brevastol
