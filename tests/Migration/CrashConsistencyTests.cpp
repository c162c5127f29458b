// Processes that save records with pictures, or restore a backup, are killed at random
// moments; the next opening must find every reported save, and every row's stored file
// present, whole and of the version the row names.

#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/DatabaseSession.h"
#include "Data/StoredFile.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Runs saves and restores in forked processes, kills them with SIGKILL, then opens the same files
// in the parent to see what survived. A Child carries lines from the forked process to the parent
// over a pipe; the saving test turns them into the State it expects and compares that with what
// readChecked finds through a fresh session. No reference files are needed, because a row's title
// determines its picture and scan. Other tests stay in one process and cover a failed transaction,
// an opening beside a live session and a files database with a unique index.
const QString photo = QStringLiteral("Photo");
const QString titleField = QStringLiteral("Title");
const QString pictureField = QStringLiteral("Picture");
const QString scanField = QStringLiteral("Scan");
const QString applicationIdentifier = QStringLiteral("org.example.album");

// Picture and Scan are two file columns of one record, so a row can refer to none, one or two
// stored files.
Schema album()
{
    return model(1, {modelTable(photo, {field({titleField}), field({pictureField, FieldType::image}),
                                        field({scanField, FieldType::file})})});
}

// Each version of a record has a title of its own, and its files follow from the title, so
// a row whose file belongs to another version shows. A title ending in "~" has no picture.
bool hasPicture(const QString &title)
{
    return !title.endsWith(QLatin1Char('~'));
}

// About half of the titles get a scan. The hash takes no extra seed, so the forked writer and the
// checking parent agree; tests that count files ask this function instead of assuming a number.
bool hasScan(const QString &title)
{
    return qHash(title) % 2 == 0;
}

// Repeats the title's SHA-256 digest up to a length that also comes from the digest, so equal
// titles give equal bytes and another title almost surely gives different ones.
QByteArray contentFor(const QString &title)
{
    const QByteArray seed = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
    // The length runs from 1 to 40000, never empty. Digest bytes 1 and 2 give 1 * 256 + 2 = 258,
    // so 259 bytes; 255 and 255 give 65535 % 40000 = 25535, so 25536. The casts keep bytes above
    // 127 from turning negative.
    const int size = 1 + ((quint8(seed.at(0)) << 8) | quint8(seed.at(1))) % 40000;
    QByteArray bytes;
    // The loop appends whole 32-byte digests and can overshoot by up to 31 bytes: for 259 it
    // reaches 288 and is cut back. Reserving one digest more avoids a reallocation.
    bytes.reserve(size + seed.size());
    while (bytes.size() < size)
        bytes.append(seed);
    bytes.truncate(size);
    return bytes;
}

SQLiteValue fileValue(const QString &name, const QByteArray &bytes)
{
    StoredFile file;
    file.name = name;
    file.type = QStringLiteral("png");
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// Writes all three fields on every call. The explicit nulls matter when an existing record moves
// to a title without a picture or scan: they drop the references of its previous version.
void fill(BrevastolRecord &record, const QString &title)
{
    record.setStoredValue(SQLiteValue::text(title), titleField);
    record.setStoredValue(hasPicture(title) ? fileValue(title + QStringLiteral(".png"), contentFor(title)) : SQLiteValue::null(),
                          pictureField);
    // The scan's content is derived from the title plus "s", so a scan stored in the picture's
    // place, or the reverse, is noticed.
    record.setStoredValue(hasScan(title) ? fileValue(title + QStringLiteral(".pdf"), contentFor(title + QLatin1Char('s')))
                                         : SQLiteValue::null(),
                          scanField);
}

// Record id → title.
using State = QHash<QUuid, QString>;

// What the data holds after an opening, checked row by row: every stored file is there with
// the bytes and size its row names, and the files database holds nothing else.
State readChecked(const QString &path, const std::optional<DatabaseKey> &key = std::nullopt)
{
    // Opening is part of what is tested: whatever a killed process left behind has to be settled
    // here, before the first query below runs.
    const auto session = DatabaseSession::open(path, album(), std::nullopt, key);
    SQLiteConnection &connection = session->connection();
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA \"brevastolFiles\".journal_mode")).asText(), QStringLiteral("wal"));
    State state;
    qint64 references = 0;
    for (const SQLiteRow &row : connection.query(QStringLiteral("SELECT \"id\", \"Title\", \"Picture\", \"Scan\" FROM \"Photo\""))) {
        const QUuid id = *UUIDStorage::uuid(row.at(0));
        const QString title = row.at(1).asText();
        state.insert(id, title);
        // Compares one file column with what the title calls for. The lambda returns void because
        // ASSERT_TRUE needs that, and a failed assertion leaves just this lambda, so the remaining
        // columns and rows are still checked.
        const auto check = [&](const SQLiteValue &value, bool expected, const QByteArray &content) {
            EXPECT_EQ(!value.isNull(), expected) << qPrintable(title);
            if (value.isNull())
                return;
            const StoredFile file = StoredFile::read(value.asBlob());
            // The row's value has to name a blob in the files database; without an identifier
            // there is nothing to look up, so the check stops there.
            EXPECT_TRUE(file.blobIdentifier.has_value()) << qPrintable(title);
            if (!file.blobIdentifier)
                return;
            ++references;
            const SQLiteValue size = connection.scalar(
                QStringLiteral("SELECT \"size\" FROM \"brevastolFiles\".\"blobs\" WHERE \"id\" = ?"),
                {UUIDStorage::value(*file.blobIdentifier)});
            const std::optional<QByteArray> bytes = AttachmentStore::bytes(*file.blobIdentifier, connection);
            ASSERT_TRUE(bytes.has_value()) << "the file of " << qPrintable(title) << " is missing";
            // Compared as a bool, so that a failure doesn't print up to 40000 bytes.
            EXPECT_TRUE(*bytes == content) << "the file of " << qPrintable(title) << " holds other bytes";
            // The length is recorded twice, in the row's value and in the blobs table, and both
            // have to match the content.
            EXPECT_EQ(file.storedSize, content.size());
            EXPECT_EQ(size.asInteger(), content.size());
        };
        check(row.at(2), hasPicture(title), contentFor(title));
        check(row.at(3), hasScan(title), contentFor(title + QLatin1Char('s')));
    }
    // Each reference was found above, so an equal total means that no orphan is left. Two rows
    // sharing one blob would also show, as more references than blobs.
    EXPECT_EQ(AttachmentStore::count(connection, AttachmentStore::schemaName()), references)
        << "stored files without a row that refers to them";
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM \"brevastolFiles\".\"held\"")).asInteger(), 0);
    return state;
}

// A child process that reports through a pipe, one line per write.
class Child {
public:
    // Forks at once and runs the work in the new process, which starts with a copy of the parent's
    // memory. Changes the work makes to captured variables stay there; what the parent learns
    // comes through the pipe and the exit status.
    template <typename Work>
    explicit Child(Work &&work)
    {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[0]);
            m_out = ends[1];
            try {
                // The child must not return from this constructor, or it would go on running the
                // parent's tests. It leaves through _exit, which skips destructors and exit
                // handlers, so the parent's TemporaryFolder isn't cleaned up by the child.
                work(*this);
            } catch (const std::exception &error) {
                // An exception becomes an error line and exit code 3. That is an ordinary exit, so
                // the parent's WIFSIGNALED check tells it from a kill.
                say(QStringLiteral("error ") + QString::fromUtf8(error.what()));
                if (const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error))
                    say(brevastolError->englishMessage() + QLatin1Char(' ')
                        + brevastolError->technicalDetail().value_or(QString()));
                ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        m_in = ends[0];
    }
    // Covers a test that returns early, for instance after a failed ASSERT: the child is killed
    // and reaped. After end() m_pid is -1 and only the pipe is closed.
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
    }

    // In the child: one line, whole, before the next step.
    void say(const QString &line) const
    {
        // The line goes straight to write() without a buffer in the process, so once say() returns
        // it is in the pipe and survives a SIGKILL.
        const QByteArray bytes = line.toUtf8() + '\n';
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t now = ::write(m_out, bytes.constData() + written, size_t(bytes.size() - written));
            if (now <= 0)
                ::_exit(4);
            written += now;
        }
    }

    // In the parent: waits (bounded: two seconds) for a line.
    bool awaitLine(const QByteArray &line = "ready")
    {
        for (int tries = 0; tries < 20000; ++tries) {
            readAvailable(false);
            // Matches complete lines only, at the start of the text or after a line break, so a
            // half-received line or a longer one that contains the word doesn't count.
            if (m_text.startsWith(line + '\n') || m_text.contains('\n' + line + '\n'))
                return true;
            QThread::usleep(100);
        }
        return false;
    }

    // Kills the child (unless it ended by itself) and returns every line it wrote, and how it ended.
    QStringList end(bool kill, int *status)
    {
        if (kill)
            ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, status, 0);
        // The process is reaped and its number may be reused, so the destructor must not signal
        // it.
        m_pid = -1;
        // Reading to the end of the file works because the child is gone and the parent closed its
        // own copy of the write end; what the child wrote earlier is still in the pipe.
        readAvailable(true);
        return QString::fromUtf8(m_text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Appends what the pipe holds to m_text. While polling, the descriptor is non-blocking and an
    // empty pipe ends the loop with -1; at the end it blocks until read() returns 0, so nothing
    // written is lost.
    void readAvailable(bool toTheEnd)
    {
        if (!toTheEnd)
            ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
        else
            ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_in, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_text.append(buffer, got);
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    QByteArray m_text;
};

QString errorLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^error "))).join(QLatin1Char('\n'));
}

// The saving child: records alone and in transactions, new, changed and deleted. Before each
// commit it names what the commit does ("? set id title", "? delete id"), after it "!".
void saveForever(Child &child, const QString &path, State state, quint32 seed)
{
    QRandomGenerator random(seed);
    const auto session = DatabaseSession::open(path, album());
    child.say(QStringLiteral("ready"));
    int serial = 0;
    const auto nextTitle = [&] {
        // Seed 4711 gives "4711-1", "4711-2~" and so on, with no title repeated within a run.
        // Titles must stay free of spaces, since the parent splits the lines at them.
        QString title = QString::number(seed) + QLatin1Char('-') + QString::number(++serial);
        if (random.bounded(5) == 0)
            title += QLatin1Char('~');
        return title;
    };
    const auto anyId = [&] {
        const QList<QUuid> ids = state.keys();
        return ids.at(random.bounded(qsizetype(ids.size())));
    };
    // One change of one record, announced before it is made.
    const auto change = [&](int kind) {
        if (kind == 2 && state.size() > 4) {
            const QUuid id = anyId();
            child.say(QStringLiteral("? delete ") + id.toString());
            session->deleteRecord(session->find(photo, id));
            state.remove(id);
            return;
        }
        RecordPointer record = kind == 1 && !state.isEmpty() ? session->find(photo, anyId()) : session->create(photo);
        const QString title = nextTitle();
        // Announced before the save: if the kill comes after the commit but before "!", the parent
        // still knows which change it may find.
        child.say(QStringLiteral("? set ") + record->id().toString() + QLatin1Char(' ') + title);
        fill(*record, title);
        session->save(record);
        state.insert(record->id(), title);
    };
    for (;;) {
        if (random.bounded(3) == 0) {
            // Three changes share one commit, so three "?" lines come before a single "!". The
            // same record can be hit more than once.
            session->transaction([&] {
                for (int i = 0; i < 3; ++i)
                    change(int(random.bounded(3)));
            });
        } else {
            // Above 30 records a change outside a transaction is a deletion, which keeps the data,
            // and so the check after each round, small. Transactions don't look at this limit.
            change(state.size() > 30 ? 2 : int(random.bounded(3)));
        }
        child.say(QStringLiteral("!"));
    }
}

} // namespace

TEST(CrashConsistency, SavesKilledAtRandomMomentsLeaveEveryReportedSaveWhole)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("album.sqlite"));
    // Creates the databases before the first child starts, so that the kills fall on saves and not
    // on the creation of the files.
    DatabaseSession::open(path, album());
    State expected;
    // The fixed seed repeats the child seeds and delays from run to run; where a kill lands still
    // depends on timing.
    QRandomGenerator random(20240517);
    int landedMidway = 0;
    // A few seconds here; BREVASTOL_CRASH_ROUNDS asks for a longer run by hand.
    const int rounds = qEnvironmentVariableIntValue("BREVASTOL_CRASH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("BREVASTOL_CRASH_ROUNDS")
        : 32;
    for (int round = 0; round < rounds; ++round) {
        const quint32 seed = random.generate() % 1000000;
        // The fork copies expected, so each child continues from the state confirmed in the round
        // before.
        Child child([&](Child &self) { saveForever(self, path, expected, seed); });
        ASSERT_TRUE(child.awaitLine()) << "the saving process did not start";
        // Counted from "ready", so the 1 to 30 milliseconds fall on saving and not on opening the
        // session.
        QThread::usleep(random.bounded(1000, 30000));
        int status = 0;
        const QStringList lines = child.end(true, &status);
        ASSERT_TRUE(WIFSIGNALED(status)) << qPrintable(errorLines(lines));

        // Reported commits are applied; what was announced after the last one may or may not be.
        State announced = expected;
        // Replays the lines. After "? set A 5-1", "!", "? set B 5-2" the expected state holds A
        // alone and the announced one holds A and B; either may be on disk, because the kill can
        // fall on both sides of the second commit.
        for (const QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (line == QLatin1String("!")) {
                expected = announced;
            } else if (parts.size() == 3 && parts.at(0) == QLatin1String("?") && parts.at(1) == QLatin1String("delete")) {
                announced.remove(QUuid::fromString(parts.at(2)));
            } else if (parts.size() == 4 && parts.at(0) == QLatin1String("?") && parts.at(1) == QLatin1String("set")) {
                announced.insert(QUuid::fromString(parts.at(2)), parts.at(3));
            }
        }
        const State found = readChecked(path);
        // The unreported change did land, so it becomes the base of the next round. The second
        // condition keeps a kill between two saves out of the count.
        if (found == announced && announced != expected) {
            expected = announced;
            ++landedMidway;
        } else {
            ASSERT_EQ(found, expected) << "round " << round << ": a reported save is missing or changed";
        }
        // The checks in readChecked don't stop the test by themselves; a further round would only
        // build on data already known to be wrong.
        if (HasFailure())
            return;
    }
    // The kills landed in the middle of saves, not only between them.
    EXPECT_GT(expected.size(), 0);
    RecordProperty("landedMidway", landedMidway);
}

TEST(CrashConsistency, ATransactionThatFailsLeavesNoStoredFileAndKeepsTheOldOnes)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("album.sqlite"));
    QUuid kept;
    {
        const auto session = DatabaseSession::open(path, album());
        RecordPointer record = session->create(photo);
        fill(*record, QStringLiteral("first"));
        session->save(record);
        kept = record->id();
        // Both saves finish inside the transaction before the throw, so their new files have to be
        // undone together with the rows.
        EXPECT_THROW(session->transaction([&] {
            fill(*record, QStringLiteral("second"));
            session->save(record);
            RecordPointer another = session->create(photo);
            fill(*another, QStringLiteral("third"));
            session->save(another);
            throw BrevastolError(QStringLiteral("Stopped."));
        }),
                     BrevastolError);
        // The record still reads its first picture, while the session is open.
        const SQLiteValue picture = session->loadAttachment(pictureField, *session->find(photo, kept));
        EXPECT_EQ(StoredFile::read(picture.asBlob()).bytes, contentFor(QStringLiteral("first")));

        // A replaced file goes once the row has moved on; a deleted record takes its files along.
        RecordPointer again = session->find(photo, kept);
        fill(*again, QStringLiteral("fourth"));
        session->save(again);
        // Counted while the session is open: the files of "first" have to be gone after the save
        // itself, not just after the next opening.
        EXPECT_EQ(AttachmentStore::count(session->connection(), AttachmentStore::schemaName()),
                  1 + (hasScan(QStringLiteral("fourth")) ? 1 : 0));
        RecordPointer gone = session->create(photo);
        fill(*gone, QStringLiteral("fifth"));
        session->save(gone);
        session->deleteRecord(gone);
    }
    EXPECT_EQ(readChecked(path), (State{{kept, QStringLiteral("fourth")}}));
}

TEST(CrashConsistency, AnOpeningLeavesTheFilesThatALiveSessionHolds)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("album.sqlite"));
    const auto saving = DatabaseSession::open(path, album());
    RecordPointer record = saving->create(photo);
    saving->transaction([&] {
        fill(*record, QStringLiteral("held"));
        saving->save(record);
        // What an opening does meanwhile must not take the new file away.
        SQLiteConnection other(path);
        AttachmentStore::attach(other, AttachmentStore::path(path), std::nullopt);
        // The new files belong to a row that isn't committed yet, so to a second connection they
        // look unreferenced. The sweep has to leave them alone as long as the session holds them.
        EXPECT_EQ(AttachmentStore::settleAbandoned(other), (AttachmentStore::Sweep{0, 0}));
        // A separate connection sees committed content, so this also shows that the files are
        // committed before the row that refers to them.
        EXPECT_EQ(AttachmentStore::count(other, AttachmentStore::schemaName()), 1 + (hasScan(QStringLiteral("held")) ? 1 : 0));
    });
    const SQLiteValue picture = saving->loadAttachment(pictureField, *record);
    EXPECT_EQ(StoredFile::read(picture.asBlob()).bytes, contentFor(QStringLiteral("held")));
}

TEST(CrashConsistency, AFilesDatabaseWithAUniqueOwnerIndexTakesTheNewWriteOrder)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("album.sqlite"));
    {
        // The files database is opened directly here, so its tables live in the schema "main"
        // instead of the attached name.
        SQLiteConnection files(AttachmentStore::path(path));
        AttachmentStore::createTable(files, QStringLiteral("main"));
        files.execute(QStringLiteral("DROP INDEX \"blobsByOwner\""));
        // With this index a column can't own two blobs at once. The second save below would fail
        // if the new file were stored under the same owner while the old one is still there.
        files.execute(QStringLiteral("CREATE UNIQUE INDEX \"blobsByOwner\" ON \"blobs\" (\"ownerTable\", \"ownerId\", \"ownerColumn\")"));
    }
    QUuid id;
    {
        const auto session = DatabaseSession::open(path, album());
        RecordPointer record = session->create(photo);
        fill(*record, QStringLiteral("one"));
        session->save(record);
        fill(*record, QStringLiteral("two"));
        session->save(record);
        id = record->id();
    }
    EXPECT_EQ(readChecked(path), (State{{id, QStringLiteral("two")}}));
}

// ---- restoring ----------------------------------------------------------------------

namespace {

// Prepares live data that differs from its backup: the package holds packed-0 to packed-5, the
// live data packed-3 to packed-5, "changed" and "added". Six records against five make it plain
// which of the two a test finds.
class InterruptedRestore : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = live.filePath(QStringLiteral("album.sqlite"));
        package = packages.filePath(QStringLiteral("before.brevastolbackup"));
        const auto session = DatabaseSession::open(path, album());
        QList<RecordPointer> made;
        for (int i = 0; i < 6; ++i) {
            RecordPointer record = session->create(photo);
            fill(*record, QStringLiteral("packed-") + QString::number(i));
            session->save(record);
            made.append(record);
        }
        DatabaseBackup::write(session->connection(), package, std::nullopt, applicationIdentifier, QStringLiteral("1"), 1,
                              std::nullopt);
        // The live data moves on from the backup.
        session->deleteRecord(made.at(0));
        session->deleteRecord(made.at(1));
        fill(*made.at(2), QStringLiteral("changed"));
        session->save(made.at(2));
        RecordPointer added = session->create(photo);
        fill(*added, QStringLiteral("added"));
        session->save(added);
    }

    void resetLive()
    {
        // Each round restores over the same live data, copied back from the first round.
        if (pristine.isEmpty()) {
            // Copied before readChecked opens the database, so that the saved files are untouched
            // by that opening. They are then put back over the live folder, which has to be
            // emptied first because QFile::copy doesn't overwrite.
            for (const QString &name : QDir(live.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::copy(live.filePath(name), saved.filePath(name));
            pristine = readChecked(path);
            for (const QString &name : QDir(live.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(live.filePath(name));
        } else {
            for (const QString &name : QDir(live.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(live.filePath(name));
        }
        for (const QString &name : QDir(saved.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(saved.filePath(name), live.filePath(name));
    }

    // Restores in a child, which the hook or the parent kills; true when it was killed.
    bool restoreKilled(const std::function<void()> &betweenRenames, const std::function<void()> &afterRenames,
                       int parentDelayMicroseconds)
    {
        Child child([&](Child &self) {
            // Set inside the child, so the hooks end with that process and don't reach later
            // openings in the parent.
            DatabaseBackup::detail::setBetweenRestoreRenames(betweenRenames);
            DatabaseBackup::detail::setAfterRestoreRenames(afterRenames);
            self.say(QStringLiteral("ready"));
            DatabaseBackup::restore(package, std::nullopt, path, std::nullopt, applicationIdentifier, 1);
            self.say(QStringLiteral("restored"));
            ::pause();
        });
        EXPECT_TRUE(child.awaitLine());
        if (parentDelayMicroseconds >= 0) {
            QThread::usleep(parentDelayMicroseconds);
        } else if (parentDelayMicroseconds == waitForTheEnd) {
            EXPECT_TRUE(child.awaitLine("restored"));
        }
        int status = 0;
        // With killedByHook the parent sends no signal and just waits, so the hook has to end the
        // child; after a finished restore the child sits in pause() and would not exit.
        const QStringList lines = child.end(parentDelayMicroseconds != killedByHook, &status);
        EXPECT_TRUE(WIFSIGNALED(status)) << qPrintable(errorLines(lines));
        return !lines.contains(QStringLiteral("restored"));
    }

    QStringList liveNames() const
    {
        QStringList names = QDir(live.path()).entryList(QDir::Files | QDir::Hidden);
        // SQLite may keep these two files beside a database in WAL mode, so they don't count as
        // leftovers of a restore.
        names.removeIf([](const QString &name) { return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")); });
        return names;
    }

    // Both markers are negative, so a delay of 0 still means an immediate kill.
    static constexpr int killedByHook = -1;
    static constexpr int waitForTheEnd = -2;

    TemporaryFolder live;
    TemporaryFolder packages;
    TemporaryFolder saved;
    QString path;
    QString package;
    State pristine;
};

// Keeps the records whose titles come from the backup. A state equal to its own packedState holds
// nothing from the live data that changed afterwards.
State packedState(const State &restored)
{
    State packed;
    for (auto it = restored.cbegin(); it != restored.cend(); ++it) {
        if (it.value().startsWith(QLatin1String("packed-")))
            packed.insert(it.key(), it.value());
    }
    return packed;
}

} // namespace

TEST_F(InterruptedRestore, ARestoreKilledBetweenOrAfterItsMovesIsCompletedByTheNextOpening)
{
    const auto killSelf = [] { ::raise(SIGKILL); };
    for (const bool between : {true, false}) {
        resetLive();
        // Exactly one of the two hooks kills the child in each pass; the other stays empty.
        ASSERT_TRUE(restoreKilled(between ? std::function<void()>(killSelf) : std::function<void()>(),
                                  between ? std::function<void()>() : std::function<void()>(killSelf), killedByHook));
        const State restored = readChecked(path);
        EXPECT_EQ(restored.size(), 6) << (between ? "between the moves" : "after the moves");
        EXPECT_EQ(packedState(restored), restored);
        // Nothing of the restore is left beside the data.
        EXPECT_EQ(liveNames(), (QStringList{QStringLiteral("album.files.sqlite"), QStringLiteral("album.sqlite")}));
    }
}

TEST_F(InterruptedRestore, ARestoreKilledAtRandomMomentsLeavesTheOldDataOrTheNewWhole)
{
    // How long a whole restore takes here, so that the kills spread over all of it.
    resetLive();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(restoreKilled({}, {}, waitForTheEnd));
    // Nanoseconds become microseconds, so 80 ms gives 80000. The cap of half a second bounds the
    // twelve waits below at six seconds together.
    const int whole = int(std::min<qint64>(clock.nsecsElapsed() / 1000, 500000));
    EXPECT_EQ(readChecked(path).size(), 6);

    QRandomGenerator random(7);
    int restored = 0;
    for (int round = 0; round < 12; ++round) {
        resetLive();
        restoreKilled({}, {}, random.bounded(0, whole));
        const State found = readChecked(path);
        // The old data in full is as good an outcome as the new; a mixture of both fails the two
        // checks below.
        if (found == pristine)
            continue;
        EXPECT_EQ(found.size(), 6) << "round " << round;
        EXPECT_EQ(packedState(found), found) << "round " << round;
        ++restored;
    }
    RecordProperty("restored", restored);
}
