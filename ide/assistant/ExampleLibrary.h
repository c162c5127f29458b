#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The finished example projects that ship inside the development environment, each a zip
// archive among its resources, and the working copies made of them. The archive is never
// changed: every copy starts from the state the example shipped in, data included.
namespace ExampleLibrary {

// Where the archives lie among the program's resources.
inline const QString resourceFolder = QStringLiteral(":/ide/Examples");

struct Example {
    // Base name of the archive ("‹resource›.zip").
    QString resource;
    // Display name, and the project name the new-project sheet proposes.
    QString name;
    QString summary;
    QString contents;
    // The system symbol of the example's tile.
    QString symbol;
    // "#RRGGBB".
    QString color;

    bool operator==(const Example &other) const = default;
    QJsonObject toJson() const;
    static Example read(const JsonReader &reader);
    // Fails with a BrevastolError whose technical detail says what was wrong.
    static Example fromJson(const QJsonValue &json);

    // The archive in `resources`; none when that folder lacks it.
    std::optional<QString> archiveURL(const QString &resources = resourceFolder) const;
};

size_t qHash(const Example &example, size_t seed = 0);

// The examples the new-project sheet lists, the preselected one first.
const QList<Example> &examples();

// Copies the example into `folder` as "‹name›.brevastol" with the name and bundle
// identifier (used unchanged) in its settings, and answers the new folder's path. The
// archive is unpacked into a fresh "brevastol-example-‹UUID›" folder in the system's
// temporary folder, which is removed at every end. Throws a BrevastolError; nothing is
// left behind unless the project, already moved into place, cannot be opened or saved.
// Main thread; returns when the copy is complete or has failed.
QString makeCopy(const Example &example, const QString &name, const QString &bundleIdentifier, const QString &folder,
                 const QString &resources = resourceFolder);

} // namespace ExampleLibrary

} // namespace brevastol
