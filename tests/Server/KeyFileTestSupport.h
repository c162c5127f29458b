#pragma once

#include "Support/Logbook.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevastol::test {

// The permission bits of a file or folder, as stat reports them.
inline unsigned modeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Changes whenever a file is replaced (the key files are replaced by a rename, never
// written in place), so a test can tell whether a file was written again.
inline ino_t inodeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline QJsonObject objectIn(const QString &path)
{
    return QJsonDocument::fromJson(contentsOf(path)).object();
}

// Everything in the folder, hidden files included: a write leaves no temporary file behind.
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The log entries written since `before` entries were there.
inline QList<Logbook::Entry> loggedSince(qsizetype before)
{
    return Logbook::shared().tail().mid(before);
}

// Sets the process's umask for one test; the most permissive one shows that key files do
// not rely on it.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

} // namespace brevastol::test
