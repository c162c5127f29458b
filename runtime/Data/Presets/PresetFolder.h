#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace brevastol {

// The folder of one kind of the user's own named presets (saved searches, sort
// orders, export set-ups, import profiles): one JSON file per preset, directly in
// the folder. It does the file work the stores share and knows nothing of presets.
class PresetFolder {
public:
    struct File {
        // With its extension.
        QString name;
        QByteArray bytes;
    };

    explicit PresetFolder(QString path) : m_path(std::move(path)) {}

    // The user's data folder, then the bundle identifier, then the kind's folder
    // name; the temporary folder stands in when the system names no data folder.
    // Creates nothing.
    static QString userFolder(const QString &bundleIdentifier, const QString &named);

    const QString &path() const { return m_path; }
    QString filePath(const QString &fileName) const;

    // Every regular file (hidden ones included) whose name ends in ".json", exactly
    // so, with its bytes, in name order. A folder that cannot be listed gives none;
    // a file that cannot be read is left out.
    QList<File> jsonFiles() const;
    // Creates the folder with its missing parents, private to the user. Throws
    // BrevastolError.
    void create() const;
    // Creates the folder and replaces the file whole, never in place. Throws
    // BrevastolError.
    void write(const QString &fileName, const QByteArray &bytes) const;
    // A file that is not there or cannot be removed is left alone.
    void remove(const QString &fileName) const;

    // The log book's warning about a file that was left out.
    static void noteUnreadable(const QString &fileName, const QString &description);

private:
    QString m_path;
};

} // namespace brevastol
