#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// What a script asks of a file panel: choosing one existing file to open, or a place to
// save one. The host shows the panel modally and answers the chosen path, or none when
// the person cancels.
struct FilePanelRequest {
    enum class Kind { open, save };

    Kind kind = Kind::open;
    std::optional<QString> message;
    // The proposed file name of a save panel.
    std::optional<QString> name;
    // Filename extensions without the point; empty: any file.
    QStringList extensions;
    // The title of the button that confirms; none: the panel's own.
    std::optional<QString> prompt;

    bool operator==(const FilePanelRequest &) const = default;
};

} // namespace brevastol
