/*
 * Does the disk work beneath the preset stores: it works out the per-user folder, reads the JSON
 * files in it and writes or deletes single ones. Reading skips what cannot be opened, while
 * writing lets the errors of its helpers through to the caller. The object keeps just the path, so
 * each listing goes back to the disk.
 */
#include "Data/Presets/PresetFolder.h"

#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace brevastol {

QString PresetFolder::userFolder(const QString &bundleIdentifier, const QString &named)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With an empty base the joined path would be relative and depend on the working directory.
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(QDir(base).filePath(bundleIdentifier)).filePath(named);
}

QString PresetFolder::filePath(const QString &fileName) const
{
    return m_path + QLatin1Char('/') + fileName;
}

QList<PresetFolder::File> PresetFolder::jsonFiles() const
{
    QList<File> result;
    const QDir folder(m_path);
    // QDir takes an empty path for the current directory, which exists, so without the first test
    // an empty m_path would list unrelated files.
    if (m_path.isEmpty() || !folder.exists())
        return result;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(QStringLiteral(".json"), Qt::CaseSensitive))
            continue;
        QFile file(filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got before an error, so without this check a half-read file
        // would pass as whole.
        if (file.error() != QFileDevice::NoError)
            continue;
        result.append({name, bytes});
    }
    return result;
}

void PresetFolder::create() const
{
    // The folders made here hold only the user's own presets: private to the user.
    PrivateFile::makeFolder(m_path);
}

void PresetFolder::write(const QString &fileName, const QByteArray &bytes) const
{
    create();
    writeFileAtomically(filePath(fileName), bytes);
}

void PresetFolder::remove(const QString &fileName) const
{
    QFile::remove(filePath(fileName));
}

void PresetFolder::noteUnreadable(const QString &fileName, const QString &description)
{
    Logbook::shared().warning(QStringLiteral("“") + fileName + QStringLiteral("” could not be read and was left out: ")
                                  + description,
                              QStringLiteral("app"));
}

} // namespace brevastol
