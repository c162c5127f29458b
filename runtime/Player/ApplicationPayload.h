#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Menus/MenuBar.h"
#include "Project/ProjectSettings.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

class BrevastolProject;
struct FormDefinition;
struct ProtectedPayload;
struct ReportDefinition;
struct SavedSearch;

// Everything a built application carries of its project. On disk it is a folder holding
// "project.json" in the clear (the loader needs the bundle identifier before it can open
// anything else) and the sealed container with every other part as a named entry.
// The build writes one per product; the player and the server load it once at launch.
struct ApplicationPayload {
    static QString folderName() { return QStringLiteral("Payload"); }
    static QString payloadFileName() { return QStringLiteral("application.brevastolpayload"); }

    ProjectSettings settings;
    Schema schema;
    // By form name.
    QMap<QString, FormDefinition> forms;
    // By report name.
    QMap<QString, ReportDefinition> reports;
    // By search name.
    QMap<QString, SavedSearch> searches;
    // By file name below "assets", components joined by "/".
    QMap<QString, QByteArray> assets;
    MenuBar menuBar;
    StyleSheet styles;
    // By script path: "app/‹file›", "forms/‹form›/‹file›", "tables/‹table›/‹file›", "menus/‹file›".
    QMap<QString, QString> scripts;
    // A complete database file with the rows a new installation starts with.
    std::optional<QByteArray> startingData;
    ProjectTranslations translations;
    std::optional<QString> fingerprint;

    // Out of line, so that this header needs only the declarations of the definitions it holds.
    ApplicationPayload();
    ApplicationPayload(const ApplicationPayload &other);
    ApplicationPayload(ApplicationPayload &&other) noexcept;
    ApplicationPayload &operator=(const ApplicationPayload &other);
    ApplicationPayload &operator=(ApplicationPayload &&other) noexcept;
    ~ApplicationPayload();
    // Translations start empty and the fingerprint absent.
    ApplicationPayload(ProjectSettings settings, Schema schema, QMap<QString, FormDefinition> forms,
                       QMap<QString, ReportDefinition> reports, QMap<QString, SavedSearch> searches,
                       QMap<QString, QByteArray> assets, MenuBar menuBar, StyleSheet styles,
                       QMap<QString, QString> scripts, std::optional<QByteArray> startingData);

    // Replaces whatever is at the folder's path with this payload. Throws BrevastolError;
    // a failure part-way leaves the folder and what was already written in it.
    void write(const QString &folder) const;
    // Reads a payload folder. Throws BrevastolError, the payload's own sentences or those
    // of the container, the data model, a form or a report; nothing partly read is returned.
    static ApplicationPayload load(const QString &folder);
    // The part of loading after the container has been opened: the entries by their names.
    static ApplicationPayload read(const ProjectSettings &settings, const ProtectedPayload &container);

    // The payload of one product of a build. Without a choice of languages every translation
    // goes along; with one, the translations of other languages are left behind.
    static ApplicationPayload from(const BrevastolProject &project, std::optional<QByteArray> startingDatabase,
                                   std::optional<QString> fingerprint,
                                   const std::optional<QList<RuntimeText::Language>> &languages = std::nullopt);

    // 24 lowercase hexadecimal digits over the data model, the scripts and the forms, by
    // which a client and a server of one build recognise each other. Scripts and forms are
    // taken in the order of their composed names' code points, never in the maps' order.
    static QString fingerprintOf(const Schema &schema, const QMap<QString, QString> &scripts,
                               const QMap<QString, FormDefinition> &forms);
    // 12 lowercase hexadecimal digits over the data model's version, every script (path and
    // source) and the form names, for a payload that carries no fingerprint of its own. The
    // server advertises it and a client computes the same to know its server, so a client
    // whose forms were only rearranged still finds a server built from the same project.
    static QString shortFingerprint(const ApplicationPayload &payload);

    // The folder in the user's data location where a built application keeps its database
    // and files: the text becomes the folder's one last component. Nothing is created.
    static QString dataFolder(const QString &bundleIdentifier);

    bool operator==(const ApplicationPayload &other) const;
};

} // namespace brevastol
