#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace brevastol {

// What the development environment asks of a folder panel: a sentence saying what the
// folder is for and the title of the button that takes it.
struct FolderPanelRequest {
    QString message;
    QString prompt;
    bool operator==(const FolderPanelRequest &) const = default;
};

// Shows the panel modally and answers the chosen folder, or none when it is cancelled.
using FolderPanel = std::function<std::optional<QString>(const FolderPanelRequest &)>;

// The desktop's folder chooser.
std::optional<QString> chooseFolderWithDialog(const FolderPanelRequest &request);

} // namespace brevastol
