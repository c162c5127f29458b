// The icon files of a built application: each icon drawn at every size into one ".icns"
// file, which is then read back and its sizes counted.

#include "build/BuildPipeline.h"

#include "build/IconFile.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace brevastol {

void BuildPipeline::writeIcon(const QImage &icon, const QString &bundle, const QString &name)
{
    const QString path = QDir(bundle).filePath(QStringLiteral("Contents/Resources/") + name + QStringLiteral(".icns"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(IconFile::pack(IconFile::render(icon))) < 0 || !file.commit())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
    verifyIcon(path);
}

void BuildPipeline::verifyIcon(const QString &path)
{
    QList<IconFile::Entry> entries;
    QFile file(path);
    // A file that cannot be read holds no size the application could show.
    if (file.open(QIODevice::ReadOnly))
        entries = IconFile::unpack(file.readAll(), path);
    const QList<IconFile::Rendition> present = IconFile::present(entries);
    const qsizetype expected = IconFile::renditions().size();
    if (present.size() >= expected)
        return;
    QStringList missing;
    for (const IconFile::Rendition &rendition : IconFile::renditions()) {
        if (!present.contains(rendition))
            missing.append(QString::fromLatin1(rendition.type) + QLatin1Char(' ') + QString::number(rendition.pixels())
                           + QStringLiteral("×") + QString::number(rendition.pixels()));
    }
    throw BrevastolError(QStringLiteral("The application icon came out with %@ of %@ sizes."),
                         {QString::number(present.size()), QString::number(expected)},
                         QStringLiteral("Each size has to be a PNG image of exactly its own pixel size. Missing or of "
                                        "the wrong size: ")
                             + missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

} // namespace brevastol
