#pragma once

#include "Forms/Application/ApplicationDialogs.h"

class QMessageBox;
class QWidget;

namespace brevastol {

// The alerts and file panels of a running application, as the desktop's message boxes
// and file dialogs. Each is application modal and in front of the active window.
class WidgetApplicationDialogs final : public ApplicationDialogs {
public:
    AlertAnswer runAlert(const AlertRequest &request) override;
    std::optional<QString> chooseFile(const FilePanelRequest &request) override;

    // The message box for a request, not yet shown, for a caller that runs it itself.
    // Its buttons are in the request's order; `textField` names its line of text.
    static QMessageBox *makeAlert(const AlertRequest &request, QWidget *parent = nullptr);
    // The answer a finished message box gives.
    static AlertAnswer answer(const QMessageBox &alert, const AlertRequest &request);
    // Puts a widget of one's own into a message box: under its texts, in their column,
    // above the buttons.
    static void placeUnderTexts(QMessageBox &box, QWidget *widget);
};

} // namespace brevastol
