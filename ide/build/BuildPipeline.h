#pragma once

#include "Support/RuntimeText.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class BrevastolError;
class BrevastolProject;
class ProjectSettings;

// One build of the open project: it checks the project, raises its build number, collects
// the starting data once, and lays out one application bundle per product in the
// destination folder (program, Info.plist, payload, icon files; a server also carries its
// client as "Client.zip"); a release build may then pack them into one archive. Every
// step is one line through `progress`. A pipeline holds nothing between runs; each caller
// makes a new one per build. Main thread only: a build runs from start to end inside
// `run`, and each progress line lets the window repaint.
class BuildPipeline {
public:
    // A test build runs inside the development environment; a release build is handed out.
    enum class Kind { test, release };
    // In build order: a server carries the client as it stands when the server is done.
    enum class Product { single, client, server };
    // An archive keeps modes and links where this system has no disk images to hand out.
    enum class Package { none, zip, tarGz };

    struct Settings {
        Kind kind = Kind::test;
        // Built in this order; empty builds the single-user application.
        QList<Product> products;
        std::optional<QString> signingFingerprint;
        std::optional<QString> notarizationProfile;
        Package package = Package::none;
        // Receives the applications and the data-model snapshot; made when missing.
        QString destination;

        bool operator==(const Settings &) const = default;
    };

    struct Result {
        // One bundle per product, in build order; never empty.
        QStringList applications;
        std::optional<QString> packageURL;
        bool wasNotarized = false;

        bool operator==(const Result &) const = default;
    };

    // Where the programs that go into every bundle are found: beside Brevastol's own program
    // (its build puts them there), else in the user's data folder, where an installation
    // without them beside it keeps them.
    struct ShellFolders {
        QString beside;
        QString installed;

        // The folder of the running program, and "Brevastol" in the user's data location.
        static ShellFolders standard();
        bool operator==(const ShellFolders &) const = default;
    };

    // A line that would stop a built application in a debugger it does not have.
    struct DebuggerStop {
        QString path;
        int line = 0;
        // "pause" or "debugger".
        QString word;

        bool operator==(const DebuggerStop &) const = default;
    };

    using Progress = std::function<void(const QString &line)>;

    // The project is built as it is held in memory; its build number is raised and saved.
    BuildPipeline(Progress progress, std::optional<QList<RuntimeText::Language>> languages, BrevastolProject &project,
                  ShellFolders shell = ShellFolders::standard());

    // The whole build. Throws the first failure (a check's sentence, a file or tool error);
    // what was made stays on disk. Once the bundles are begun, every end leaves the
    // data-model snapshot in the destination.
    Result run(const Settings &settings);

    // Refuses a project that cannot work as an application, with one sentence the developer
    // can act on; the last step makes the destination folder.
    void check(const Settings &settings) const;
    std::optional<DebuggerStop> findDebuggerStop() const;
    // Writes the project's data model as ".last-built-schema.json" into the folder.
    void recordBuiltSchema(const QString &destination) const;

    // Replaces the bundle of one product with a new one holding its program and Info.plist.
    void assemble(Product product, const QString &bundle) const;
    // Zips the first client of the list into the server as "Contents/Resources/Client.zip";
    // nothing without a client.
    void packClient(const QList<Product> &products, const QStringList &applications, const QString &server) const;

    // Draws the icon at every size into "Contents/Resources/‹name›.icns" of the bundle and
    // checks what was written.
    static void writeIcon(const QImage &icon, const QString &bundle, const QString &name);
    // Throws unless the icon file holds all ten sizes, each a PNG of its own pixel size.
    static void verifyIcon(const QString &path);

    // Packs the applications into "‹name›-‹version›.zip" or ".tar.gz" beside the first of
    // them, replacing an earlier one once the new one is whole; its path.
    QString package(const QStringList &applications, Package kind) const;
    static QString packageFileName(const ProjectSettings &settings, Package package);
    // The sentence for a version that cannot be part of a package's file name.
    static std::optional<BrevastolError> versionProblem(const QString &version);

    // The player beside Brevastol when it is there, else the installed one's path as it is.
    QString playerExecutable() const;
    QString installedPlayer() const;
    QString serverExecutable() const;

    static QString rawValue(Kind kind);
    static QString rawValue(Product product);
    static QString rawValue(Package package);
    // The program's name inside the bundle, also the bundle's name without ".app".
    static QString executableName(Product product, const QString &name);
    static QString bundleName(Product product, const QString &name);
    static QString bundleIdentifier(Product product, const QString &identifier);
    // The Info.plist of one product's bundle, written at `date`.
    static QString infoPropertyList(Product product, const ProjectSettings &settings, const QDateTime &date);
    // The one type every built application declares for its backup folders.
    static QString backupTypeIdentifier() { return QStringLiteral("app.brevastol.backup"); }
    // The check's sentence for an identifier that cannot be an application's; none when it can.
    static std::optional<BrevastolError> identifierProblem(const ProjectSettings &settings);
    // "Build started: …" as the log book records it.
    static QString logLine(const Settings &settings);

private:
    void send(const QString &line) const;
    Result build(const Settings &settings, const QStringList &applications,
                 const std::optional<QByteArray> &startingData, const QString &fingerprint);

    Progress m_progress;
    std::optional<QList<RuntimeText::Language>> m_languages;
    BrevastolProject &m_project;
    ShellFolders m_shell;
};

// A step's or a whole build's duration as the build sheet shows it: "250 ms", "59.50 s",
// "2 min 5 s".
QString durationText(double seconds);

} // namespace brevastol
