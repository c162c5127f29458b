// The backup and encryption functions of `database`, called by scripts of a running
// application under a QCoreApplication: a real database file, real packages, a real
// script context, the window system and the keyring faked.

#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "SQLite/SQLiteConnection.h"
#include "SchemaFixtures.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "FakeWindowSystem.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

const QString application = QStringLiteral("com.example.BackupScripts");

// A text that does not parse gives an invalid QDateTime instead of an error, so a mistyped time
// only shows up later, in a package name or a comparison. The Z at the end of the texts makes them
// UTC already.
QDateTime backupScriptAt(const char *isoText)
{
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toUTC();
}

// One table is enough, because the tests only need records that can be counted. The bridge test at
// the end opens its own database with the same schema.
Schema backupItemSchema()
{
    Schema schema;
    schema.version = 4;
    schema.tables = {table(QStringLiteral("Item"), {QStringLiteral("name")})};
    return schema;
}

// Each test gets a fresh runtime over its own temporary folder. The service's clock and keyring
// are lambdas that capture the fixture, so a test steers them by assigning `clock` or
// `storedPassword` between two scripts; nothing has to be installed again.
class BackupScriptTest : public ::testing::Test {
protected:
    BackupScriptTest()
    {
        // SQLite creates a missing database file but not a missing folder, so the folder comes
        // first. The database has a subfolder to itself because one test needs the folder that
        // holds the database file to be refused as a backup folder while its neighbours are
        // accepted.
        QDir().mkpath(folder.filePath(QStringLiteral("data")));
        // The forms, reports, searches and the rest stay empty, as only the scripts' `database`
        // object matters here. The text "2.0" is the application version that a backup reports
        // later as `version`.
        runtime = std::make_unique<ApplicationRuntime>(
            DatabaseSession::open(folder.filePath(QStringLiteral("data/app.sqlite")), backupItemSchema()),
            QMap<QString, FormDefinition>{}, QMap<QString, QString>{}, QMap<QString, QByteArray>{},
            QMap<QString, ReportDefinition>{}, QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(),
            folder.filePath(QStringLiteral("Reports")), folder.filePath(QStringLiteral("Searches")), application,
            QStringLiteral("2.0"), QList<VariableDeclaration>{});
        runtime->setWindowSystem(fakes.windowSystem());
        BackupService::Environment environment;
        environment.standardFolder = folder.filePath(QStringLiteral("Support/Backups"));
        environment.applicationBundle = folder.filePath(QStringLiteral("App.app"));
        // Dated packages are named after this clock: 2025-06-01 10:00:00 becomes
        // 2025-06-01-100000. A test moves `clock` on to get another name without waiting.
        environment.now = [this] { return clock; };
        // With a fixed zone the names come out the same on every machine; a local zone would shift
        // the hour in them.
        environment.timeZone = QTimeZone::utc();
        // The three functions read, store and remove the password, in that order. An empty
        // optional means that no password is stored, which differs from an empty text.
        environment.passwords = {[this] { return storedPassword; },
                                 [this](const QString &password) { storedPassword = password; },
                                 [this] { storedPassword.reset(); }};
        // The faked window system and this environment are both in place before `prepare()`, so
        // nothing the runtime sets up there meets the real keyring or the real backup folder.
        runtime->backups().setEnvironment(environment);
        runtime->prepare();
    }

    // Gives the script's result as text. A script without a result, such as a call that returns
    // undefined, reads "(none)", so the tests can compare that case as a plain string too.
    QString evaluated(const QString &source)
    {
        return runtime->evaluateAndDescribe(source, QStringLiteral("test.js"), false).value_or(QStringLiteral("(none)"));
    }
    QString evaluated(const char *source) { return evaluated(QString::fromUtf8(source)); }
    // The message of the error the script throws.
    QString thrown(const char *source)
    {
        // Only a BrevastolError is turned into text; another exception passes through and fails
        // the test. If the script succeeds, the fixed sentence below makes the comparison fail
        // with a readable reason.
        try {
            evaluated(source);
        } catch (const BrevastolError &error) {
            return error.englishMessage();
        }
        return QStringLiteral("(nothing thrown)");
    }
    QString standard() const { return folder.filePath(QStringLiteral("Support/Backups")); }
    // A package is a directory, so a plain file with the same extension is not counted. Sorting by
    // name puts dated packages in order of time, because their names run from year to second.
    QStringList packagesIn(const QString &path) const
    {
        return QDir(path).entryList({QStringLiteral("*.brevastolbackup")}, QDir::Dirs, QDir::Name);
    }
    BackupService::Settings settings() const { return runtime->backups().settings(); }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the runtime
    // that has a database open inside it.
    TemporaryFolder folder;
    FakeWindowSystem fakes;
    std::unique_ptr<ApplicationRuntime> runtime;
    QDateTime clock = backupScriptAt("2025-06-01T10:00:00.000Z");
    std::optional<QString> storedPassword;
};

} // namespace

TEST_F(BackupScriptTest, TheInstallersPutEveryFunctionOnDatabase)
{
    // The natives are looked up as globals under their underscored names; the next check looks for
    // the methods scripts are meant to call on `database`. One joined string shows at a glance
    // which of them is absent.
    EXPECT_EQ(evaluated("['__showBackups', '__backupTo', '__listBackups', '__restoreFrom', '__backupSettings', "
                        "'__setBackupSettings', '__isEncrypted', '__setEncrypted'].map(n => typeof globalThis[n]).join()"),
              QStringLiteral("function,function,function,function,function,function,function,function"));
    EXPECT_EQ(evaluated("['backupTo', 'backups', 'restoreFrom', 'backupSettings', 'showBackups', 'encrypt', 'decrypt']"
                        ".map(n => typeof database[n]).join()"),
              QStringLiteral("function,function,function,function,function,function,function"));
    // The method is the same function object as the global one, not a wrapper around it.
    EXPECT_EQ(evaluated("database.backupTo === __brevastolBackupTo"), QStringLiteral("true"));
    // isEncrypted is a read-only accessor that cannot be redefined; the rest are plain properties.
    EXPECT_EQ(evaluated("const d = Object.getOwnPropertyDescriptor(database, 'isEncrypted'); "
                        "[typeof d.get, d.set, d.enumerable, d.configurable].join()"),
              QStringLiteral("function,,true,false"));
    // The accessor has no setter, so in non-strict code the assignment is silently dropped and the
    // next read still asks for the real state, which is false here.
    EXPECT_EQ(evaluated("database.isEncrypted = true; database.isEncrypted"), QStringLiteral("false"));
    // A property that is not configurable cannot be given a value in place of its getter:
    // defineProperty throws a TypeError, and the script returns that name instead of 'redefined'.
    EXPECT_EQ(evaluated("try { Object.defineProperty(database, 'isEncrypted', {value: 1}); 'redefined' } "
                        "catch (e) { e.constructor.name }"),
              QStringLiteral("TypeError"));
    // A script may replace a plain method by its own. This stays inside the test, since the next
    // one gets a new runtime.
    EXPECT_EQ(evaluated("database.backups = () => 'mine'; database.backups()"), QStringLiteral("mine"));
}

TEST_F(BackupScriptTest, BackupToWritesDatedIntoTheChosenFolderOrExactlyAtAPath)
{
    // Two saved records give the later check `b.records >= 2` something to count, and saving them
    // marks the database as changed.
    evaluated("for (const name of ['a', 'b']) { const r = database.Item.create(); r.name = name; r.save(); }");
    EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup()) << "saving notes a change";

    // The keys are sorted so that the order in which the object was filled does not matter.
    // `globalThis.made` keeps the result for the next scripts, which are evaluated separately and
    // cannot see the constant `b`.
    EXPECT_EQ(evaluated("const b = database.backupTo(); globalThis.made = b; "
                        "[Object.keys(b).sort().join(), b.name, b.created instanceof Date, typeof b.size, b.size > 0, "
                        "b.version, b.records >= 2, b.needsPassword].join('|')"),
              QStringLiteral("created,name,needsPassword,path,records,size,version|2025-06-01-100000.brevastolbackup|"
                             "true|number|true|2.0|true|false"));
    EXPECT_EQ(evaluated("made.path"), standard() + QStringLiteral("/2025-06-01-100000.brevastolbackup"));
    // The name carries the fixture's clock, but `created` lies within a minute of the script's own
    // `new Date()`. The two must not be compared with each other here.
    EXPECT_EQ(evaluated("Math.abs(made.created - new Date()) < 60000"), QStringLiteral("true"));
    EXPECT_EQ(packagesIn(standard()), QStringList{QStringLiteral("2025-06-01-100000.brevastolbackup")});
    EXPECT_FALSE(runtime->backups().hasChangesSinceLastBackup());

    // At a path: exactly there, relative paths from the working folder, nothing rotated.
    BackupService::Settings keepOne = settings();
    // The standard folder already holds one package, the limit set here. If a backup to a path
    // counted as a dated one, it would push that package out or add a second; the count stays 1
    // and the package is only replaced by the dated backup at the end.
    keepOne.keep = 1;
    runtime->backups().setSettings(keepOne);
    const QString exact = folder.filePath(QStringLiteral("Elsewhere/mine.brevastolbackup"));
    // Handing the path over as a global avoids quoting it inside the script's source.
    runtime->script().setGlobal(exact, QStringLiteral("exact"));
    EXPECT_EQ(evaluated("database.backupTo(exact).path"), exact);
    EXPECT_EQ(packagesIn(standard()).size(), 1);
    // The working folder belongs to the whole process, so it is remembered and put back; otherwise
    // later tests would resolve relative paths inside a temporary folder that is gone.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    EXPECT_EQ(evaluated("database.backupTo('relative.brevastolbackup').path"),
              folder.filePath(QStringLiteral("relative.brevastolbackup")));
    QDir::setCurrent(previous);

    // A dated backup rotates the chosen folder.
    clock = clock.addSecs(5);
    // Explicit undefined arguments count as left out, so this is a dated backup. Five seconds
    // later its name is 2025-06-01-100005, and with `keep` at 1 the package from 100000 is
    // removed.
    evaluated("database.backupTo(undefined, undefined)");
    EXPECT_EQ(packagesIn(standard()), QStringList{QStringLiteral("2025-06-01-100005.brevastolbackup")});
}

TEST_F(BackupScriptTest, PasswordsComeFromTheOptionsOrTheKeyring)
{
    // The folder `p` does not exist yet; the first backup into it has to create it.
    runtime->script().setGlobal(folder.filePath(QStringLiteral("p")), QStringLiteral("base"));
    EXPECT_EQ(evaluated("database.backupTo(base + '/given.brevastolbackup', {password: 'pw'}).needsPassword"),
              QStringLiteral("true"));
    // `needsPassword` only says that some password is needed. Opening the package with this one
    // proves that the password of the options was used.
    EXPECT_TRUE(runtime->backups().opens(folder.filePath(QStringLiteral("p/given.brevastolbackup")), QStringLiteral("pw")));
    // A password that is not text is no password; without a stored one the package is unprotected.
    EXPECT_EQ(evaluated("database.backupTo(base + '/number.brevastolbackup', {password: 5}).needsPassword"),
              QStringLiteral("false"));
    // The same call with `password: 5` now gives a protected package: the number is ignored as
    // before, but this time the keyring has a password to fall back on.
    storedPassword = QStringLiteral("stored");
    EXPECT_EQ(evaluated("database.backupTo(base + '/stored.brevastolbackup', {password: 5}).needsPassword"),
              QStringLiteral("true"));
    EXPECT_TRUE(runtime->backups().opens(folder.filePath(QStringLiteral("p/stored.brevastolbackup")), QStringLiteral("stored")));
    // A failing backup throws its sentence into the script.
    evaluated("database.backupSettings({});");
    // `blocked/x` is made a plain file, so no folder can be created at that path. The script goes
    // there by way of `p/..`, yet the message names the cleaned path that ends in `blocked/x`.
    QDir().mkpath(folder.filePath(QStringLiteral("blocked")));
    QFile(folder.filePath(QStringLiteral("blocked/x"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(thrown("database.backupTo(base + '/../blocked/x/y.brevastolbackup')"),
              QStringLiteral("The folder “%1” could not be created.").arg(folder.filePath(QStringLiteral("blocked/x"))));
}

TEST_F(BackupScriptTest, BackupsListsBothFoldersOnceNewestFirst)
{
    EXPECT_EQ(evaluated("JSON.stringify(database.backups())"), QStringLiteral("[]"));
    evaluated("database.backupTo()");
    clock = clock.addSecs(60);
    evaluated("database.backupTo()");
    // The chosen folder is still the standard one here, so both places searched are the same
    // folder. Each package must nevertheless appear once.
    EXPECT_EQ(evaluated("database.backups().map(b => b.name).join()"),
              QStringLiteral("2025-06-01-100100.brevastolbackup,2025-06-01-100000.brevastolbackup"));
    runtime->script().setGlobal(folder.filePath(QStringLiteral("Chosen")), QStringLiteral("chosen"));
    evaluated("database.backupSettings({folder: chosen})");
    clock = clock.addSecs(60);
    evaluated("database.backupTo()");
    // The third package lies in `Chosen` and the first two stayed in the standard folder. The list
    // merges the two by time and not folder by folder.
    EXPECT_EQ(evaluated("database.backups().map(b => b.name).join()"),
              QStringLiteral("2025-06-01-100200.brevastolbackup,2025-06-01-100100.brevastolbackup,"
                             "2025-06-01-100000.brevastolbackup"));
}

TEST_F(BackupScriptTest, BackupSettingsReadsAndChangesTheSettings)
{
    // Reading the settings must work without a file: the values below are the defaults, and the
    // file first appears after the call with null.
    EXPECT_FALSE(QFileInfo::exists(runtime->backups().settingsFilePath()));
    EXPECT_EQ(evaluated("JSON.stringify(database.backupSettings())"),
              QStringLiteral("{\"folder\":\"%1\",\"isAutomatic\":true,\"keep\":10,\"lastAutomaticBackup\":null,"
                             "\"lastFallbackReason\":null}")
                  .arg(standard()));
    // Even null writes the settings back, with the defaults when there were none.
    EXPECT_EQ(evaluated("database.backupSettings(null).keep"), QStringLiteral("10"));
    EXPECT_TRUE(QFileInfo::exists(runtime->backups().settingsFilePath()));

    struct Case {
        const char *changes;
        std::int64_t keep;
        bool isAutomatic;
    };
    // The cases run in order and each expects what the earlier ones left. A `keep` below 1 is
    // raised to 1; 2.5 and '5' are no whole numbers and leave the 3 of the row before; 'yes' is no
    // boolean and leaves false. Unknown keys, a text and an array change nothing.
    const QList<Case> cases = {
        {"{keep: 0}", 1, true},
        {"{keep: -4}", 1, true},
        {"{keep: 3, isAutomatic: false}", 3, false},
        {"{keep: 2.5}", 3, false},
        {"{keep: '5', isAutomatic: 'yes'}", 3, false},
        {"{keep: 500, isAutomatic: true, colour: 'blue'}", 500, true},
        {"'keep'", 500, true},
        {"[1, 2]", 500, true},
    };
    BackupService::Settings current;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.changes);
        // A key the reader ignores shows whether the file was written again.
        QJsonObject marked = QJsonDocument::fromJson(current.encoded()).object();
        marked.insert(QStringLiteral("marker"), 1);
        // The file is replaced by the settings expected after the previous case plus the marker,
        // so a call that starts from the file starts from the same values. If the marker is gone
        // afterwards, the call wrote the file, even where no setting changed.
        folder.writeFile(QStringLiteral("Support/backup-settings.json"), QJsonDocument(marked).toJson());
        evaluated(QStringLiteral("database.backupSettings(%1)").arg(QString::fromUtf8(c.changes)));
        QFile written(runtime->backups().settingsFilePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_FALSE(written.readAll().contains("marker")) << "every call writes the file";
        // The expectation becomes the starting point of the next case.
        current.keep = c.keep;
        current.isAutomatic = c.isAutomatic;
        EXPECT_EQ(settings(), current);
    }

    // A refused folder throws and applies nothing else of that call.
    const QString refusal = QStringLiteral("That is the folder the database file itself is in. Anywhere else — a "
                                           "subfolder of it will do, and another disk is better.");
    // `data` holds app.sqlite itself and is refused. The valid `keep: 3` in the same call must not
    // slip through, so the value stays at the 500 of the last case.
    runtime->script().setGlobal(folder.filePath(QStringLiteral("data")), QStringLiteral("databaseFolder"));
    EXPECT_EQ(thrown("database.backupSettings({folder: databaseFolder, keep: 3})"), refusal);
    EXPECT_EQ(settings().keep, 500);
    // An accepted one is the folder from then on.
    runtime->script().setGlobal(folder.filePath(QStringLiteral("data/Copies")), QStringLiteral("copies"));
    EXPECT_EQ(evaluated("database.backupSettings({folder: copies, keep: 3}).folder"),
              folder.filePath(QStringLiteral("data/Copies")));
    EXPECT_EQ(settings().keep, 3);

    const BackupService::Settings stamped = [&] {
        BackupService::Settings s = settings();
        // The half second checks that milliseconds survive being stored and read again. The script
        // gets a Date, as its call of toISOString shows, while the reason stays a text.
        s.lastAutomaticBackup = backupScriptAt("2025-05-31T22:00:00.500Z");
        s.lastFallbackReason = QStringLiteral("The disk is gone.");
        return s;
    }();
    runtime->backups().setSettings(stamped);
    EXPECT_EQ(evaluated("const s = database.backupSettings(); s.lastAutomaticBackup.toISOString() + ' ' + s.lastFallbackReason"),
              QStringLiteral("2025-05-31T22:00:00.500Z The disk is gone."));
}

TEST_F(BackupScriptTest, ShowBackupsOpensTheWindowOnceTheScriptHasReturned)
{
    EXPECT_EQ(evaluated("database.showBackups()"), QStringLiteral("(none)"));
    // The call has only queued its work on the main loop. The window opens when the test lets the
    // loop run.
    EXPECT_FALSE(fakes.auxiliaryWindows->isOpen(AuxiliaryWindow::backups));
    fakes.mainLoop->runPending();
    EXPECT_TRUE(fakes.auxiliaryWindows->isOpen(AuxiliaryWindow::backups));
    // The window has to show the very service the runtime uses; a second one would not share its
    // state. It holds the service weakly, hence the lock.
    EXPECT_EQ(fakes.auxiliaryWindows->backupService.lock(), runtime->sharedBackups());
}

TEST_F(BackupScriptTest, RestoringAndEncryptingAreRequestsOfTheRunningApplication)
{
    EXPECT_EQ(thrown("database.restoreFrom('/x.brevastolbackup')"),
              QStringLiteral("Restoring is only possible in a built application, where the whole of it can be closed "
                             "and opened again around the change."));
    EXPECT_EQ(thrown("database.encrypt()"),
              QStringLiteral("Encrypting is only possible in a built application, where the whole of it can be closed "
                             "and opened again around the change."));
    // Both directions give the same sentence, so the text speaks of encrypting even when
    // decrypting was asked for.
    EXPECT_EQ(thrown("database.decrypt()"), thrown("database.encrypt()"));
    EXPECT_EQ(evaluated("database.isEncrypted"), QStringLiteral("false"));

    // The handlers write down what reaches them, in order. A missing password is noted as "-",
    // which keeps it apart from an empty one.
    QStringList asked;
    runtime->restoreHandler = [&asked](const QString &location, const std::optional<QString> &password) {
        asked.append(location + QLatin1Char(' ') + password.value_or(QStringLiteral("-")));
    };
    runtime->encryptionHandler = [&asked](bool encrypt) { asked.append(encrypt ? QStringLiteral("encrypt") : QStringLiteral("decrypt")); };
    bool encrypted = true;
    runtime->encryptionState = [&encrypted] { return encrypted; };
    // The first argument is turned into text, so an object with its own toString is accepted; a
    // password of 7 is dropped. The four requests return undefined, which join writes as nothing,
    // so only commas precede the true.
    EXPECT_EQ(evaluated("[database.restoreFrom('/b/one.brevastolbackup', {password: 'pw'}), "
                        "database.restoreFrom({toString: () => '/b/two.brevastolbackup'}, {password: 7}), "
                        "database.encrypt(), database.decrypt(), database.isEncrypted].join()"),
              QStringLiteral(",,,,true"));
    EXPECT_TRUE(asked.isEmpty()) << "nothing happens inside the script";
    // The requests arrive in the order in which the script made them, each with the arguments it
    // was given.
    fakes.mainLoop->runPending();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/b/one.brevastolbackup pw"), QStringLiteral("/b/two.brevastolbackup -"),
                                  QStringLiteral("encrypt"), QStringLiteral("decrypt")}));
    encrypted = false;
    EXPECT_EQ(evaluated("database.isEncrypted"), QStringLiteral("false")) << "read at every access";
}

// A bridge of its own, as a program without a running application has it.
TEST(BackupScriptBridge, WithoutServiceOrRequestsTheFunctionsAnswerNeutrally)
{
    TemporaryFolder folder;
    auto script = std::make_shared<ScriptContext>();
    // Only a session and a script context are given: no backup service, no request handlers and no
    // encryption state.
    auto bridge = std::make_unique<DatabaseBridge>(
        DatabaseSession::open(folder.filePath(QStringLiteral("app.sqlite")), backupItemSchema()), script);
    bridge->install();
    const auto evaluate = [&](const char *source) {
        return ScriptContext::describe(script->evaluate(QString::fromUtf8(source), QStringLiteral("test.js")));
    };
    // String is mapped over the values first because join alone writes null and undefined as empty
    // text. Without a service `isEncrypted` is null, not the false that a running application
    // answers.
    EXPECT_EQ(evaluate("[database.backupTo(), database.backupSettings(), database.backupSettings({keep: 3}), "
                       "JSON.stringify(database.backups()), database.isEncrypted].map(String).join()"),
              QStringLiteral("null,null,null,[],null"));
    for (const char *call : {"database.restoreFrom('/x')", "database.encrypt()"}) {
        SCOPED_TRACE(call);
        try {
            script->evaluate(QString::fromUtf8(call), QStringLiteral("test.js"));
            ADD_FAILURE() << "nothing thrown";
        } catch (const BrevastolError &error) {
            // Only the end of the sentence is compared, as its beginning depends on the call.
            EXPECT_TRUE(error.englishMessage().endsWith(
                QStringLiteral("only possible in a running application — the whole of it has to be closed and "
                               "opened again around the change.")));
        }
    }
    // Here the result goes straight to `describe`, which writes undefined out; the fixture's
    // `evaluated` shows the same call as "(none)".
    EXPECT_EQ(evaluate("database.showBackups()"), QStringLiteral("undefined"));

    // Once the bridge is gone the natives answer their neutral values.
    bridge.reset();
    // The script context outlives the bridge and keeps its functions, so they can still be called
    // and must cope without it. Even the two requests that threw above through `database` now
    // answer null.
    EXPECT_EQ(evaluate("[__backupTo(null, null), JSON.stringify(__listBackups()), __backupSettings(), "
                       "__isEncrypted(), __setEncrypted(true), __restoreFrom('/x', null)].map(String).join()"),
              QStringLiteral("null,[],null,null,null,null"));
}

} // namespace brevastol::test
