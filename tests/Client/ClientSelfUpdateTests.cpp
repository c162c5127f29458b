// Installing the client application a server hands out over the running one: a good
// archive, a tampered one, and archives whose entries would land outside the folder they
// are unpacked into. Real zip archives, made here with libarchive, in temporary folders.

#include "../Server/ClientArchiveTestSupport.h"
#include "Wire/ClientArchive.h"
#include "Client/ClientSelfUpdate.h"
#include "Support/BrevastolError.h"
#include "../Server/ServerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// A missing or unreadable file reads as empty, so comparing with a nonempty expected text fails in
// that case too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ClientSelfUpdateTest : public ::testing::Test {
protected:
    // The running application is a folder holding one program whose text is "old". Archives put
    // other text at the same path, so reading that one file tells which version is in place. The
    // constructor runs anew for each test, so no test sees what another installed.
    ClientSelfUpdateTest()
    {
        folder.writeFile(QStringLiteral("Applications/Shop.app/Contents/MacOS/Shop"), "old");
        running = folder.filePath(QStringLiteral("Applications/Shop.app"));
        // Something a hostile archive would like to reach.
        folder.writeFile(QStringLiteral("outside.txt"), "keep");
    }

    QString applications() const { return folder.filePath(QStringLiteral("Applications")); }
    // Hidden and System make sure that leftovers with a dot name or broken links are listed too;
    // without them a test could miss work files left behind. Sorting by name makes the list
    // comparable with a fixed one.
    QStringList applicationsHolds() const
    {
        return QDir(applications()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                              QDir::Name);
    }

    // Signs exactly the bytes it passes on, so a refusal here comes from what the archive holds
    // and not from its signature. It reads `running` at each call, so a test may point that at
    // another application first.
    QString install(const QList<Entry> &entries)
    {
        const QByteArray archive = zipOf(entries);
        return ClientSelfUpdate::install(archive, ClientArchive::sign(archive), running, true);
    }

    // Turns the exception into its sentence. An install that goes through gives "(installed)",
    // which equals none of the expected sentences, so an unexpected success fails the comparison.
    // Exceptions of another type pass through and fail the test.
    QString refusal(const QList<Entry> &entries)
    {
        try {
            install(entries);
        } catch (const BrevastolError &error) {
            return error.message();
        }
        return QStringLiteral("(installed)");
    }

    TemporaryFolder folder;
    // Path of the application to be replaced. After an install under another name it has to be set
    // again, because nothing in the fixture follows the move.
    QString running;
};

} // namespace

TEST_F(ClientSelfUpdateTest, InstallsTheApplicationOfAGoodArchiveInPlaceOfTheRunningOne)
{
    // Has to exist before the install to catch the lines it writes.
    LogCollector log;
    QList<Entry> entries = application(QStringLiteral("Shop.app"), "new");
    // A loose file beside the application does not keep the archive from counting as one
    // application.
    entries.append({QStringLiteral("Read Me.txt"), Entry::Kind::file, "hello"});
    // The target is taken from the link's own folder: from Shop.app/Contents/Frameworks,
    // "../MacOS/Shop" is Shop.app/Contents/MacOS/Shop, which stays inside. Reading through the
    // link below must therefore give the new program's text.
    entries.append({QStringLiteral("Shop.app/Contents/Frameworks/libshop.so"), Entry::Kind::link, "../MacOS/Shop"});
    const QString installed = install(entries);
    EXPECT_EQ(installed, running);
    EXPECT_EQ(readAll(running + QStringLiteral("/Contents/MacOS/Shop")), QByteArray("new"));
    // The permission has to survive both the archive and the unpacking, or the installed program
    // could not be started.
    EXPECT_TRUE(QFileInfo(running + QStringLiteral("/Contents/MacOS/Shop")).isExecutable());
    EXPECT_EQ(readAll(running + QStringLiteral("/Contents/Frameworks/libshop.so")), QByteArray("new"));
    EXPECT_TRUE(log.contains(QStringLiteral("Updated from the server: Shop.app; ")));
    // Nothing of the work is left beside the application, but the old one when the trash refused it.
    const QStringList left = applicationsHolds();
    EXPECT_FALSE(left.join(QLatin1Char('|')).contains(QStringLiteral("BrevastolUpdate")));
    // More than one entry means the old version was kept in the folder, and the log has to say so.
    // With a single entry there is nothing to report.
    if (left.size() > 1)
        EXPECT_TRUE(log.contains(QStringLiteral("stays beside it as “Shop (previous).app”")));
}

TEST_F(ClientSelfUpdateTest, ATamperedArchiveTouchesNothing)
{
    QByteArray archive = zipOf(application(QStringLiteral("Shop.app"), "new"));
    // Signed before the change below. Flipping one bit in the middle keeps the size and is certain
    // to alter the byte, so only the signature check can tell the difference.
    const QByteArray signature = ClientArchive::sign(archive);
    archive[archive.size() / 2] = char(archive.at(archive.size() / 2) ^ 0x01);
    try {
        ClientSelfUpdate::install(archive, signature, running, true);
        FAIL() << "a tampered archive was installed";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The update's signature did not verify — nothing was touched."));
    }
    EXPECT_EQ(applicationsHolds(), QStringList{QStringLiteral("Shop.app")});
    // The program is still the old one, so the check came before anything was moved.
    EXPECT_EQ(readAll(running + QStringLiteral("/Contents/MacOS/Shop")), QByteArray("old"));
    // A signature of the right size made with another key is no better.
    EXPECT_FALSE(ClientArchive::verify(archive, QByteArray(ClientArchive::signatureSize, 'x')));
}

TEST_F(ClientSelfUpdateTest, RefusesEntriesThatLeadOutsideTheApplication)
{
    const QByteArray program = "new";
    // `what` labels a failing case, `extra` is added to an otherwise good application, and `named`
    // is the entry the message has to quote. In the chain that is the second link, since the first
    // one alone is harmless.
    const struct {
        const char *what;
        QList<Entry> extra;
        QString named;
    } cases[] = {
        {"absolute path", {{QStringLiteral("/tmp/brevastol-owned.txt"), Entry::Kind::file, "x"}}, QStringLiteral("/tmp/brevastol-owned.txt")},
        {"climbing out", {{QStringLiteral("Shop.app/../../outside.txt"), Entry::Kind::file, "x"}}, QStringLiteral("Shop.app/../../outside.txt")},
        {"link to an absolute path", {{QStringLiteral("Shop.app/Contents/passwd"), Entry::Kind::link, "/etc/passwd"}}, QStringLiteral("Shop.app/Contents/passwd")},
        {"link climbing out", {{QStringLiteral("Shop.app/Contents/up"), Entry::Kind::link, "../../../outside.txt"}}, QStringLiteral("Shop.app/Contents/up")},
        // Each link lands inside by its own text; followed one after the other they leave.
        {"chain of links",
         {{QStringLiteral("Shop.app/Contents/top"), Entry::Kind::link, ".."},
          {QStringLiteral("Shop.app/Contents/away"), Entry::Kind::link, "top/../.."}},
         QStringLiteral("Shop.app/Contents/away")},
        {"link to nothing", {{QStringLiteral("Shop.app/gone"), Entry::Kind::link, "missing/file"}}, QStringLiteral("Shop.app/gone")},
    };
    // From Shop.app/Contents, "../../../outside.txt" passes Shop.app and the unpacking folder and
    // ends above both. In the chain, `top` is Shop.app itself; read as text, "top/../.." is also
    // Shop.app, but followed through `top` it climbs two levels from there and leaves the
    // unpacking folder.
    for (const auto &c : cases) {
        QList<Entry> entries = application(QStringLiteral("Shop.app"), program);
        entries.append(c.extra);
        EXPECT_EQ(refusal(entries),
                  QStringLiteral("The update from the server holds “") + c.named
                      + QStringLiteral("”, which leads outside the application — nothing was touched."))
            << c.what;
        // The cases share one folder, so each has to leave it as it was or the next would start
        // from a changed state.
        EXPECT_EQ(applicationsHolds(), QStringList{QStringLiteral("Shop.app")}) << c.what;
        EXPECT_EQ(readAll(running + QStringLiteral("/Contents/MacOS/Shop")), QByteArray("old")) << c.what;
        EXPECT_EQ(readAll(folder.filePath(QStringLiteral("outside.txt"))), QByteArray("keep")) << c.what;
    }
    // This path lies outside the temporary folder, so the fixture's own listing would not show a
    // file written there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/brevastol-owned.txt")));
}

TEST_F(ClientSelfUpdateTest, NeedsExactlyOneApplication)
{
    const QString sentence =
        QStringLiteral("The update from the server did not unpack to one application — nothing was touched.");
    const QList<Entry> two = application(QStringLiteral("Shop.app"), "a") + application(QStringLiteral("Till.app"), "b");
    const QList<Entry> none{{QStringLiteral("Read Me.txt"), Entry::Kind::file, "hello"}};
    // An application inside another folder is not searched for; it has to lie at the top of the
    // archive.
    const QList<Entry> nested = application(QStringLiteral("Build/Shop.app"), "a");
    // The ending is compared with its case, so "SHOP.APP" does not count as an application even
    // where the file system ignores case.
    const QList<Entry> capitals = application(QStringLiteral("SHOP.APP"), "a");
    for (const QList<Entry> &entries : {two, none, nested, capitals}) {
        EXPECT_EQ(refusal(entries), sentence);
        EXPECT_EQ(applicationsHolds(), QStringList{QStringLiteral("Shop.app")});
    }
    // Begins like a zip entry but is no archive. Since it is signed, it gets past the signature
    // and fails while unpacking, which has a sentence of its own.
    const QByteArray garbage = "PK\x03\x04 certainly not a whole archive";
    try {
        ClientSelfUpdate::install(garbage, ClientArchive::sign(garbage), running, true);
        FAIL() << "garbage was installed";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The update from the server could not be unpacked — nothing was touched."));
    }
    EXPECT_EQ(applicationsHolds(), QStringList{QStringLiteral("Shop.app")});
}

TEST_F(ClientSelfUpdateTest, AnotherNameIsInstalledBesideAndATakenNamePutsTheOldOneBack)
{
    // An earlier update left its aside copy: this one takes the next number.
    folder.writeFile(QStringLiteral("Applications/Shop (previous).app/marker"), "earlier");
    // The new version takes the name it has in the archive, in the folder of the running one. The
    // old path is then empty, because the old version was moved away.
    EXPECT_EQ(install(application(QStringLiteral("Shop Two.app"), "two")), folder.filePath(QStringLiteral("Applications/Shop Two.app")));
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Applications/Shop (previous).app/marker"))), QByteArray("earlier"));

    // The next install has to replace the version that is now in place.
    running = folder.filePath(QStringLiteral("Applications/Shop Two.app"));
    // A plain file holds the name the new version needs, so the failure comes at the last move,
    // after the old version was set aside. This is the case where it has to be put back.
    folder.writeFile(QStringLiteral("Applications/Taken.app"), "a file in the way");
    const QString refused = refusal(application(QStringLiteral("Taken.app"), "three"));
    // Only the beginning is compared; the reason that follows is left open.
    EXPECT_TRUE(refused.startsWith(QStringLiteral("The new version could not be moved into place — the old one is back where it was. ")))
        << refused.toStdString();
    EXPECT_EQ(readAll(running + QStringLiteral("/Contents/MacOS/Shop")), QByteArray("two"));
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Applications/Taken.app"))), QByteArray("a file in the way"));
}
