#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

namespace brevastol {

// What the import and export dialogs need of the running application's progress dialog:
// open it with a title, report to it while the engine works (answering false once its
// cancel button was pressed), and close it. A dialog opened without a running
// application has no hooks, and its transfers run without progress.
struct TransferProgressHooks {
    // The title and the dialog's options ("cancelTitle", "showAfter").
    std::function<void(const QString &title, const QVariantMap &options)> show;
    // Rows or records done and the total; false stops the engine.
    std::function<bool(qint64 done, qint64 total)> report;
    // Does nothing when the dialog is not open.
    std::function<void()> close;

    // The options both dialogs open the progress dialog with: a cancel button, and no
    // panel at all for a run shorter than three tenths of a second.
    static QVariantMap cancellableOptions();
};

} // namespace brevastol
