#pragma once

#include "Transfer/TransferProgressHooks.h"

#include <functional>

namespace brevastol {

class ProgressDialog;

// The progress callback the transfer engine calls while the import or export dialog
// runs: it keeps the dialog's maximum, value and "40 of 1200" detail up to date, and
// answers false once the dialog's cancel button was pressed. The dialog must outlive
// the callback. Main thread only.
std::function<bool(qint64 done, qint64 total)> progressReport(ProgressDialog &dialog);

// The running application's progress dialog as the transfer dialogs use it.
TransferProgressHooks transferProgressHooks(ProgressDialog &dialog);

} // namespace brevastol
