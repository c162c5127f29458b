#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectSettings;

// Whether the data of this installation is to be encrypted, as its user last chose with
// database.encrypt() or database.decrypt(): the file "encryption.json" in the
// application's data folder. It outlives updates of the application and is part of no
// backup, so the next start keeps the user's choice over the project's setting.
namespace InstallationEncryption {

struct Stored {
    bool encrypted = false;
    QDateTime decidedAt;

    bool operator==(const Stored &) const = default;

    // Exactly the keys "decidedAt" (seconds since 2001-01-01 UTC) and "encrypted",
    // sorted and pretty-printed.
    QByteArray encoded() const;
    // Nothing unless both keys are there with their types.
    static std::optional<Stored> decoded(const QByteArray &bytes);
};

QString filePath(const QString &bundleIdentifier);

// The recorded choice; nothing when none was recorded or the file cannot be read.
std::optional<bool> choice(const QString &bundleIdentifier);
// The recorded choice for the settings' bundle identifier, else the project's own setting.
bool wanted(const ProjectSettings &settings);
// Records a choice (replacing the file whole), or forgets it when given nothing. Throws
// the file system's BrevastolError, also when forgetting finds no file.
void set(std::optional<bool> encrypted, const QString &bundleIdentifier,
         const QDateTime &decidedAt = QDateTime::currentDateTimeUtc());

// Refuses, before anything is backed up or recorded, to encrypt with a build that
// holds no key salt: its data would stay in clear while the choice said "encrypted".
void requireKeyFor(bool encrypted, const ProjectSettings &settings);

} // namespace InstallationEncryption

} // namespace brevastol
