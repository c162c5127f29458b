#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// One line of a project's console. Identified by its id alone: it has no equality, so every
// change of the console is announced.
struct ConsoleMessage {
    // `output` is what scripts print; the others are the development environment's own.
    enum class Kind { information, output, warning, error };

    // The script and line a message is about; following it opens the script there.
    struct Place {
        QString scriptFile;
        int line = 0;
        bool operator==(const Place &) const = default;
    };

    QUuid id;
    Kind kind = Kind::information;
    QString text;
    std::optional<Place> place;
    // Recognised as the system's own chatter when it was appended.
    bool isSystemChatter = false;
    // How many times the message arrived in a row.
    int repeats = 1;
};

} // namespace brevastol
