/*
 * Works out the version text of the running program or of a bundle on disk. For the running
 * program, enclosingBundle first decides whether the executable sits in a bundle; if so, the
 * bundle's property list supplies version and build, otherwise the application object or the
 * compiled-in values do. Both ways end in brevastolVersion, which joins the two parts.
 */
#include "Support/BrevastolVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace brevastol {

// A list that is not well-formed XML yields nothing, so a half-read file never passes
// for a complete one.
QHash<QString, QString> propertyListStrings(const QString &plistPath)
{
    QHash<QString, QString> strings;
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly))
        return strings;
    QXmlStreamReader xml(&file);
    int depth = 0;
    QString pendingKey;
    bool haveKey = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // plist (1) > dict (2) > key / value (3)
            if (depth != 3)
                continue;
            const QStringView name = xml.name();
            if (name == QLatin1String("key")) {
                // readElementText also consumes the end tag, so the loop does not see it and the
                // depth has to be lowered by hand. Without that, later keys would seem to lie
                // deeper than 3 and be skipped.
                pendingKey = xml.readElementText();
                haveKey = true;
                --depth;
            } else if (haveKey) {
                // Any value uses up the key, whatever its type. Otherwise a key followed by true
                // or a nested dict would be paired with a later string.
                haveKey = false;
                if (name == QLatin1String("string")) {
                    strings.insert(pendingKey, xml.readElementText());
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return {};
    return strings;
}

QString brevastolVersion(const QString &version, const QString &build)
{
    // "1.2" with build "34" gives "1.2 (34)", "1.2" with build "1.2" gives "1.2", and an empty
    // version with build "34" gives "(34)".
    if (build.isEmpty() || build == version)
        return version;
    if (version.isEmpty())
        return QStringLiteral("(") + build + QStringLiteral(")");
    return version + QStringLiteral(" (") + build + QStringLiteral(")");
}

QString brevastolVersionInBundle(const QString &bundlePath)
{
    const QHash<QString, QString> values =
        propertyListStrings(QDir(bundlePath).filePath(QStringLiteral("Contents/Info.plist")));
    return brevastolVersion(values.value(QStringLiteral("CFBundleShortVersionString")),
                            values.value(QStringLiteral("CFBundleVersion")));
}

std::optional<QString> enclosingBundle(const QString &executableFolder)
{
    if (executableFolder.isEmpty())
        return std::nullopt;
    QDir contents(executableFolder);
    // The conditions run in order, because each cdUp moves the folder the next one tests: from
    // X.app/Contents/MacOS to X.app/Contents, where Info.plist must exist, then to X.app, which is
    // returned.
    if (QFileInfo(executableFolder).fileName() == QLatin1String("MacOS") && contents.cdUp()
        && QFileInfo(contents.path()).fileName() == QLatin1String("Contents")
        && contents.exists(QStringLiteral("Info.plist")) && contents.cdUp())
        return contents.path();
    return std::nullopt;
}

QString brevastolVersionOfThisProgram()
{
    // A built application keeps its executable in ‹Name›.app/Contents/MacOS/.
    if (const std::optional<QString> bundle = enclosingBundle(QCoreApplication::applicationDirPath()))
        return brevastolVersionInBundle(*bundle);
    // A version set on the application object wins over the compiled-in one.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(BREVASTOL_VERSION);
#ifdef BREVASTOL_BUILD
    return brevastolVersion(version, QStringLiteral(BREVASTOL_BUILD));
#else
    return brevastolVersion(version, QString());
#endif
}

} // namespace brevastol
