/*
 * Lays out under one TemporaryFolder what a packaged server needs to start: the bundle's folders,
 * its payload and its property list. The ServerBundle constructor does all the writing. It first
 * turns a real database into bytes with startingDatabase, wraps them with shopPayload, and then
 * writes the files. The path methods derive everything from the same m_folder, so a ServerBundle
 * must outlive whatever uses its paths.
 */
#pragma once

// A built server application in a temporary folder: "Shop Server.app" with its Info.plist
// and its payload, the data model of the server's tests and one customer as starting data.

#include "FormModel/FormDefinition.h"
#include "Player/ApplicationPayload.h"
#include "Reports/ReportDefinition.h"
#include "Data/Presets/SavedSearch.h"
#include "ServerTestSupport.h"

#include <QDir>
#include <QFile>

namespace brevastol::test {

inline const QString shopIdentifier = QStringLiteral("com.example.shop");
inline const QString shopServerIdentifier = QStringLiteral("com.example.shop.server");

// A database file with the server's data model and one customer, "Starter", as its bytes.
inline QByteArray startingDatabase(const TemporaryFolder &folder)
{
    // The inner block gives up this function's hold on the session before the file is read back,
    // so the bytes are taken after the save.
    const QString path = folder.filePath(QStringLiteral("starting.sqlite"));
    {
        const std::shared_ptr<DatabaseSession> session = DatabaseSession::open(path, serverSchema());
        const RecordPointer starter = session->create(QStringLiteral("Customer"));
        starter->setStoredValue(SQLiteValue::text(QStringLiteral("Starter")), QStringLiteral("name"));
        session->save(starter);
    }
    QFile file(path);
    // A failed open marks the test as failed but does not stop it; the caller then gets an empty
    // array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline ApplicationPayload shopPayload(const std::optional<QByteArray> &startingData)
{
    ProjectSettings settings(QStringLiteral("Shop"), shopIdentifier, QStringLiteral("1.4"), 7,
                             QStringLiteral("© Example"), QString(), std::nullopt, std::nullopt, 1, std::nullopt,
                             std::nullopt, std::nullopt);
    settings.logLevelName = QStringLiteral("info");
    return ApplicationPayload(settings, serverSchema(), {}, {}, {}, {}, MenuBar(), StyleSheet(), {}, startingData);
}

class ServerBundle {
public:
    explicit ServerBundle(bool withStartingData = true)
    {
        // The scratch database lies beside the bundle in m_folder, not inside it. Without starting
        // data the payload carries nullopt, which differs from an empty array.
        const std::optional<QByteArray> starting =
            withStartingData ? std::optional<QByteArray>(startingDatabase(m_folder)) : std::nullopt;
        QDir().mkpath(executableFolder());
        shopPayload(starting).write(QDir(resources()).filePath(QStringLiteral("Payload")));
        // The identifier is spelled out here and must stay equal to shopServerIdentifier, from
        // which dataFolder() is built.
        m_folder.writeFile(QStringLiteral("Shop Server.app/Contents/Info.plist"),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict>\n"
                           "<key>CFBundleIdentifier</key><string>com.example.shop.server</string>\n"
                           "<key>BrevastolProductKind</key><string>server</string>\n"
                           "<key>BrevastolBuildDate</key><string>2024-05-06T07:08:09Z</string>\n"
                           "</dict></plist>\n");
    }

    QString bundle() const { return m_folder.filePath(QStringLiteral("Shop Server.app")); }
    QString executableFolder() const { return bundle() + QStringLiteral("/Contents/MacOS"); }
    QString resources() const { return bundle() + QStringLiteral("/Contents/Resources"); }
    // Where the server keeps its data: a folder of this bundle's own, not the user's.
    QString dataRoot() const { return m_folder.filePath(QStringLiteral("data")); }
    // Ends in data/com.example.shop.server. The constructor creates neither this folder nor
    // logFolder().
    QString dataFolder() const { return dataRoot() + QLatin1Char('/') + shopServerIdentifier; }
    QString logFolder() const { return m_folder.filePath(QStringLiteral("logs")); }
    const TemporaryFolder &folder() const { return m_folder; }

private:
    TemporaryFolder m_folder;
};

} // namespace brevastol::test
