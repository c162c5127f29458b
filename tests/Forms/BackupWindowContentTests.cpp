// The backup window's content without widgets: its headline, texts and operations, with
// the window's questions answered by the test.

#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Data/Backups/BackupWindowContent.h"
#include "SchemaFixtures.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/RuntimeText.h"
#include "TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Tint = BackupWindowContent::Tint;

// The window's numbers and dates as an American user sees them.
struct AmericanLocale {
    // The default locale belongs to the whole process. The object has to be a named local that
    // lives as long as the checks; its destructor puts the system's locale back for the tests that
    // follow.
    AmericanLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AmericanLocale() { QLocale::setDefault(QLocale::system()); }
};

QDateTime backupAt(const char *isoText)
{
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toUTC();
}

// Describes a package without creating one, for checks that only format texts. The defaults show
// up again in the expectations: 1234 records as "1,234 records", 2'400'000 bytes as "2.4 MB", and
// "Version 3.1".
DatabaseBackup::Info backup(const QDateTime &created, std::int64_t records = 1234, bool needsPassword = false,
                            const QString &version = QStringLiteral("3.1"))
{
    DatabaseBackup::Info info;
    info.url = QStringLiteral("/b/") + created.toString(Qt::ISODate) + DatabaseBackup::fileExtension;
    info.created = created;
    info.byteSize = 2'400'000;
    info.applicationVersion = version;
    info.recordCount = records;
    info.needsPassword = needsPassword;
    return info;
}

// Runs the content against a real service and a real database, while each question the window
// would ask is answered from a member. A test sets the answers, calls an operation, and then reads
// `asked`, `restored`, `stored` and the content's own fields.
class BackupWindowContentTest : public ::testing::Test {
protected:
    BackupWindowContentTest()
    {
        Schema schema;
        schema.version = 1;
        schema.tables = {table(QStringLiteral("Item"), {QStringLiteral("name")})};
        QDir().mkpath(folder.filePath(QStringLiteral("data")));
        auto session = DatabaseSession::open(folder.filePath(QStringLiteral("data/app.sqlite")), schema);
        BackupService::Environment environment;
        environment.standardFolder = folder.filePath(QStringLiteral("Support/Backups"));
        environment.now = [this] { return clock; };
        environment.timeZone = QTimeZone::utc();
        // The keyring is the member `stored`. When `keyringRefuses` is set, storing and removing
        // throw before they touch it, so a refused change leaves the old password in place.
        environment.passwords = {[this] { return stored; },
                                 [this](const QString &password) {
                                     if (keyringRefuses)
                                         throw BrevastolError(QStringLiteral("The backup password could not be stored in the keyring: %@"),
                                                              {QStringLiteral("No keyring could be reached: the Secret Service of this session is not running.")});
                                     stored = password;
                                 },
                                 [this] {
                                     if (keyringRefuses)
                                         throw BrevastolError(QStringLiteral("The backup password could not be removed from the keyring: %@"),
                                                              {QStringLiteral("refused")});
                                     stored.reset();
                                 }};
        service = std::make_shared<BackupService>(session, QStringLiteral("com.example.Window"), QStringLiteral("3.1"),
                                                  environment);
        // The second argument is called in place of a real restore and only notes the package and
        // password. "(none)" stands for no password, so that an empty one, noted as nothing after
        // the space, remains distinguishable.
        content = std::make_unique<BackupWindowContent>(
            service, [this](const QString &package, const std::optional<QString> &password) {
                restored.append(package + QLatin1Char(' ') + password.value_or(QStringLiteral("(none)")));
            });
        // Work put off until later is kept here until `runQueued`, which lets a test look at the
        // state between the start of a backup and its end.
        content->prompts.later = [this](std::function<void()> work) { queued.append(std::move(work)); };
        // Each question adds its name to `asked`, so a test can check which questions came and in
        // what order. An empty optional as answer means the question was cancelled.
        content->prompts.askForPassword = [this]() -> std::optional<QString> {
            asked.append(QStringLiteral("password"));
            return typedPassword;
        };
        content->prompts.confirmRestore = [this](const DatabaseBackup::Info &) {
            asked.append(QStringLiteral("confirm"));
            return confirms;
        };
        // The pair is the new password and its repetition, just as typed; comparing the two is
        // left to the content.
        content->prompts.askNewPassword = [this] { return newPassword; };
        content->prompts.chooseFolder = [this] { return chosenFolder; };
    }

    void runQueued()
    {
        // Each piece is taken off the list before it runs, so work that queues more work is
        // handled too, and the loop ends once nothing is left.
        while (!queued.isEmpty())
            queued.takeFirst()();
    }

    TemporaryFolder folder;
    QDateTime clock = backupAt("2025-06-10T12:00:00.000Z");
    std::optional<QString> stored;
    bool keyringRefuses = false;
    std::shared_ptr<BackupService> service;
    std::unique_ptr<BackupWindowContent> content;
    QList<std::function<void()>> queued;
    QStringList restored;
    QStringList asked;
    // Empty means the password question was cancelled; an empty text means that nothing was typed
    // but the answer was given. The restore cases rely on this difference.
    std::optional<QString> typedPassword;
    bool confirms = true;
    std::optional<std::pair<QString, QString>> newPassword;
    std::optional<QString> chosenFolder;
};

} // namespace

TEST(BackupWindowAge, AgesAreRoundedToTheNearestUnit)
{
    // The unit changes at 90 seconds, 90 minutes and 48 hours. 149 seconds are 2.48 minutes and
    // give 2, while 150 are 2.5 and give 3; 5399 seconds round to 90 minutes, and one more makes
    // 1.5 hours, shown as 2. As each unit starts at 2, a singular is not needed. Negative ages
    // count as just now.
    const QList<std::pair<double, const char *>> cases = {
        {-30, "just now"},         {0, "just now"},          {89, "just now"},          {89.9, "just now"},
        {90, "2 minutes ago"},     {149, "2 minutes ago"},   {150, "3 minutes ago"},    {5399, "90 minutes ago"},
        {5400, "2 hours ago"},     {9000, "3 hours ago"},    {172799, "48 hours ago"},  {172800, "2 days ago"},
        {604800, "7 days ago"},    {43200000, "500 days ago"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(BackupWindowContent::ago(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(BackupWindowAge, AgesAreLookedUpInTheInterfaceLanguage)
{
    TemporaryFolder folder;
    // The English text with its placeholder is the key, so the number is filled in after the
    // lookup. Only two texts are translated, the two this test asks for.
    folder.writeFile(QStringLiteral("de.json"), R"({"%@ days ago": "vor %@ Tagen", "just now": "gerade eben"})");
    RuntimeText::use(RuntimeText::Language::german, folder.filePath(QStringLiteral("de.json")));
    // Five times 172800 seconds are 864000, which is 10 days.
    EXPECT_EQ(BackupWindowContent::ago(172800 * 5), QStringLiteral("vor 10 Tagen"));
    EXPECT_EQ(BackupWindowContent::ago(3), QStringLiteral("gerade eben"));
    // The language applies to the whole process, and the other tests compare English texts.
    RuntimeText::use(RuntimeText::Language::english);
}

TEST(BackupWindowHeadline, TheFirstRowWhoseConditionHoldsDecides)
{
    const AmericanLocale american;
    const QDateTime now = backupAt("2025-06-10T12:00:00.000Z");
    // The defaults have automatic backups switched on, so this one needs no change.
    BackupService::Settings automatic;
    BackupService::Settings manual;
    manual.isAutomatic = false;
    BackupService::Settings fellBack;
    fellBack.lastFallbackReason = QStringLiteral("The disk is gone.");
    struct Case {
        const char *name;
        BackupService::Settings settings;
        std::optional<DatabaseBackup::Info> newest;
        BackupWindowContent::Headline expected;
    };
    // The rows follow the order of the decision: fallback, no backup, too old, fine. 604800
    // seconds are still green and 604801 are not, though both round to 7 days; that second also
    // moves the time from 12:00 to 11:59. A protected backup shows "protected" in place of its
    // record count, and a date in the future gives a negative age, which reads "just now".
    const QList<Case> cases = {
        {"a fallback wins, even over a fresh backup", fellBack, backup(now.addSecs(-60)),
         {QStringLiteral("exclamationmark.triangle.fill"), Tint::orange, QStringLiteral("The last copies are on this computer"),
          QStringLiteral("The chosen folder could not be reached: The disk is gone.")}},
        {"none yet, automatic", automatic, std::nullopt,
         {QStringLiteral("clock.badge.questionmark"), Tint::orange, QStringLiteral("No backup yet"),
          QStringLiteral("One is made automatically once something has changed.")}},
        {"none yet, by hand", manual, std::nullopt,
         {QStringLiteral("clock.badge.questionmark"), Tint::orange, QStringLiteral("No backup yet"),
          QStringLiteral("Automatic backups are switched off.")}},
        {"exactly a week old", automatic, backup(now.addSecs(-604800)),
         {QStringLiteral("checkmark.shield.fill"), Tint::green, QStringLiteral("Last backed up 7 days ago"),
          QStringLiteral("June 3, 2025 at 12:00 PM · 1,234 records")}},
        {"a second older than a week", automatic, backup(now.addSecs(-604801)),
         {QStringLiteral("clock.badge.exclamationmark"), Tint::orange, QStringLiteral("Last backed up 7 days ago"),
          QStringLiteral("June 3, 2025 at 11:59 AM · 1,234 records")}},
        {"a protected one, a minute ago", automatic, backup(now.addSecs(-60), 0, true, QString()),
         {QStringLiteral("checkmark.shield.fill"), Tint::green, QStringLiteral("Last backed up just now"),
          QStringLiteral("June 10, 2025 at 11:59 AM · protected")}},
        {"dated in the future", automatic, backup(now.addSecs(3600)),
         {QStringLiteral("checkmark.shield.fill"), Tint::green, QStringLiteral("Last backed up just now"),
          QStringLiteral("June 10, 2025 at 1:00 PM · 1,234 records")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The current time and zone are passed in, so the result depends on the arguments, the
        // locale and the interface language, but not on the machine's clock.
        const BackupWindowContent::Headline headline = BackupWindowContent::state(c.settings, c.newest, now, QTimeZone::utc());
        EXPECT_EQ(headline.symbol, c.expected.symbol);
        EXPECT_EQ(headline.tint, c.expected.tint);
        EXPECT_EQ(headline.headline, c.expected.headline);
        // ICU may join date and time with a narrow no-break space.
        EXPECT_EQ(QString(headline.detail).replace(QChar(0x202F), QLatin1Char(' ')), c.expected.detail);
    }
}

TEST(BackupWindowRows, RowsSayWhatIsKnownOfEachBackup)
{
    const AmericanLocale american;
    // Sizes are counted in decimal units: 2,400,000 bytes are 2.4 MB.
    EXPECT_EQ(BackupWindowContent::rowFacts(backup(backupAt("2025-06-10T12:00:00.000Z"))),
              (QStringList{QStringLiteral("1,234 records"), QStringLiteral("2.4 MB"), QStringLiteral("Version 3.1")}));
    // A placeholder of a package that cannot be read: protected, no version, so one separator only.
    DatabaseBackup::Info placeholder = backup(backupAt("2025-06-10T12:00:00.000Z"), 0, true, QString());
    // Small enough to be shown in plain bytes, without a unit prefix.
    placeholder.byteSize = 800;
    EXPECT_EQ(BackupWindowContent::rowFacts(placeholder),
              (QStringList{QStringLiteral("Password protected"), QStringLiteral("800 bytes")}));
    // The narrow no-break space that may stand before PM is replaced, so the comparison holds
    // whichever space the locale data uses.
    EXPECT_EQ(QString(BackupWindowContent::rowTitle(placeholder, QTimeZone::utc())).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("Jun 10, 2025, 12:00 PM"));
    // The same moment in another zone: Berlin is two hours ahead of UTC in June, so noon becomes
    // 2:00 PM.
    EXPECT_EQ(QString(BackupWindowContent::rowTitle(placeholder, QTimeZone("Europe/Berlin"))).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("Jun 10, 2025, 2:00 PM"));
}

TEST_F(BackupWindowContentTest, ReloadTakesBackupsSettingsAndThePasswordFromTheService)
{
    // The selection names a package that does not exist, to see what a reload does with it.
    content->selection = QStringLiteral("/gone");
    content->message = QStringLiteral("kept");
    // The backup, the password and the settings are all changed behind the content's back; it
    // learns of them through `reload()`.
    service->backUp();
    stored = QStringLiteral("mine");
    BackupService::Settings settings;
    settings.keep = 4;
    service->setSettings(settings);
    content->reload();
    // Stops the test when the list is empty, because the next line dereferences `newest()`.
    ASSERT_EQ(content->backups.size(), 1);
    EXPECT_EQ(content->newest()->name(), QStringLiteral("2025-06-10-120000.brevastolbackup"));
    EXPECT_EQ(content->settings.keep, 4);
    EXPECT_TRUE(content->hasOwnPassword);
    EXPECT_EQ(content->selection, QStringLiteral("/gone")) << "a selection that matches no row stays";
    EXPECT_EQ(content->message, QStringLiteral("kept"));
    // Without a chosen folder the standard one counts, and it is shown in two parts: its own name
    // and the path above it.
    EXPECT_EQ(content->folderName(), QStringLiteral("Backups"));
    EXPECT_EQ(content->folderParent(), folder.filePath(QStringLiteral("Support")));
    // With the selection gone, restoring does nothing.
    content->restoreSelected();
    // Neither a question nor a restore may follow, because the selection has to match a listed
    // backup first.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(restored.isEmpty());
}

TEST_F(BackupWindowContentTest, BackUpNowShowsItsWorkThenItsOutcome)
{
    content->message = QStringLiteral("an older message");
    content->problem = QStringLiteral("an older problem");
    // This only marks the work as begun, clears the problem and queues the backup, so a window has
    // the chance to show that it is busy before the copying starts.
    content->backUpNow();
    EXPECT_TRUE(content->isWorking);
    EXPECT_FALSE(content->problem) << "cleared as it starts";
    // The second value tells whether the text is a problem. While the work waits, the older
    // message is still the one shown.
    EXPECT_EQ(content->status(), std::pair(QStringLiteral("an older message"), false));
    EXPECT_TRUE(QDir(service->standardFolder()).isEmpty()) << "the backup waits for the current event";
    runQueued();
    EXPECT_FALSE(content->isWorking);
    // No record was ever saved, so the count is 0; the backup is made all the same.
    EXPECT_EQ(content->message, QStringLiteral("0 records copied."));
    EXPECT_EQ(content->backups.size(), 1);

    // A failure sets the problem, which hides the message.
    QDir(service->standardFolder()).removeRecursively();
    // A file now occupies the path of the folder, so creating the folder fails and the backup with
    // it.
    folder.writeFile(QStringLiteral("Support/Backups"), "a file in the folder's place");
    content->backUpNow();
    runQueued();
    EXPECT_FALSE(content->isWorking);
    EXPECT_EQ(content->status()->second, true);
    EXPECT_TRUE(content->status()->first.startsWith(QStringLiteral("The folder “")));
    // The message of the earlier success is still stored, but `status()` prefers the problem, so
    // it is not shown.
    EXPECT_EQ(content->message, QStringLiteral("0 records copied."));
    // The package itself was removed above, so a reload would have emptied the list.
    EXPECT_EQ(content->backups.size(), 1) << "a failure does not reload";

    // A content that is gone before its turn does nothing.
    content->backUpNow();
    // The queued work outlives the content here. It must notice that when its turn comes and leave
    // the destroyed object alone.
    content.reset();
    runQueued();
}

TEST_F(BackupWindowContentTest, RestoringAsksWhatItMustAndNothingMore)
{
    clock = backupAt("2025-06-10T12:00:00.000Z");
    const DatabaseBackup::Info plain = service->backUp();
    // Package names carry whole seconds, so each backup needs a second of its own to get its own
    // name.
    clock = clock.addSecs(1);
    // The password is passed directly and the keyring stays empty. Without a folder or path the
    // backup is a dated one in the chosen folder.
    const DatabaseBackup::Info mine = service->backUp(std::nullopt, QStringLiteral("own"));
    clock = clock.addSecs(1);
    const DatabaseBackup::Info foreign = service->backUp(std::nullopt, QStringLiteral("elsewhere"));
    content->reload();
    ASSERT_EQ(content->backups.size(), 3);

    struct Case {
        const char *name;
        QString package;
        std::optional<QString> own;
        std::optional<QString> typed;
        bool confirms;
        QStringList asked;
        QStringList restored;
    };
    // An unprotected package only needs the confirmation, and a protected one that the stored
    // password opens is no different. Otherwise the password is asked for first; cancelling that
    // ends it before the confirmation. What is typed is handed on unchecked: "typed" does not
    // match the "elsewhere" that protects the package, and even an empty text goes through.
    const QList<Case> cases = {
        {"unprotected", plain.url, std::nullopt, std::nullopt, true, {QStringLiteral("confirm")},
         {plain.url + QStringLiteral(" (none)")}},
        {"unprotected, cancelled", plain.url, std::nullopt, std::nullopt, false, {QStringLiteral("confirm")}, {}},
        {"opened by the own password", mine.url, QStringLiteral("own"), std::nullopt, true, {QStringLiteral("confirm")},
         {mine.url + QStringLiteral(" own")}},
        {"not opened by the own password", foreign.url, QStringLiteral("own"), QStringLiteral("typed"), true,
         {QStringLiteral("password"), QStringLiteral("confirm")}, {foreign.url + QStringLiteral(" typed")}},
        {"no own password, an empty one typed", mine.url, std::nullopt, QString(), true,
         {QStringLiteral("password"), QStringLiteral("confirm")}, {mine.url + QStringLiteral(" ")}},
        {"password question cancelled", mine.url, std::nullopt, std::nullopt, true, {QStringLiteral("password")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        restored.clear();
        // The content is not reloaded between the cases, so the stored password has to be looked
        // up when a restore is asked for.
        stored = c.own;
        typedPassword = c.typed;
        confirms = c.confirms;
        content->selection = c.package;
        // All questions are asked and answered within this call; nothing is queued, so the results
        // can be compared at once.
        content->restoreSelected();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(restored, c.restored);
    }
}

TEST_F(BackupWindowContentTest, PasswordsAreCheckedAndARefusingKeyringIsTold)
{
    content->message = QStringLiteral("earlier");
    struct Case {
        const char *name;
        std::optional<std::pair<QString, QString>> typed;
        std::optional<QString> problem;
        std::optional<QString> stored;
    };
    const QString mismatch = QStringLiteral("The two passwords are not the same — nothing was changed.");
    const QString empty = QStringLiteral("An empty password protects nothing — nothing was changed.");
    // Equality is checked before emptiness: "a" with an empty repetition is a mismatch, and only
    // two empty texts give the message about emptiness. Nothing is trimmed, so "a " and "a"
    // differ. Cancelling reports no problem at all.
    const QList<Case> cases = {
        {"cancelled", std::nullopt, std::nullopt, std::nullopt},
        {"different", std::pair(QStringLiteral("a"), QStringLiteral("b")), mismatch, std::nullopt},
        {"one of them empty", std::pair(QStringLiteral("a"), QString()), mismatch, std::nullopt},
        {"not trimmed", std::pair(QStringLiteral("a "), QStringLiteral("a")), mismatch, std::nullopt},
        {"both empty", std::pair(QString(), QString()), empty, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a problem left over from the case before cannot pass for the
        // new one.
        content->problem.reset();
        newPassword = c.typed;
        content->setOwnPassword();
        EXPECT_EQ(content->problem, c.problem);
        EXPECT_EQ(stored, c.stored);
        // A refused or cancelled change does not touch the message of an earlier action.
        EXPECT_EQ(content->message, QStringLiteral("earlier"));
    }

    newPassword = std::pair(QStringLiteral("   "), QStringLiteral("   "));
    content->setOwnPassword();
    EXPECT_EQ(stored, QStringLiteral("   ")) << "spaces are a password";
    EXPECT_FALSE(content->problem);
    EXPECT_EQ(content->message, QStringLiteral("New copies are protected by the password. Existing ones keep what protected them."));
    // The content has noticed the new password without the test calling `reload()`.
    EXPECT_TRUE(content->hasOwnPassword);

    // A keyring that refuses leaves the stored password and says so; success is never claimed.
    keyringRefuses = true;
    newPassword = std::pair(QStringLiteral("new"), QStringLiteral("new"));
    // Emptied first, so a message that appears after the refused attempt could only come from that
    // attempt.
    content->message.reset();
    content->setOwnPassword();
    ASSERT_TRUE(content->problem);
    EXPECT_TRUE(content->problem->startsWith(QStringLiteral("The backup password could not be stored in the keyring: No keyring")));
    EXPECT_FALSE(content->message);
    // Still the three spaces stored above, not "new".
    EXPECT_EQ(stored, QStringLiteral("   "));
    // Removing goes through the same refusing keyring; the new problem takes the place of the one
    // about storing.
    content->removeOwnPassword();
    EXPECT_TRUE(content->problem->startsWith(QStringLiteral("The backup password could not be removed")));
    EXPECT_EQ(stored, QStringLiteral("   "));

    keyringRefuses = false;
    // Once the keyring works again, a successful removal also clears the problem that the refusals
    // left.
    content->removeOwnPassword();
    EXPECT_FALSE(stored);
    EXPECT_FALSE(content->problem);
    EXPECT_EQ(content->message, QStringLiteral("New copies use the application's own key again."));
    EXPECT_FALSE(content->hasOwnPassword);
}

TEST_F(BackupWindowContentTest, FolderChoiceAndSettingsGoToTheService)
{
    // The number "1,500" below is only read as 1500 in a locale that groups digits with a comma.
    const AmericanLocale american;
    content->message = QStringLiteral("earlier");
    chosenFolder.reset();
    content->chooseFolder();
    EXPECT_EQ(content->message, QStringLiteral("earlier")) << "cancelling changes nothing";

    // The database file lies in this folder, so the service refuses it. The refusal is shown as a
    // problem, and the earlier message stays stored.
    chosenFolder = folder.filePath(QStringLiteral("data"));
    content->chooseFolder();
    EXPECT_TRUE(content->problem->startsWith(QStringLiteral("That is the folder the database file itself is in.")));
    EXPECT_EQ(content->message, QStringLiteral("earlier"));

    chosenFolder = folder.filePath(QStringLiteral("Elsewhere"));
    content->chooseFolder();
    EXPECT_FALSE(content->problem);
    // An accepted folder clears the message as well as the problem, and the new folder name is the
    // only sign of success.
    EXPECT_FALSE(content->message);
    EXPECT_EQ(content->folderName(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(service->settings().folderPath, folder.filePath(QStringLiteral("Elsewhere")));

    // Each row names the text, whether it is taken and the number in force afterwards. 0 and -7
    // are taken but raised to 1. Words, fractions and an empty text are refused and leave the 1500
    // of the row before, so the order of the rows matters.
    const QList<std::tuple<const char *, bool, std::int64_t>> numbers = {
        {"0", true, 1}, {"-7", true, 1}, {"1", true, 1}, {"500", true, 500}, {"1,500", true, 1500},
        {"many", false, 1500}, {"2.5", false, 1500}, {"", false, 1500}};
    for (const auto &[text, taken, keep] : numbers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(content->commitKeep(QString::fromUtf8(text)), taken);
        EXPECT_EQ(service->settings().keep, keep);
    }
    content->setAutomatic(false);
    // Read afresh from the service, to see that switching automatic backups off did not write back
    // an older or a default folder. This local hides the fixture's `stored`, the password.
    const BackupService::Settings stored = service->settings();
    EXPECT_FALSE(stored.isAutomatic);
    EXPECT_EQ(stored.folderPath, folder.filePath(QStringLiteral("Elsewhere"))) << "the rest is carried along";
}


// Showing the folder is the desktop's business; without a desktop the window says so.
TEST_F(BackupWindowContentTest, ShowingTheFolderAsksTheDesktop)
{
    // Only `openFile` notes its path and reports success; the other ways to open or show something
    // answer false. If the content used one of those, the list would stay empty and the test would
    // fail.
    class RecordingDesktop final : public DesktopHost {
    public:
        QStringList opened;
        bool openURL(const QUrl &) override { return false; }
        bool openFile(const QString &path) override { opened.append(path); return true; }
        bool revealFile(const QString &) override { return false; }
        QString clipboardText() override { return {}; }
        void setClipboardText(const QString &) override {}
        void beep() override {}
    };
    // No desktop host has been installed yet, so the call has to end in a message.
    content->showFolder();
    EXPECT_EQ(content->problem,
              QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop."));

    auto desktop = std::make_shared<RecordingDesktop>();
    installDesktopHost(desktop);
    // The host is installed for the whole process. The guard takes it out again on every way out
    // of the test, so later tests do not find it.
    const auto restore = qScopeGuard([] { installDesktopHost(nullptr); });
    // The problem of the first attempt is removed, so the check after the second one speaks of
    // that attempt alone.
    content->problem.reset();
    content->showFolder();
    EXPECT_FALSE(content->problem);
    EXPECT_EQ(desktop->opened, QStringList{service->chosenFolder()});
}

} // namespace brevastol::test
