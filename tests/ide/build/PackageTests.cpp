/*
 * Follows a release from the version in its file name to the running application. versionProblem
 * judges the version, package puts finished bundles into one archive, and a full pipeline run
 * builds first and then packs. Archives are opened with the system's unzip and tar, so a mistake
 * shared by the build's own writer and reader could not hide. releaseBuild turns a thrown
 * BrevastolError into a value, which lets the tests examine the progress lines after a refusal as
 * well as after a success.
 */
#include "BuildTestSupport.h"

#include "Player/RunMessage.h"
#include "Support/BrevastolError.h"
#include "build/IconFile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Product = BuildPipeline::Product;
using Package = BuildPipeline::Package;

// Expected lists have to be written in this sorted order, which goes by character code:
// `.last-built-schema.json` comes first, and `Orders-1.2.zip` stands before `Orders.app` because
// the hyphen precedes the dot. Hidden entries count, so half-written files with a dot name would
// be noticed.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Unpacked by the system's own tools, as whoever receives the package unpacks it.
void unpackWithSystemTool(const QString &archive, const QString &folder)
{
    QProcess process;
    // The ending picks the tool. tar gets `-p` so that it restores the stored permission bits
    // without applying the umask, which the mode checks rely on.
    if (archive.endsWith(QStringLiteral(".zip")))
        process.start(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), folder});
    else
        process.start(QStringLiteral("tar"), {QStringLiteral("-xpzf"), archive, QStringLiteral("-C"), folder});
    // A fatal assertion returns from this helper alone. The calling test goes on and then fails on
    // the folder's contents.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The notes project under the name of the application it becomes.
BrevastolProject ordersProject(const TemporaryFolder &folder)
{
    // The settings' name decides what the products are called, here Orders.app and Orders-1.2.zip;
    // the project's own folder is still Notes.brevastol.
    BrevastolProject project = notesProject(folder);
    project.settings.name = QStringLiteral("Orders");
    return project;
}

// What one release build left behind. After releaseBuild, either `result` or `error` is set, never
// both; `lines` holds the progress reported up to the end or up to the refusal.
struct Release {
    QStringList lines;
    std::optional<BuildPipeline::Result> result;
    std::optional<BrevastolError> error;
};

// Runs one release build and catches BrevastolError, so callers have to look at `error` before
// they use `result`. An empty `products` leaves the choice to the pipeline, which then makes the
// single application.
Release releaseBuild(BrevastolProject &project, const BuildPipeline::ShellFolders &shell, const QString &destination,
                   Package package, QList<Product> products = {})
{
    BuildPipeline::Settings settings;
    settings.kind = BuildPipeline::Kind::release;
    settings.products = std::move(products);
    settings.package = package;
    settings.destination = destination;
    // Declared before the pipeline, whose line handler refers to it, and so destroyed after it.
    Release outcome;
    BuildPipeline pipeline([&outcome](const QString &line) { outcome.lines.append(line); }, std::nullopt, project,
                           shell);
    try {
        outcome.result = pipeline.run(settings);
    } catch (const BrevastolError &error) {
        outcome.error = error;
    }
    return outcome;
}

// Starts the program as a person would, with data and logs in folders of the test's own,
// and reads its run messages until one says `text`; whether it did.
bool startsAndSays(const QString &program, const QString &dataFolder, const QString &text, std::string &transcript)
{
    QProcess process;
    // Starts from the system's environment because setProcessEnvironment replaces the whole of it,
    // PATH included. The offscreen platform lets the program run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dataFolder + QStringLiteral("/state"));
    process.setProcessEnvironment(environment);
    // With both channels merged, whatever the program prints to standard error ends up in the
    // transcript too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--report-to-console")});
    if (!process.waitForStarted(10000))
        return false;
    bool said = false;
    const QDeadlineTimer deadline(90000);
    // Ends on the awaited message, after 90 seconds, or as soon as the program is gone, so a crash
    // at the start does not cost the full wait.
    while (!said && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // Short waits let the loop look at the deadline and the process state again. canReadLine
        // leaves an unfinished line in the buffer until its newline arrives.
        process.waitForReadyRead(100);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            // decode gets the line without its newline; otherwise the text would not equal the
            // expected message.
            const RunMessage message = RunMessage::decode(QString::fromUtf8(line.chopped(line.endsWith('\n') ? 1 : 0)));
            transcript += message.encoded().toStdString() + "\n";
            // Once true it stays true, while the lines already received still go into the
            // transcript.
            said = said || message == RunMessage::output(text);
        }
    }
    // Asks with SIGTERM first and grants 30 seconds, then kills. The last wait collects the
    // process after a kill; it returns at once if the program has already ended.
    if (process.state() == QProcess::Running) {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(5000);
    }
    return said;
}

} // namespace

TEST(Package, AVersionThatCannotBePartOfAFileNameIsNamedInItsSentence)
{
    // `shown` is the version as the sentence repeats it, or nothing where the version is
    // acceptable. Control characters appear as U+FFFD, including 0x85, which lies beyond ASCII.
    // Spaces and brackets pass, and so does an empty version. The literal with \x07 is in two
    // pieces because the escape would otherwise take in the digit 2 behind it.
    const struct {
        QString version;
        std::optional<QString> shown;
    } cases[] = {
        {QStringLiteral("1.2"), std::nullopt},
        {QStringLiteral("2.0 beta (3)"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("1/2"), QStringLiteral("1/2")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QStringLiteral("1..2"), QStringLiteral("1..2")},
        {QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral("../../victim"), QStringLiteral("../../victim")},
        {QStringLiteral("1.2\n"), QStringLiteral("1.2\uFFFD")},
        {QStringLiteral("1\x07") + QStringLiteral("2"), QStringLiteral("1\uFFFD2")},
        {QStringLiteral("1.2") + QChar(0x85), QStringLiteral("1.2\uFFFD")},
    };
    for (const auto &c : cases) {
        const std::optional<BrevastolError> problem = BuildPipeline::versionProblem(c.version);
        // Fatal, so past this line a problem goes together with a `shown` that can be
        // dereferenced.
        ASSERT_EQ(bool(problem), bool(c.shown)) << c.version.toStdString();
        if (problem)
            EXPECT_EQ(problem->englishMessage(),
                      QStringLiteral("The version “") + *c.shown
                          + QStringLiteral("” cannot name the package: a version that goes into a file name has no "
                                           "“/”, no “..” and no control character, and does not begin with a dot. "
                                           "Change it in the project settings."))
                << c.version.toStdString();
    }
}

// Packed by the build, unpacked by the system's tools: the programs stay executable, modes
// and links stay as they were, and several applications arrive in one folder.
TEST(Package, ZipAndTarGzOfOneAndOfSeveralApplicationsKeepModesAndLinks)
{
    // `top` is the one name expected at the root of the archive: a single bundle stands there
    // itself, while several are gathered in a folder named after the project.
    const struct {
        Package kind;
        QStringList bundles;
        QString file;
        QString top;
    } cases[] = {
        {Package::zip, {QStringLiteral("Orders.app")}, QStringLiteral("Orders-1.2.zip"), QStringLiteral("Orders.app")},
        {Package::tarGz, {QStringLiteral("Orders.app")}, QStringLiteral("Orders-1.2.tar.gz"),
         QStringLiteral("Orders.app")},
        {Package::zip, {QStringLiteral("Orders Client.app"), QStringLiteral("Orders Server.app")},
         QStringLiteral("Orders-1.2.zip"), QStringLiteral("Orders")},
        {Package::tarGz, {QStringLiteral("Orders Client.app"), QStringLiteral("Orders Server.app")},
         QStringLiteral("Orders-1.2.tar.gz"), QStringLiteral("Orders")},
    };
    for (const auto &c : cases) {
        const std::string what = c.file.toStdString() + " of " + c.bundles.join(QStringLiteral(", ")).toStdString();
        TemporaryFolder folder;
        BrevastolProject project = ordersProject(folder);
        QStringList applications;
        for (const QString &bundle : c.bundles) {
            // chopped(4) takes off “.app”, so Orders Client.app holds a program called Orders
            // Client.
            const QString program = QStringLiteral("Build/") + bundle + QStringLiteral("/Contents/MacOS/")
                                    + bundle.chopped(4);
            folder.writeFile(program, "#!/bin/sh\necho hello\n");
            // Mode 0750: everything for the owner, read and execute for the group, nothing for
            // others. The usual defaults 0644 and 0755 both differ from it, so an archive that
            // lost the modes would be found out.
            QFile::setPermissions(folder.filePath(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ReadGroup | QFile::ExeGroup);
            const QString secret = QStringLiteral("Build/") + bundle + QStringLiteral("/Contents/Resources/secret.txt");
            folder.writeFile(secret, "kept close");
            // Mode 0400, so packing has to manage with read permission alone.
            QFile::setPermissions(folder.filePath(secret), QFile::ReadOwner);
            const QString link = QStringLiteral("Build/") + bundle + QStringLiteral("/Contents/Current");
            // The target is relative to Contents, where the link lies.
            EXPECT_TRUE(QFile::link(QStringLiteral("MacOS/") + bundle.chopped(4), folder.filePath(link)));
            applications.append(folder.filePath(QStringLiteral("Build/") + bundle));
        }
        // package is called without run before it and without a line handler; the bundles made
        // above are enough for it.
        const BuildPipeline pipeline({}, std::nullopt, project);
        const QString archive = pipeline.package(applications, c.kind);
        EXPECT_EQ(archive, folder.filePath(QStringLiteral("Build/") + c.file)) << what;

        TemporaryFolder unpacked;
        unpackWithSystemTool(archive, unpacked.path());
        // Also shows that nothing else was packed, such as the Build folder the bundles came from.
        EXPECT_EQ(namesIn(unpacked.path()), QStringList{c.top}) << what;
        const QString inside = c.bundles.size() > 1 ? unpacked.filePath(c.top) : unpacked.path();
        EXPECT_EQ(namesIn(inside), c.bundles) << what;
        for (const QString &bundle : c.bundles) {
            const QString program = inside + QLatin1Char('/') + bundle + QStringLiteral("/Contents/MacOS/")
                                    + bundle.chopped(4);
            EXPECT_EQ(mode(program), 0750u) << what;
            EXPECT_EQ(mode(inside + QLatin1Char('/') + bundle + QStringLiteral("/Contents/Resources/secret.txt")),
                      0400u)
                << what;
            const QFileInfo link(inside + QLatin1Char('/') + bundle + QStringLiteral("/Contents/Current"));
            EXPECT_TRUE(link.isSymLink()) << what;
            // symLinkTarget resolves a relative target against the link's own folder. A link that
            // had been made absolute while packing would still lead to the source folder and not
            // to the unpacked program.
            EXPECT_EQ(QFile::symLinkTarget(link.absoluteFilePath()), QFileInfo(program).absoluteFilePath()) << what;
            EXPECT_EQ(fileBytes(program), "#!/bin/sh\necho hello\n") << what;
        }
    }
}

TEST(Package, ARefusedVersionLeavesAnOlderPackageUntouched)
{
    // One version for each kind of refusal: a path that leads upwards, a leading dot, a control
    // character.
    for (const QString &version : {QStringLiteral("../1.2"), QStringLiteral(".1.2"), QStringLiteral("1.2\t")}) {
        TemporaryFolder folder;
        // Without the server program, since a build of the single application needs the player
        // alone.
        ShellFixture shell(false);
        BrevastolProject project = ordersProject(folder);
        folder.writeFile(QStringLiteral("Build/Orders-1.2.zip"), "the package handed out last week");
        project.settings.version = version;
        const Release outcome =
            releaseBuild(project, shell.folders(), folder.filePath(QStringLiteral("Build")), Package::zip);
        ASSERT_TRUE(outcome.error) << version.toStdString();
        EXPECT_TRUE(outcome.error->englishMessage().startsWith(QStringLiteral("The version “")))
            << outcome.error->englishMessage().toStdString();
        // The version is refused at the packaging step: the application is already built with its
        // icon, “Packaging” has been announced, and no “Done” line follows.
        EXPECT_EQ(outcome.lines.mid(outcome.lines.size() - 2),
                  (QStringList{QStringLiteral("Orders.app: generating the icon in every size"),
                               QStringLiteral("Packaging")}));
        EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("Build/Orders-1.2.zip"))),
                  "the package handed out last week");
        // The new application stays, the older package keeps its place, and no partly written
        // archive is left.
        EXPECT_EQ(namesIn(folder.filePath(QStringLiteral("Build"))),
                  (QStringList{QStringLiteral(".last-built-schema.json"), QStringLiteral("Orders-1.2.zip"),
                               QStringLiteral("Orders.app")}));
        // Nothing was written beside the Build folder either, which matters for the version that
        // begins with “../”.
        EXPECT_EQ(namesIn(folder.path()),
                  (QStringList{QStringLiteral("Build"), QStringLiteral("Notes.brevastol")}));
    }
}

// The whole release: built, unsigned and not notarized on this system, packed, and the
// application unpacked from the package starts in the real player with its icon in every size
// (its data-update script writes the one note it starts with).
TEST(Package, AReleaseBuildLeavesAPackageWhoseApplicationStarts)
{
    const struct {
        Package kind;
        QList<Product> products;
        QString file;
    } cases[] = {
        {Package::zip, {}, QStringLiteral("Orders-1.2.zip")},
        {Package::tarGz, {}, QStringLiteral("Orders-1.2.tar.gz")},
        {Package::tarGz, {Product::client, Product::server}, QStringLiteral("Orders-1.2.tar.gz")},
    };
    for (const auto &c : cases) {
        const std::string what = c.file.toStdString() + (c.products.isEmpty() ? "" : " of client and server");
        TemporaryFolder folder;
        ShellFixture shell;
        BrevastolProject project = ordersProject(folder);
        // An earlier package of the same name is replaced.
        folder.writeFile(QStringLiteral("Build/") + c.file, "older");
        const QString destination = folder.filePath(QStringLiteral("Build"));
        const Release outcome = releaseBuild(project, shell.folders(), destination, c.kind, c.products);
        // The text behind the assertion is evaluated only when it fails, which is when `error` is
        // set. Past this line `result` holds a value.
        ASSERT_FALSE(outcome.error) << what << ": " << outcome.error->description().toStdString();
        EXPECT_EQ(outcome.result->packageURL, QDir(destination).filePath(c.file)) << what;
        EXPECT_FALSE(outcome.result->wasNotarized) << what;
        EXPECT_EQ(outcome.lines.mid(outcome.lines.size() - 2),
                  (QStringList{QStringLiteral("Packaging"), QStringLiteral("Done — ") + c.file}))
            << what;
        // Searching for “sign” and “notar” in either case covers the various forms of both words,
        // so neither step may even be mentioned.
        for (const QString &line : outcome.lines) {
            EXPECT_FALSE(line.contains(QStringLiteral("sign"), Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("notar"), Qt::CaseInsensitive)) << line.toStdString();
        }

        TemporaryFolder unpacked;
        unpackWithSystemTool(*outcome.result->packageURL, unpacked.path());
        // The single application is started as well; for client and server the checks below cover
        // names, icons and executable bits.
        if (c.products.isEmpty()) {
            // Has to come before the start, which is given this same folder for its data and logs
            // and may add to it.
            EXPECT_EQ(namesIn(unpacked.path()), QStringList{QStringLiteral("Orders.app")}) << what;
            const QString bundle = unpacked.filePath(QStringLiteral("Orders.app"));
            EXPECT_NO_THROW(BuildPipeline::verifyIcon(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns")));
            std::string transcript;
            // The data folder starts out empty, so the count of 1 can come only from the note the
            // application writes itself.
            EXPECT_TRUE(startsAndSays(bundle + QStringLiteral("/Contents/MacOS/Orders"), unpacked.path(),
                                      QStringLiteral("Started with 1 notes."), transcript))
                << what << "\n"
                << transcript;
            continue;
        }
        EXPECT_EQ(namesIn(unpacked.path()), QStringList{QStringLiteral("Orders")}) << what;
        const QString inside = unpacked.filePath(QStringLiteral("Orders"));
        EXPECT_EQ(namesIn(inside),
                  (QStringList{QStringLiteral("Orders Client.app"), QStringLiteral("Orders Server.app")}));
        // Each bundle calls its own icon AppIcon and carries the other one under the other's name.
        const struct {
            QString bundle;
            QStringList icons;
        } bundles[] = {
            {QStringLiteral("Orders Client.app"), {QStringLiteral("AppIcon.icns"), QStringLiteral("ServerIcon.icns")}},
            {QStringLiteral("Orders Server.app"), {QStringLiteral("AppIcon.icns"), QStringLiteral("ClientIcon.icns")}},
        };
        for (const auto &b : bundles) {
            const QString resources = inside + QLatin1Char('/') + b.bundle + QStringLiteral("/Contents/Resources/");
            for (const QString &icon : b.icons)
                EXPECT_NO_THROW(BuildPipeline::verifyIcon(resources + icon)) << b.bundle.toStdString();
            EXPECT_TRUE(QFileInfo(inside + QLatin1Char('/') + b.bundle + QStringLiteral("/Contents/MacOS/")
                                  + b.bundle.chopped(4))
                            .isExecutable());
        }
        // The server's icon is the server's drawing, the client's the client's.
        const QString client = inside + QStringLiteral("/Orders Client.app/Contents/Resources/");
        const QString server = inside + QStringLiteral("/Orders Server.app/Contents/Resources/");
        // Compares whole files, which works because the same drawing gives the same bytes. The
        // client's AppIcon has to equal the server's ClientIcon and differ from the server's
        // AppIcon. The inequality also rules out two unreadable files, which fileBytes would both
        // return as empty.
        const QByteArray clientIcon = fileBytes(client + QStringLiteral("AppIcon.icns"));
        EXPECT_EQ(clientIcon, fileBytes(server + QStringLiteral("ClientIcon.icns")));
        EXPECT_NE(clientIcon, fileBytes(server + QStringLiteral("AppIcon.icns")));
        EXPECT_EQ(fileBytes(client + QStringLiteral("ServerIcon.icns")),
                  fileBytes(server + QStringLiteral("AppIcon.icns")));
    }
}
