/*
 * Runs each PrivateFile operation on a real temporary folder and judges it by what is on disk
 * afterwards: mode bits, file contents and the list of entries. The helpers read that state
 * through stat, QDir and QFile, not through the code under test. Failures are expected as
 * BrevastolError, and after a failed write the folder is listed again to show that nothing was
 * added.
 */
#include "Support/BrevastolError.h"
#include "Support/PrivateFile.h"
#include "TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace brevastol;

namespace {

unsigned modeOf(const QString &path)
{
    // Zeroed first, because a failed stat is only recorded and the function still returns; the
    // mode is then 0.
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Drops the file type bits: a regular file's 0100600 becomes 0600.
    return status.st_mode & 07777;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show
    // up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(PrivateFileTest, AFileIsTheOwnersAloneWhateverTheUmaskOrTheFileBefore)
{
    const test::TemporaryFolder folder;
    // With nothing masked, 0600 has to come from the write itself. The umask belongs to the whole
    // process, so it is put back below.
    const mode_t previous = ::umask(0);
    const QString path = folder.filePath(QStringLiteral("keys.json"));
    PrivateFile::write(path, "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(contentsOf(path), "first");

    // An older file that others could read is replaced, not written into.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    PrivateFile::write(path, "second");
    ::umask(previous);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("keys.json")}) << "no temporary file is left";

    // Empty contents still make a file: contentsOf also expects it to open.
    PrivateFile::write(path, QByteArray());
    EXPECT_EQ(contentsOf(path), QByteArray());
}

TEST(PrivateFileTest, AWriteThatFailsLeavesTheFolderAsItWas)
{
    const test::TemporaryFolder folder;
    try {
        PrivateFile::write(folder.filePath(QStringLiteral("missing/keys.json")), "x");
        ADD_FAILURE() << "written";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The file “%@” could not be written."));
        EXPECT_TRUE(error.technicalDetail());
    }
    // A folder in the file's place cannot be replaced by a rename.
    const QString blocked = folder.filePath(QStringLiteral("keys.json"));
    // The folder is given an entry of its own, so it is not empty either.
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    EXPECT_THROW(PrivateFile::write(blocked, "x"), BrevastolError);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("keys.json")});
}

TEST(PrivateFileTest, FoldersMadeForKeysArePrivateAndOthersAreLeftAlone)
{
    const test::TemporaryFolder folder;
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    PrivateFile::makeFolder(folder.filePath(QStringLiteral("a/b/c")));
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a/b/c"))), 0700u);
    EXPECT_EQ(modeOf(folder.path()), 0755u) << "a folder that was there keeps its mode";
    // Making a folder that is already there must not throw.
    PrivateFile::makeFolder(folder.filePath(QStringLiteral("a/b/c")));

    folder.writeFile(QStringLiteral("file"), "x");
    EXPECT_THROW(PrivateFile::makeFolder(folder.filePath(QStringLiteral("file"))), BrevastolError);
    EXPECT_THROW(PrivateFile::makeFolder(folder.filePath(QStringLiteral("file/below"))), BrevastolError);
}

TEST(PrivateFileTest, ADamagedFileIsMovedAsideUnderItsDateWithoutReplacingAnother)
{
    const test::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("pairing.json"));
    // Gives the suffix 20250304-050607 in the names below.
    const QDateTime when(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
    folder.writeFile(QStringLiteral("pairing.json"), "one");
    EXPECT_EQ(PrivateFile::setAside(path, when), path + QStringLiteral(".damaged-20250304-050607"));
    folder.writeFile(QStringLiteral("pairing.json"), "two");
    EXPECT_EQ(PrivateFile::setAside(path, when), path + QStringLiteral(".damaged-20250304-050607-2"));
    folder.writeFile(QStringLiteral("pairing.json"), "three");
    // One hour east of UTC this instant reads 06:06:07, yet the name keeps 050607. It therefore
    // meets the two earlier names and gets -3.
    EXPECT_EQ(PrivateFile::setAside(path, when.toTimeZone(QTimeZone(3600))),
              path + QStringLiteral(".damaged-20250304-050607-3"))
        << "the date is always in UTC";
    EXPECT_EQ(contentsOf(path + QStringLiteral(".damaged-20250304-050607")), "one");
    EXPECT_EQ(contentsOf(path + QStringLiteral(".damaged-20250304-050607-2")), "two");
    EXPECT_FALSE(QFileInfo::exists(path));

    try {
        PrivateFile::setAside(path, when);
        ADD_FAILURE() << "a missing file was moved";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be moved to “%@”."));
    }
}
