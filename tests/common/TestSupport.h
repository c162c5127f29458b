/*
 * Gives a test a temporary folder that lives as long as the object, with paths built inside it and
 * files written through it.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevastol::test {

// A private temporary folder for one test, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() { EXPECT_TRUE(m_dir.isValid()) << "cannot create a temporary folder"; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Makes missing parent folders first. A file that cannot be opened fails the test but returns
    // only from here.
    void writeFile(const QString &name, const QByteArray &contents) const
    {
        const QString full = filePath(name);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        file.write(contents);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace brevastol::test
