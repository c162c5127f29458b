/*
 * Keeps one user's decision about encryption in a small JSON file and combines it with the
 * project's setting. A start asks for the wanted state, which reads the file afresh and falls back
 * to the settings when no usable choice is there. A change first passes the check for a key and
 * then records the new choice, so the next start finds it. No state is held in memory between
 * calls.
 */
#include "Player/InstallationEncryption.h"

#include "Data/Presets/PresetFolder.h"
#include "Player/ApplicationPayload.h"
#include "Project/ProjectSettings.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace brevastol {

namespace {

// 2001-01-01 00:00:00 UTC, the origin of the file's date.
constexpr qint64 referenceMilliseconds = 978307200000;
// About 3,170 years either side of the origin. In milliseconds that is 1.0e14, far inside a
// qint64, so the sum in decoded cannot overflow.
constexpr double furthestSeconds = 1.0e11;

} // namespace

QByteArray InstallationEncryption::Stored::encoded() const
{
    // Milliseconds survive as a fraction: a decision taken 1,500 ms after the origin is written as
    // 1.5, one taken 1,500 ms before it as -1.5.
    const double seconds = double(decidedAt.toMSecsSinceEpoch() - referenceMilliseconds) / 1000.0;
    return JsonWriter::encode(QJsonObject{{QStringLiteral("decidedAt"), seconds}, {QStringLiteral("encrypted"), encrypted}});
}

std::optional<InstallationEncryption::Stored> InstallationEncryption::Stored::decoded(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue encrypted = document.object().value(QStringLiteral("encrypted"));
    const QJsonValue decidedAt = document.object().value(QStringLiteral("decidedAt"));
    if (!encrypted.isBool() || !decidedAt.isDouble())
        return std::nullopt;
    const double seconds = decidedAt.toDouble();
    // This must come before the rounding, since llround gives no defined result for a number
    // beyond its range. Not-a-number needs the first test, as each comparison with it is false.
    if (!std::isfinite(seconds) || std::fabs(seconds) > furthestSeconds)
        return std::nullopt;
    return Stored{encrypted.toBool(),
                  QDateTime::fromMSecsSinceEpoch(referenceMilliseconds + std::llround(seconds * 1000.0), QTimeZone::utc())};
}

QString InstallationEncryption::filePath(const QString &bundleIdentifier)
{
    return ApplicationPayload::dataFolder(bundleIdentifier) + QStringLiteral("/encryption.json");
}

std::optional<bool> InstallationEncryption::choice(const QString &bundleIdentifier)
{
    QFile file(filePath(bundleIdentifier));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Stored> stored = Stored::decoded(file.readAll());
    // A damaged file thus counts the same as a missing one, and wanted falls back to the project's
    // setting.
    return stored ? std::optional(stored->encrypted) : std::nullopt;
}

bool InstallationEncryption::wanted(const ProjectSettings &settings)
{
    return choice(settings.bundleIdentifier).value_or(settings.encryptsDatabase());
}

void InstallationEncryption::set(std::optional<bool> encrypted, const QString &bundleIdentifier,
                                 const QDateTime &decidedAt)
{
    const QString path = filePath(bundleIdentifier);
    if (!encrypted) {
        QFile file(path);
        if (!file.remove())
            throw BrevastolError(QStringLiteral("The file “%@” could not be removed."), {path}, file.errorString());
        return;
    }
    // The data folder may not exist yet when a choice is recorded before the application has ever
    // started.
    PresetFolder(QFileInfo(path).absolutePath()).create();
    // Replaced whole: a write cut short leaves the earlier choice, never half a file.
    writeFileAtomically(path, Stored{*encrypted, decidedAt}.encoded());
}

void InstallationEncryption::requireKeyFor(bool encrypted, const ProjectSettings &settings)
{
    // Going back to clear data passes without a salt; only the wish to encrypt needs one.
    if (encrypted && !settings.databaseKeySalt)
        throw BrevastolError(QStringLiteral("This application's data cannot be encrypted: this build holds no key to encrypt it with. Rebuild from the project this application was made from, with encryption switched on."));
}

} // namespace brevastol
