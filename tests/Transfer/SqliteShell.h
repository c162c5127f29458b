#pragma once

// The sqlite3 shell, run on a database file, for tests that check what it reads of our
// dumps and what we read of its own.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace brevastol::test {

struct ShellResult {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Whether the shell is installed; tests that need it are skipped without it.
inline bool hasSqliteShell()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

inline ShellResult sqliteShell(const QString &database, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch"), database} + arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace brevastol::test
