#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// What the about window says besides its pictures: the credits of what the program is
// built with, the version line and the maker's details. A plain value, so what the window
// shows can be read without showing it.
struct AboutCredits {
    // One line of the "BUILT WITH" panel; a row with a licence unfolds to show it.
    struct Row {
        QString name;
        QString detail;
        std::optional<QString> licence;

        bool operator==(const Row &) const = default;
    };

    static inline const QString tagline =
        QStringLiteral("Design a database, draw the forms, write a little JavaScript — ship a desktop app.");

    // The rows in the panel's order.
    static QList<Row> rows();
    // "Version 0.1.0 (1)"; an empty version or build shows as an em dash.
    static QString versionLine(const QString &version, const QString &build);
    // The version and build this program was built with.
    static QString versionLine();

    static QString copyright();
    static QString makerLine();
    static QString website();
    static QString websiteLabel();
    static QString email();
    static QString author();
};

} // namespace brevastol
