/*
 * Runs the desktop's folder chooser in a nested event loop and answers the chosen folder, or
 * nothing when it was cancelled or destroyed meanwhile.
 */
#include "shell/FolderPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace brevastol {

std::optional<QString> chooseFolderWithDialog(const FolderPanelRequest &request)
{
    QPointer<QFileDialog> panel = new QFileDialog(QApplication::activeWindow(), request.message);
    // The panel has to outlive its closing, because the selection is read after exec() returns; it
    // is deleted by hand below.
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    if (!request.prompt.isEmpty())
        panel->setLabelText(QFileDialog::Accept, request.prompt);
    const int answer = panel->exec();
    // The panel may have gone with its parent while it ran.
    if (!panel)
        return std::nullopt;
    std::optional<QString> chosen;
    if (answer == QDialog::Accepted && !panel->selectedFiles().isEmpty())
        chosen = panel->selectedFiles().first();
    delete panel.data();
    return chosen;
}

} // namespace brevastol
