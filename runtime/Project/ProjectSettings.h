#pragma once

#include "SQLite/DatabaseKey.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Project/StartingData.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "Transfer/Import/ImportProfile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Everything that applies to a project as a whole, stored as "project.json" in the
// project folder and in every built application's payload. A plain value.
//
// Eight settings keep whether they were ever stored apart from their defaults: they
// are reached through accessors that supply the default, and the setters decide
// when the key disappears from the file again.
class ProjectSettings {
public:
    static constexpr qint64 defaultAttachmentMegabytes = 20;

    QString name;
    QString bundleIdentifier;
    QString version;
    qint64 buildNumber = 0;
    QString copyright;
    std::optional<QString> iconFile;
    std::optional<QString> signingIdentityFingerprint;
    qint64 formatVersion = 1;
    std::optional<bool> databaseEncryption;
    std::optional<QByteArray> databaseKeySalt;
    std::optional<qint64> largestAttachmentMegabytes;
    std::optional<QString> logLevelName;
    std::optional<QString> clientIconFile;
    std::optional<QString> serverIconFile;
    // "scriptTimeLimitSeconds": absent means the default limit, 0 no limit at all.
    std::optional<double> scriptTimeLimitSeconds;

    ProjectSettings() = default;
    // An empty about text is not stored.
    ProjectSettings(QString name, QString bundleIdentifier, QString version, qint64 buildNumber, QString copyright,
                    QString aboutText, std::optional<QString> iconFile,
                    std::optional<QString> signingIdentityFingerprint, qint64 formatVersion,
                    std::optional<bool> databaseEncryption, std::optional<QByteArray> databaseKeySalt,
                    std::optional<qint64> largestAttachmentMegabytes);

    QString aboutText() const { return m_aboutText.value_or(QString()); }
    void setAboutText(const QString &text) { m_aboutText = text; }
    // Absent when nothing is stored or the stored code names no interface language.
    std::optional<RuntimeText::Language> language() const;
    void setLanguage(std::optional<RuntimeText::Language> language);
    // English unless another of the interface languages is stored.
    RuntimeText::Language baseLanguage() const;
    void setBaseLanguage(RuntimeText::Language language);
    bool appliesIconShape() const { return m_appliesIconShape.value_or(true); }
    void setAppliesIconShape(bool applies) { m_appliesIconShape = applies; }
    StartingData startingData() const { return m_startingData.value_or(StartingData()); }
    void setStartingData(const StartingData &data) { m_startingData = data; }
    // An empty list is stored as absent.
    QList<FormBackground> backgroundPresets() const { return m_backgroundPresets.value_or(QList<FormBackground>()); }
    void setBackgroundPresets(const QList<FormBackground> &presets);
    QList<ImportProfile> importProfiles() const { return m_importProfiles.value_or(QList<ImportProfile>()); }
    void setImportProfiles(const QList<ImportProfile> &profiles);
    QList<VariableDeclaration> variables() const { return m_variables.value_or(QList<VariableDeclaration>()); }
    void setVariables(const QList<VariableDeclaration> &variables);

    QString effectiveClientBundleIdentifier() const { return bundleIdentifier + QStringLiteral(".client"); }
    QString effectiveServerBundleIdentifier() const { return bundleIdentifier + QStringLiteral(".server"); }
    LogLevel logLevel() const { return logLevelFromName(logLevelName); }
    // The processor seconds a script of the application may run before it is stopped;
    // none when the stored value switches the limit off (0, or anything not above 0).
    std::optional<double> scriptTimeLimit() const;
    // In bytes: the stored megabytes (20 when absent), at least 1, times 1,048,576;
    // a count too large for 64 bits is capped at the largest one.
    qint64 largestAttachment() const;
    // Only an explicit yes with a salt counts.
    bool encryptsDatabase() const { return databaseEncryption == true && databaseKeySalt.has_value(); }
    std::optional<DatabaseKey> databaseKey() const;
    // The key derived from the salt these settings keep, also while encryption is off:
    // data still encrypted after it was switched off is read with it.
    std::optional<DatabaseKey> saltedDatabaseKey() const;

    // Switching on makes a salt once; switching off keeps it, so switching on again
    // gives back the same key and the same data.
    void setDatabaseEncryption(bool on);

    static std::optional<QString> nameProblem(const QString &name);
    static QString suggestedBundleIdentifier(const QString &forName, const QString &organization);
    static bool isValidBundleIdentifier(const QString &identifier);

    bool operator==(const ProjectSettings &) const = default;
    QJsonObject toJson() const;
    // Throws JsonReader::Failure for a missing required key or a value of the wrong type.
    static ProjectSettings read(const JsonReader &reader);
    // The same from the bytes of "project.json".
    static ProjectSettings fromJSON(const QByteArray &bytes);
    QByteArray jsonData() const;

private:
    std::optional<QString> m_aboutText;
    std::optional<QString> m_language;
    std::optional<QString> m_baseLanguage;
    std::optional<bool> m_appliesIconShape;
    std::optional<StartingData> m_startingData;
    std::optional<QList<FormBackground>> m_backgroundPresets;
    std::optional<QList<ImportProfile>> m_importProfiles;
    std::optional<QList<VariableDeclaration>> m_variables;
};

} // namespace brevastol
