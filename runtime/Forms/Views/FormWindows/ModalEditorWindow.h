#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace brevastol {

class ApplicationRuntime;

// The application-modal window of a find, sort, import or export editor: titled, with a
// close button, resizable, never attached to the window of the caller. The content gets
// the window to close it with; the close button ends the run as if nothing was chosen.
namespace ModalEditorWindow {

// Returns once the window has closed.
void run(ApplicationRuntime &runtime, const QString &title, const QSize &size,
         const std::function<QWidget *(QDialog &window)> &content);

} // namespace ModalEditorWindow

} // namespace brevastol
