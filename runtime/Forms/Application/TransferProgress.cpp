#include "Forms/Application/TransferProgress.h"

#include "Forms/Application/ProgressDialog.h"
#include "Transfer/TransferDialogChoices.h"

namespace brevastol {

std::function<bool(qint64, qint64)> progressReport(ProgressDialog &dialog)
{
    return [&dialog](qint64 done, qint64 total) {
        // Only the first calls set the maximum: a total that changes later is not shown.
        if (done <= 1)
            dialog.set(QStringLiteral("maximum"), total);
        dialog.set(QStringLiteral("value"), done);
        dialog.set(QStringLiteral("detail"), TransferDialogChoices::countOf(done, total));
        return !dialog.wasCancelled();
    };
}

TransferProgressHooks transferProgressHooks(ProgressDialog &dialog)
{
    return {[&dialog](const QString &title, const QVariantMap &options) { dialog.show(title, options); },
            progressReport(dialog), [&dialog] { dialog.close(); }};
}

} // namespace brevastol
