// Laying out one application bundle: its folders, its program and its Info.plist, and a
// server's copy of its client.

#include "build/BuildPipeline.h"

#include "build/BundleArchive.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brevastol {

namespace {

// Makes text fit to stand between two XML tags. The ampersand goes first: replaced later, it would
// also hit the ampersands of the entities put in by the other two steps. "R&D <x>" becomes
// "R&amp;D &lt;x&gt;". Quotes stay as they are, so the result does not suit an attribute value.
QString escaped(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return result;
}

QString entry(const QString &key, const QString &value)
{
    return QStringLiteral("    <key>") + key + QStringLiteral("</key><string>") + value + QStringLiteral("</string>\n");
}

// A property list writes a true value as an empty element, not as a string, which is why this does
// not go through entry().
QString flag(const QString &key)
{
    return QStringLiteral("    <key>") + key + QStringLiteral("</key><true/>\n");
}

} // namespace

// Only builds the path. Whether a player is really there shows when assemble() copies it.
QString BuildPipeline::installedPlayer() const
{
    return QDir(m_shell.installed).filePath(QStringLiteral("BrevastolPlayer"));
}

// The player beside the shell wins over the installed one. With neither there, the installed path
// is still returned, and the copy in assemble() fails with an error naming it.
QString BuildPipeline::playerExecutable() const
{
    const QString beside = QDir(m_shell.beside).filePath(QStringLiteral("BrevastolPlayer"));
    return QFileInfo::exists(beside) ? beside : installedPlayer();
}

// Same order of choice as playerExecutable(): beside the shell first, then the installed path,
// unchecked.
QString BuildPipeline::serverExecutable() const
{
    const QString beside = QDir(m_shell.beside).filePath(QStringLiteral("BrevastolServer"));
    return QFileInfo::exists(beside) ? beside : QDir(m_shell.installed).filePath(QStringLiteral("BrevastolServer"));
}

// Builds the text by joining strings, so the order of the lines is the order in the file and each
// opened element has to be closed by hand. It touches no disk and takes the date as a parameter,
// so equal arguments give equal text.
QString BuildPipeline::infoPropertyList(Product product, const ProjectSettings &settings, const QDateTime &date)
{
    // Escaped once here, as three keys use it. Read back from the XML it has to equal the file
    // name assemble() gives the program in Contents/MacOS, or the system finds nothing to launch;
    // both come from executableName().
    const QString executable = escaped(executableName(product, settings.name));
    // Goes in twice below, as the exported type and as the content type of the document entry. The
    // two have to match, or the icon and the viewer role would belong to a type the bundle does
    // not declare.
    const QString backupType = backupTypeIdentifier();
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n"
                                  "<dict>\n");
    text += entry(QStringLiteral("CFBundleExecutable"), executable);
    text += entry(QStringLiteral("CFBundleIdentifier"), escaped(bundleIdentifier(product, settings.bundleIdentifier)));
    text += entry(QStringLiteral("CFBundleName"), executable);
    text += entry(QStringLiteral("CFBundleDisplayName"), executable);
    text += entry(QStringLiteral("BrevastolProductKind"), rawValue(product));
    text += entry(QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL"));
    text += entry(QStringLiteral("CFBundleShortVersionString"), escaped(settings.version));
    text += entry(QStringLiteral("CFBundleVersion"), QString::number(settings.buildNumber));
    text += QStringLiteral("    <!-- Brevastol's own key, not the system's: the build number says which build this "
                           "is, the date says when it was made. ISO 8601 sorts and reads the same in every "
                           "country. -->\n");
    // Turned to UTC before it is formatted, so a build made at 14:30 two hours east of Greenwich
    // is written as 12:30:00Z, and dates from different time zones compare as plain text.
    text += entry(QStringLiteral("BrevastolBuildDate"), date.toUTC().toString(Qt::ISODate));
    // Given without its extension; macOS looks for AppIcon.icns in the Resources folder.
    text += entry(QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon"));
    text += entry(QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("26.0"));
    text += flag(QStringLiteral("NSHighResolutionCapable"));
    text += entry(QStringLiteral("NSHumanReadableCopyright"), escaped(settings.copyright));
    text += entry(QStringLiteral("LSApplicationCategoryType"), QStringLiteral("public.app-category.productivity"));
    text += QStringLiteral("    <!-- The exported type makes a backup folder (\".brevastolbackup\") one document, "
                           "the document type gives it its icon; every built application declares the same "
                           "type. -->\n");
    text += QStringLiteral("    <key>UTExportedTypeDeclarations</key>\n"
                           "    <array>\n"
                           "        <dict>\n"
                           "            <key>UTTypeIdentifier</key><string>")
            + backupType
            + QStringLiteral("</string>\n"
                             "            <key>UTTypeDescription</key><string>Brevastol Backup</string>\n"
                             "            <key>UTTypeConformsTo</key>\n"
                             "            <array>\n"
                             "                <string>com.apple.package</string>\n"
                             "            </array>\n"
                             "            <key>UTTypeTagSpecification</key>\n"
                             "            <dict>\n"
                             "                <key>public.filename-extension</key>\n"
                             "                <array>\n"
                             "                    <string>brevastolbackup</string>\n"
                             "                </array>\n"
                             "            </dict>\n"
                             "            <key>UTTypeIcons</key>\n"
                             "            <dict>\n"
                             "                <key>UTTypeIconText</key><string>BackupDocument</string>\n"
                             "            </dict>\n"
                             "        </dict>\n"
                             "    </array>\n"
                             "    <key>CFBundleDocumentTypes</key>\n"
                             "    <array>\n"
                             "        <dict>\n"
                             "            <key>CFBundleTypeName</key><string>Brevastol Backup</string>\n"
                             "            <key>CFBundleTypeRole</key><string>Viewer</string>\n"
                             "            <key>LSTypeIsPackage</key><true/>\n"
                             "            <key>CFBundleTypeIconFile</key><string>BackupDocument</string>\n"
                             "            <key>LSItemContentTypes</key>\n"
                             "            <array>\n"
                             "                <string>")
            + backupType
            + QStringLiteral("</string>\n"
                             "            </array>\n"
                             "        </dict>\n"
                             "    </array>\n"
                             "</dict>\n"
                             "</plist>\n");
    return text;
}

// Builds the bundle from nothing in this order: clear the place, make the folders, copy the
// program, write Info.plist. An error at any step throws and leaves what was made so far, which
// the next call for the same path clears away.
void BuildPipeline::assemble(Product product, const QString &bundle) const
{
    // A link or a file in the bundle's place goes itself; only a real folder is emptied.
    const QFileInfo earlier(bundle);
    // The link test has to come first, because isFile() and isDir() look through a link at its
    // target. A link to a folder would otherwise count as a folder, and the contents of its target
    // would be deleted.
    if (earlier.isSymLink() || earlier.isFile())
        QFile::remove(bundle);
    else if (earlier.isDir())
        QDir(bundle).removeRecursively();
    const QDir contents(QDir(bundle).filePath(QStringLiteral("Contents")));
    // mkpath also makes the missing parents, so the bundle folder and Contents come into being
    // here. A folder that already exists counts as success.
    for (const QString &folder : {QStringLiteral("MacOS"), QStringLiteral("Resources")}) {
        if (!QDir().mkpath(contents.filePath(folder)))
            throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {contents.filePath(folder)});
    }

    // Only the server has a program of its own; every other product is a copy of the player under
    // the name executableName() gives it.
    const QString source = product == Product::server ? serverExecutable() : playerExecutable();
    const QString program =
        contents.filePath(QStringLiteral("MacOS/") + executableName(product, m_project.settings.name));
    // A copy keeps the source's permissions, so the program stays executable.
    QFile input(source);
    // QFile::copy never overwrites, so a program left over from an earlier bundle makes this fail
    // rather than be mixed into the new one.
    if (!input.copy(program))
        throw BrevastolError(QStringLiteral("“%@” could not be copied into the application."), {source},
                             input.errorString());

    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves no
    // half-written Info.plist. The tests run in order and stop at the first failure; write()
    // reports its own with -1.
    QSaveFile info(contents.filePath(QStringLiteral("Info.plist")));
    if (!info.open(QIODevice::WriteOnly)
        || info.write(infoPropertyList(product, m_project.settings, QDateTime::currentDateTimeUtc()).toUtf8()) < 0
        || !info.commit())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {info.fileName()},
                             info.errorString());
}

// Runs after assemble() for both products: that call makes the server's Resources folder and would
// delete an archive packed earlier. The archive holds the client as it is at this moment, so later
// changes to the client do not reach it.
void BuildPipeline::packClient(const QList<Product> &products, const QStringList &applications,
                               const QString &server) const
{
    // Both lists go by the same index: with products {server, client} the client is 1 and its
    // bundle is applications.at(1). A build without a client gives -1, and a list of applications
    // that ends before the client is skipped as well.
    const qsizetype client = products.indexOf(Product::client);
    if (client < 0 || client >= applications.size())
        return;
    send(QFileInfo(server).fileName() + QStringLiteral(": packing the client in, for new desks and self-updates"));
    const QString archive = QDir(server).filePath(QStringLiteral("Contents/Resources/Client.zip"));
    BundleArchive::writeZip(applications.at(client), archive);
}

} // namespace brevastol
