/*
 * Runs a build from the checks to the finished bundles, and turns products, packages and durations
 * into text. A run checks the project, raises its build number, collects the starting data once
 * and then fills one bundle per product with the project's payload and icons. Product list and
 * bundle path list run in parallel, matched by index throughout. Client bundles go into server
 * bundles only when all are filled, and a release may then be packed into an archive. Errors
 * travel as exceptions, while progress lines go out through a callback.
 */
#include "build/BuildPipeline.h"

#include "build/ApplicationIcon.h"

#include "Data/Backups/DiskSpace.h"
#include "Data/DatabaseSession.h"
#include "Player/ApplicationPayload.h"
#include "Project/BrevastolProject.h"
#include "Project/StartingDataBuilder.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace brevastol {

namespace {

const QString logSubsystem = QStringLiteral("build");

// Only exactly one takes the singular: 0 gives “0 tables”, 1 gives “1 table”.
QString tableCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" table") : QStringLiteral(" tables"));
}

} // namespace

// Needs a running QCoreApplication, because the first folder is the one that holds the current
// executable. The second lies under the user's writable data location.
BuildPipeline::ShellFolders BuildPipeline::ShellFolders::standard()
{
    ShellFolders folders;
    folders.beside = QCoreApplication::applicationDirPath();
    folders.installed = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                            .filePath(QStringLiteral("Brevastol"));
    return folders;
}

BuildPipeline::BuildPipeline(Progress progress, std::optional<QList<RuntimeText::Language>> languages,
                             BrevastolProject &project, ShellFolders shell)
    : m_progress(std::move(progress)), m_languages(std::move(languages)), m_project(project), m_shell(std::move(shell))
{
}

QString BuildPipeline::rawValue(Kind kind)
{
    return kind == Kind::test ? QStringLiteral("test") : QStringLiteral("release");
}

QString BuildPipeline::rawValue(Product product)
{
    switch (product) {
    case Product::single:
        return QStringLiteral("single");
    case Product::client:
        return QStringLiteral("client");
    case Product::server:
        return QStringLiteral("server");
    }
    // Reached only by a value outside the named ones. Leaving out a default case lets the compiler
    // warn when a new product is added but not handled here.
    return {};
}

QString BuildPipeline::rawValue(Package package)
{
    switch (package) {
    case Package::none:
        return QStringLiteral("none");
    case Package::zip:
        return QStringLiteral("zip");
    case Package::tarGz:
        return QStringLiteral("tarGz");
    }
    return {};
}

// The suffix keeps the products of one project apart in the same folder: “Kasse” gives “Kasse”,
// “Kasse Client” and “Kasse Server”.
QString BuildPipeline::executableName(Product product, const QString &name)
{
    switch (product) {
    case Product::single:
        return name;
    case Product::client:
        return name + QStringLiteral(" Client");
    case Product::server:
        return name + QStringLiteral(" Server");
    }
    return name;
}

QString BuildPipeline::bundleName(Product product, const QString &name)
{
    return executableName(product, name) + QStringLiteral(".app");
}

// Client and server each get an identifier of their own, derived from the project's, so that no
// two products of a project share one.
QString BuildPipeline::bundleIdentifier(Product product, const QString &identifier)
{
    switch (product) {
    case Product::single:
        return identifier;
    case Product::client:
        return identifier + QStringLiteral(".client");
    case Product::server:
        return identifier + QStringLiteral(".server");
    }
    return identifier;
}

// Describes the settings as they were handed in: an empty product list stays empty here, since run
// puts in the single product only later.
QString BuildPipeline::logLine(const Settings &settings)
{
    QStringList products;
    for (Product product : settings.products)
        products.append(rawValue(product));
    // Only the last six characters of the fingerprint reach the log: “AB12CD34EF” is written as
    // “…CD34EF”. Without a fingerprint the line says “ad-hoc”.
    const QString signing = settings.signingFingerprint ? QStringLiteral("…") + settings.signingFingerprint->right(6)
                                                        : QStringLiteral("ad-hoc");
    return QStringLiteral("Build started: ") + rawValue(settings.kind) + QStringLiteral(", products ")
           + products.join(QLatin1Char('+')) + QStringLiteral(", package ") + rawValue(settings.package)
           + QStringLiteral(", signing ") + signing + QStringLiteral(", notarization ")
           + settings.notarizationProfile.value_or(QStringLiteral("none")) + QLatin1Char('.');
}

void BuildPipeline::send(const QString &line) const
{
    // The callback may be empty; the events are still processed then, so the windows keep
    // repainting.
    if (m_progress)
        m_progress(line);
    // The build holds the main thread from start to end: each line gets its repaint, while
    // clicks and keys wait, so nothing can start a second build meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BuildPipeline::recordBuiltSchema(const QString &destination) const
{
    if (!QDir().mkpath(destination))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {destination});
    QSaveFile file(QDir(destination).filePath(QStringLiteral(".last-built-schema.json")));
    // QSaveFile replaces the old snapshot only on commit, so a failed write leaves the previous
    // one whole. The conditions stop at the first failure, and errorString then tells its cause.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_project.schema.jsonData()) < 0 || !file.commit())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {file.fileName()},
                             file.errorString());
}

BuildPipeline::Result BuildPipeline::run(const Settings &settings)
{
    Logbook::shared().info(logLine(settings), logSubsystem);
    // Comes before the build number is raised, so a project that is refused keeps its number.
    check(settings);

    // Raised before any bundle is filled, because the payloads are made from this project. A build
    // that fails later has still used up its number: after a failed build 6, the next one is 7.
    m_project.settings.buildNumber += 1;
    try {
        m_project.save();
    } catch (const std::exception &) {
        // The raised number still goes into the bundles; the next save keeps it.
    }

    // An empty list stands for the single product, which also guarantees the build at least one
    // application path to work with.
    const QList<Product> products = settings.products.isEmpty() ? QList<Product>{Product::single} : settings.products;
    const QDir destination(settings.destination);
    QStringList applications;
    // Appended in the order of the products, because build looks up the bundle of product i at
    // position i.
    for (Product product : products)
        applications.append(destination.filePath(bundleName(product, m_project.settings.name)));

    std::optional<QByteArray> startingData;
    const StartingData choice = m_project.settings.startingData();
    if (!choice.isEmpty()) {
        send(QStringLiteral("Collecting the starting data"));
        const std::shared_ptr<DatabaseSession> session = m_project.openDevelopmentDatabase();
        startingData = StartingDataBuilder::build(*session, m_project.schema, choice, m_project.settings.databaseKey());
        if (startingData) {
            qsizetype tables = 0;
            // Tables managed by a relationship are left out of the count: with three chosen
            // tables, one of them managed, the line says “2 tables”.
            for (const Table &table : choice.tables(m_project.schema))
                tables += table.managedByRelationship ? 0 : 1;
            send(QStringLiteral("  ") + tableCount(tables) + QStringLiteral(", ")
                 + DiskSpace::byteCountText(startingData->size()));
        }
    }

    // Computed once, so that all bundles of this build carry the same fingerprint.
    const QString fingerprint =
        ApplicationPayload::fingerprintOf(m_project.schema, m_project.formScripts, m_project.forms);

    // The caller's settings are const, so the resolved product list goes into a copy; build needs
    // it to match the application paths.
    Settings ordered = settings;
    ordered.products = products;
    Result result;
    try {
        result = build(ordered, applications, startingData, fingerprint);
    } catch (...) {
        // The inner try keeps a failing snapshot from replacing the build's own error, which the
        // bare throw then passes on unchanged.
        try {
            recordBuiltSchema(settings.destination);
        } catch (const std::exception &) {
        }
        throw;
    }
    try {
        recordBuiltSchema(settings.destination);
    } catch (const std::exception &) {
        // The snapshot only helps the next build sheet compare; the build itself is done.
    }
    return result;
}

BuildPipeline::Result BuildPipeline::build(const Settings &settings, const QStringList &applications,
                                           const std::optional<QByteArray> &startingData, const QString &fingerprint)
{
    // Each variant's large image is drawn once, however many bundles carry it.
    QMap<ApplicationIcon::Variant, QImage> icons;
    // Draws a variant on first use and keeps it. A build of client and server asks four times but
    // draws only two images.
    const auto icon = [&](ApplicationIcon::Variant variant) {
        auto found = icons.find(variant);
        if (found == icons.end())
            found = icons.insert(variant, ApplicationIcon(variant).image(m_project.settings, m_project.assets));
        return found.value();
    };
    using Variant = ApplicationIcon::Variant;
    for (qsizetype i = 0; i < settings.products.size(); ++i) {
        const Product product = settings.products.at(i);
        const QString &bundle = applications.at(i);
        const QString name = QFileInfo(bundle).fileName();
        send(QStringLiteral("Assembling ") + name);
        // Must come first: the payload and the icons go into Contents/Resources, and writeIcon
        // opens its file there without creating the folder.
        assemble(product, bundle);
        send(name + QStringLiteral(": writing the project in"));
        // A client takes its data from the server and never starts with data of its own.
        const ApplicationPayload payload = ApplicationPayload::from(
            m_project, product == Product::client ? std::nullopt : startingData, fingerprint, m_languages);
        payload.write(QDir(bundle).filePath(QStringLiteral("Contents/Resources/") + ApplicationPayload::folderName()));

        send(name + QStringLiteral(": generating the icon in every size"));
        // A client shows its server's icon where it looks for one, and a server its client's.
        switch (product) {
        case Product::single:
            writeIcon(icon(Variant::single), bundle, QStringLiteral("AppIcon"));
            break;
        case Product::client:
            writeIcon(icon(Variant::client), bundle, QStringLiteral("AppIcon"));
            writeIcon(icon(Variant::server), bundle, QStringLiteral("ServerIcon"));
            break;
        case Product::server:
            writeIcon(icon(Variant::server), bundle, QStringLiteral("AppIcon"));
            writeIcon(icon(Variant::client), bundle, QStringLiteral("ClientIcon"));
            break;
        }
    }

    // Nothing on this system checks a signature before it runs a program, so the bundles
    // go unsigned and nothing is sent anywhere to be notarized; a server only needs its
    // client inside it.
    for (qsizetype i = 0; i < settings.products.size(); ++i) {
        // A loop of its own, so that the client is complete with payload and icons when it is
        // packed, even if it stands after the server in the list.
        if (settings.products.at(i) == Product::server)
            packClient(settings.products, applications, applications.at(i));
    }

    Result result;
    result.applications = applications;
    // A test build ends here, so a package chosen in the settings is made only for a release.
    if (settings.kind == Kind::test) {
        send(QStringLiteral("Test build finished."));
        return result;
    }
    if (settings.package != Package::none) {
        send(QStringLiteral("Packaging"));
        // Runs after the clients are packed, so the archive holds the servers in their final
        // state. packageURL is set on this path alone.
        result.packageURL = package(applications, settings.package);
        send(QStringLiteral("Done — ") + QFileInfo(*result.packageURL).fileName());
        return result;
    }
    send(QStringLiteral("Done — ") + QFileInfo(applications.first()).fileName());
    return result;
}

// Picks unit and precision by size: 0.0042 s gives “4.2 ms”, 0.25 s gives “250 ms” and 12.5 s
// gives “12.50 s”.
QString durationText(double seconds)
{
    // Written as a negated comparison so that NaN, which compares false with everything, ends up
    // here along with zero, negative and infinite values.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return QStringLiteral("0 ms");
    const double milliseconds = seconds * 1000;
    if (milliseconds < 1)
        return QString::asprintf("%.2f ms", milliseconds);
    if (milliseconds < 10)
        return QString::asprintf("%.1f ms", milliseconds);
    if (milliseconds < 1000)
        return QString::asprintf("%.0f ms", milliseconds);
    if (seconds < 60)
        return QString::asprintf("%.2f s", seconds);
    // Rounded before it is split, so the seconds part never reads 60: 119.6 becomes 120 and gives
    // “2 min 0 s”.
    const auto whole = qint64(std::round(seconds));
    return QString::number(whole / 60) + QStringLiteral(" min ") + QString::number(whole % 60) + QStringLiteral(" s");
}

} // namespace brevastol
