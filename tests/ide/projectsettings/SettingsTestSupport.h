#pragma once

#include "../shell/ShellTestSupport.h"

#include "Project/BrevastolProject.h"
#include "workspace/ConsoleMessage.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/ProjectWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace brevastol::test {

// The shop project's "project.json" after a change, written into the copied folder.
inline void adjustSettingsFile(const QString &projectFolder, const std::function<void(QJsonObject &)> &adjust)
{
    QFile file(QDir(projectFolder).filePath(QStringLiteral("project.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    adjust(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(settings).toJson());
}

// A development database that cannot be opened: bytes that are no database at all. Every
// connection to it is closed first, or closing one would write its journal back.
inline void damageDevelopmentDatabase(const BrevastolProject &project)
{
    const QString path = project.developmentDatabaseURL();
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const char *journal : {"-wal", "-shm"})
        QFile::remove(path + QLatin1String(journal));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
}

inline qsizetype consoleErrors(const ProjectWorkspace &workspace)
{
    qsizetype errors = 0;
    for (const ConsoleMessage &message : workspace.console())
        errors += message.kind == ConsoleMessage::Kind::error ? 1 : 0;
    return errors;
}

// A copy of the shop project opened for editing, its settings file changed first when asked.
struct SettingsDesk {
    TemporaryFolder folder;
    QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace;

    explicit SettingsDesk(const std::function<void(QJsonObject &)> &adjust = {})
    {
        if (adjust)
            adjustSettingsFile(path, adjust);
        workspace = ProjectWorkspace::open(path);
        workspace->setWindowSystem(fakes.windowSystem());
    }
    ProjectSettings &settings() const { return workspace->project().settings; }
};

} // namespace brevastol::test
