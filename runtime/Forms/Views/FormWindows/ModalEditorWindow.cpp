/*
 * Shows an editor widget in a dialog that lives on the stack and blocks the caller until that
 * dialog closes.
 */
#include "Forms/Views/FormWindows/ModalEditorWindow.h"

#include "Forms/Application/ApplicationRuntime.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>

namespace brevastol::ModalEditorWindow {

void run(ApplicationRuntime &runtime, const QString &title, const QSize &size,
         const std::function<QWidget *(QDialog &window)> &content)
{
    QDialog window(QApplication::activeWindow());
    window.setWindowTitle(title);
    window.setWindowModality(Qt::ApplicationModal);
    window.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the dialog the content's parent, so the content is destroyed with it on
    // return.
    layout->addWidget(content(window));
    window.resize(size);
    // Declared after the dialog, so it ends before the dialog is destroyed.
    const ApplicationRuntime::NestedRun nested(runtime);
    window.exec();
}

} // namespace brevastol::ModalEditorWindow
