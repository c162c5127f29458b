#pragma once

// A notes project to build, and the real player and server where the build looks for the
// application shell: linked into a folder of the test's own that stands for the folder of
// Brevastol's program.

#include "../../Player/PlayerBundle.h"
#include "build/BuildPipeline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <sys/stat.h>

namespace brevastol::test {

class ShellFixture {
public:
    explicit ShellFixture(bool withServer = true)
    {
        EXPECT_TRUE(QFile::link(QStringLiteral(BREVASTOL_PLAYER_PROGRAM),
                                m_beside.filePath(QStringLiteral("BrevastolPlayer"))));
        if (withServer) {
            EXPECT_TRUE(QFile::link(QStringLiteral(BREVASTOL_SERVER_PROGRAM),
                                    m_beside.filePath(QStringLiteral("BrevastolServer"))));
        }
    }

    BuildPipeline::ShellFolders folders() const { return {m_beside.path(), m_installed.path()}; }
    QString installed() const { return m_installed.path(); }

private:
    TemporaryFolder m_beside;
    TemporaryFolder m_installed;
};

inline BrevastolProject notesProject(const TemporaryFolder &folder, const NotesOptions &options = {})
{
    return writeNotesProject(folder.filePath(QStringLiteral("Notes.brevastol")), options);
}

// Serves events until `done` says so or the time is up; whether it did.
inline bool serveUntil(const std::function<bool()> &done, int milliseconds = 30000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits of a file or folder, links not followed.
inline unsigned mode(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0;
}

} // namespace brevastol::test
