/*
 * Checks how a release feed is read and how the update check turns it into a verdict, an outcome
 * and stored settings. Small builders make a feed and the release expected from it, and
 * checkAgainst() runs one check against a local server and waits for its callback. Most tests are
 * tables whose rows name themselves when they fail. The verdict says what is on offer, the outcome
 * says how the check ended, and a skipped build is kept in the settings, so the tests look at
 * these separately.
 */
#include "PreferencesTestSupport.h"
#include "preferences/UpdateCheck.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimeZone>
#include <QSignalSpy>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Release = UpdateCheck::Release;
using Kind = UpdateCheck::Outcome::Kind;

// Holds just the members a release cannot do without. JSON numbers are doubles here, which keep
// whole numbers exact up to 2^53, far above the builds used.
QJsonObject latest(qint64 build)
{
    return {{QStringLiteral("version"), QStringLiteral("2.0")},
            {QStringLiteral("build"), double(build)},
            {QStringLiteral("released"), QStringLiteral("2026-11-30")}};
}

QJsonObject feed(const QJsonObject &latestRelease)
{
    return {{QStringLiteral("latest"), latestRelease}};
}

QByteArray document(const QJsonObject &latestRelease)
{
    return QJsonDocument(feed(latestRelease)).toJson(QJsonDocument::Compact);
}

// The release that latest() of the same build should parse to: its date becomes midnight UTC and
// the optional members stay at their defaults. Change the version or the date in both functions
// together, or the comparisons fail.
Release minimal(qint64 build)
{
    Release release;
    release.version = QStringLiteral("2.0");
    release.build = build;
    release.released = QDateTime(QDate(2026, 11, 30), QTime(0, 0), Qt::UTC);
    return release;
}

// Runs a check against the server and waits for its end; how it ended.
std::optional<UpdateCheck::Outcome> checkAgainst(UpdateCheck &updates, const CannedHttpServer &server)
{
    std::optional<UpdateCheck::Outcome> outcome;
    updates.check(QUrl(server.address() + QStringLiteral("/updates.json")),
                  [&outcome](const UpdateCheck::Outcome &ended) { outcome = ended; });
    // An EXPECT because ASSERT macros return without a value and so do not compile in a function
    // that returns one. The caller gets an empty optional when the wait runs out.
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); })) << "the check did not end";
    return outcome;
}

} // namespace

TEST(UpdateRelease, ParsesTheRequiredMembersAndDropsMalformedOptionalOnes)
{
    QJsonObject full = latest(58);
    full.insert(QStringLiteral("headline"), QStringLiteral("Faster lists"));
    full.insert(QStringLiteral("summary"), QStringLiteral("A paragraph."));
    full.insert(QStringLiteral("highlights"), QJsonArray{QStringLiteral("One"), QStringLiteral("Two")});
    full.insert(QStringLiteral("notes"), QStringLiteral("https://brevastol.app/notes/58"));
    full.insert(QStringLiteral("download"), QStringLiteral("https://brevastol.app/get/58"));
    full.insert(QStringLiteral("sizeBytes"), 48500000.0);
    // A member the parser does not know must not spoil the release, so a later feed can add some.
    full.insert(QStringLiteral("unknown"), QStringLiteral("ignored"));
    Release fullRelease = minimal(58);
    fullRelease.headline = QStringLiteral("Faster lists");
    fullRelease.summary = QStringLiteral("A paragraph.");
    fullRelease.highlights = {QStringLiteral("One"), QStringLiteral("Two")};
    fullRelease.notes = QUrl(QStringLiteral("https://brevastol.app/notes/58"));
    fullRelease.download = QUrl(QStringLiteral("https://brevastol.app/get/58"));
    fullRelease.sizeBytes = 48500000;

    // insert() replaces a member that is already there, so the same helper adds a bad optional
    // member and spoils a required one.
    const auto with = [](const QString &member, const QJsonValue &value) {
        QJsonObject object = latest(58);
        object.insert(member, value);
        return document(object);
    };
    const auto without = [](const QString &member) {
        QJsonObject object = latest(58);
        object.remove(member);
        return document(object);
    };
    struct Case {
        const char *name;
        QByteArray document;
        std::optional<Release> release;
    };
    // A bad optional member costs only itself: the row still expects minimal(58). Highlights are
    // kept or dropped as a whole, so a list of "One" and 2 does not leave "One" behind. A required
    // member that is missing or malformed gives no release at all, even when the others are good.
    const Case cases[] = {
        {"every member", QJsonDocument(feed(full)).toJson(), fullRelease},
        {"only the required members", document(latest(58)), minimal(58)},
        {"highlights with a number", with(QStringLiteral("highlights"), QJsonArray{QStringLiteral("One"), 2}), minimal(58)},
        {"highlights as a text", with(QStringLiteral("highlights"), QStringLiteral("One")), minimal(58)},
        {"notes that are no address", with(QStringLiteral("notes"), QStringLiteral("not a url at all ::")), minimal(58)},
        // The addresses go to the browser: only https is taken.
        {"download over plain http", with(QStringLiteral("download"), QStringLiteral("http://brevastol.app/get")), minimal(58)},
        {"download as a file", with(QStringLiteral("download"), QStringLiteral("file:///etc/passwd")), minimal(58)},
        {"notes as a number", with(QStringLiteral("notes"), 3), minimal(58)},
        {"size as a text", with(QStringLiteral("sizeBytes"), QStringLiteral("48500000")), minimal(58)},
        {"size with a fraction", with(QStringLiteral("sizeBytes"), 1.5), minimal(58)},
        {"headline as a number", with(QStringLiteral("headline"), 7), minimal(58)},
        {"build as a string", with(QStringLiteral("build"), QStringLiteral("58")), std::nullopt},
        {"build with a fraction", with(QStringLiteral("build"), 58.5), std::nullopt},
        {"released with a time", with(QStringLiteral("released"), QStringLiteral("2026-11-30T10:00:00Z")), std::nullopt},
        {"released on no day", with(QStringLiteral("released"), QStringLiteral("2026-02-30")), std::nullopt},
        {"no version", without(QStringLiteral("version")), std::nullopt},
        {"no build", without(QStringLiteral("build")), std::nullopt},
        {"no released", without(QStringLiteral("released")), std::nullopt},
        {"latest as an array", QByteArray(R"({"latest": []})"), std::nullopt},
        {"no latest", QByteArray(R"({"newest": {}})"), std::nullopt},
        {"top level an array", QByteArray(R"([{"latest": {}}])"), std::nullopt},
        {"not JSON", QByteArray("<html>503</html>"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Release::parse(c.document), c.release) << c.name;
}

TEST(UpdateCheck, BuildNumbersAreWholeDecimalNumbersOrZero)
{
    // 9223372036854775807 is the largest qint64; one more overflows and gives 0. A sign is taken,
    // but spaces, hexadecimal and a sign alone are not. A result of 0 can therefore mean the text
    // "0" or a text that is no number.
    const std::pair<const char *, qint64> cases[] = {
        {"57", 57}, {"+57", 57}, {"-3", -3}, {"0", 0}, {"9223372036854775807", 9223372036854775807LL},
        {"1.2.3", 0}, {"", 0}, {" 57", 0}, {"57 ", 0}, {"9223372036854775808", 0}, {"+", 0}, {"0x10", 0},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(UpdateCheck::buildNumber(QString::fromUtf8(text)), number) << text;
    // This build's own number is a whole number fixed when it was built.
    EXPECT_GT(UpdateCheck::installedBuild(), 0);
}

TEST(UpdateCheck, TheSwitchCountsAsOffOnlyWhenItSaysFalse)
{
    // A settings file may return a bool as text, so the word "false" has to count like the bool.
    // Everything else leaves the checks on, including "no" and the number 0, which a plain
    // conversion to bool would take as off.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(), true}, {QVariant(true), true}, {QVariant(false), false},
        {QVariant(QStringLiteral("false")), false}, {QVariant(QStringLiteral("no")), true}, {QVariant(0), true},
    };
    for (const auto &[stored, enabled] : cases) {
        // A new fixture in each round points the settings at a fresh folder, so a value stored for
        // one case does not reach the next.
        PreferencesFixture fixture;
        // An invalid QVariant stands for nothing stored, so nothing is written for that case.
        if (stored.isValid())
            PreferencesFixture::store(UpdateCheck::enabledKey, stored);
        UpdateCheck updates;
        EXPECT_EQ(updates.isEnabled(), enabled) << stored.toString().toStdString();
        EXPECT_EQ(updates.verdict(), UpdateCheck::Verdict::upToDate());
    }
    PreferencesFixture fixture;
    UpdateCheck updates;
    QSignalSpy changes(&updates, &UpdateCheck::isEnabledChanged);
    // Every assignment is stored, even one that changes nothing.
    updates.setIsEnabled(true);
    EXPECT_EQ(PreferencesFixture::stored(UpdateCheck::enabledKey).toString(), QStringLiteral("true"));
    EXPECT_EQ(changes.count(), 0);
    // The signal follows real changes only: true to true above left the count at 0, and true to
    // false brings it to 1.
    updates.setIsEnabled(false);
    EXPECT_EQ(PreferencesFixture::stored(UpdateCheck::enabledKey).toString(), QStringLiteral("false"));
    EXPECT_EQ(changes.count(), 1);
}

TEST(UpdateCheck, TheVerdictAgainstTheFeed)
{
    // The builds in the table are counted from the installed one, so the cases stay right when the
    // program's own build number rises.
    const qint64 installed = UpdateCheck::installedBuild();
    struct Case {
        const char *name;
        CannedAnswer answer;
        // The build the user chose to skip; 0 stands for none.
        qint64 dismissed;
        bool enabled;
        // The verdict before the check.
        std::optional<Release> before;
        std::optional<Release> after;
        Kind outcome;
        // Whether the server should see a request at all, which the verdict alone cannot tell.
        bool asks;
    };
    QJsonObject buildAsText = latest(installed + 1);
    buildAsText.insert(QStringLiteral("build"), QString::number(installed + 1));
    QJsonObject releasedWithTime = latest(installed + 1);
    releasedWithTime.insert(QStringLiteral("released"), QStringLiteral("2026-11-30 12:00"));
    // With 57 installed, a feed at 57 offers nothing, 58 is offered, and 56 withdraws an earlier
    // offer of 58. With 58 skipped, 58 is not offered but 59 is. A failed check withdraws a
    // standing offer too, as the 404 row shows, while a check that is switched off leaves it
    // untouched.
    const Case cases[] = {
        {"the same build", CannedAnswer::json(feed(latest(installed))), 0, true, std::nullopt, std::nullopt, Kind::answered,
         true},
        {"one higher", CannedAnswer::json(feed(latest(installed + 1))), 0, true, std::nullopt, minimal(installed + 1),
         Kind::answered, true},
        {"an older build takes back an offer", CannedAnswer::json(feed(latest(installed - 1))), 0, true,
         minimal(installed + 1), std::nullopt, Kind::answered, true},
        {"a skipped build", CannedAnswer::json(feed(latest(installed + 1))), installed + 1, true, std::nullopt, std::nullopt,
         Kind::answered, true},
        // A skipped build leaves an offer standing.
        {"a skipped build after an offer", CannedAnswer::json(feed(latest(installed + 1))), installed + 1, true,
         minimal(installed + 2), minimal(installed + 2), Kind::answered, true},
        {"one above the skipped build", CannedAnswer::json(feed(latest(installed + 2))), installed + 1, true, std::nullopt,
         minimal(installed + 2), Kind::answered, true},
        {"404 with a valid body", CannedAnswer::json(feed(latest(installed + 1)), 404), 0, true, minimal(installed + 1),
         std::nullopt, Kind::failed, true},
        {"500 with a valid body", CannedAnswer::json(feed(latest(installed + 1)), 500), 0, true, std::nullopt, std::nullopt,
         Kind::failed, true},
        {"build as a string", CannedAnswer::json(feed(buildAsText)), 0, true, std::nullopt, std::nullopt, Kind::failed, true},
        {"released with a time", CannedAnswer::json(feed(releasedWithTime)), 0, true, std::nullopt, std::nullopt,
         Kind::failed, true},
        {"an answer cut short", CannedAnswer::of(CannedAnswer::Kind::cutBody), 0, true, std::nullopt, std::nullopt,
         Kind::failed, true},
        {"switched off", CannedAnswer::json(feed(latest(installed + 1))), 0, false, minimal(installed + 3),
         minimal(installed + 3), Kind::switchedOff, false},
    };
    for (const Case &c : cases) {
        PreferencesFixture fixture;
        // A new server for each case, so its list of requests starts empty and the count below
        // belongs to this case alone.
        CannedHttpServer server;
        server.enqueue(c.answer);
        PreferencesFixture::store(UpdateCheck::dismissedBuildKey, c.dismissed);
        UpdateCheck updates;
        // Puts the earlier offer in place by hand, so the check starts from a known verdict
        // without a first request that would be counted.
        updates.setVerdict({c.before});
        updates.setIsEnabled(c.enabled);

        const std::optional<UpdateCheck::Outcome> outcome = checkAgainst(updates, server);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->kind, c.outcome) << c.name;
        // A reason is there exactly when the check failed; an answered or switched-off check must
        // leave it empty.
        EXPECT_EQ(outcome->kind == Kind::failed, !outcome->reason.isEmpty()) << c.name;
        EXPECT_EQ(updates.verdict().available, c.after) << c.name;
        const QList<ReceivedRequest> requests = server.requests();
        // An ASSERT because the checks below take the first request, which must not be done on an
        // empty list.
        ASSERT_EQ(requests.size(), c.asks ? 1 : 0) << c.name;
        if (c.asks) {
            // A plain GET of the address and nothing of the program's own.
            EXPECT_EQ(requests.first().method, QByteArray("GET")) << c.name;
            EXPECT_EQ(requests.first().path, QByteArray("/updates.json")) << c.name;
            EXPECT_TRUE(requests.first().body.isEmpty()) << c.name;
            EXPECT_FALSE(requests.first().hasHeader("authorization")) << c.name;
            EXPECT_FALSE(requests.first().hasHeader("cookie")) << c.name;
        }
    }
}

TEST(UpdateCheck, FailuresSayWhy)
{
    PreferencesFixture fixture;
    {
        CannedHttpServer server;
        // The body is a release that would parse, so the reason has to come from the status and
        // not from the content.
        server.enqueue(CannedAnswer::json(feed(latest(1)), 404));
        UpdateCheck updates;
        EXPECT_EQ(checkAgainst(updates, server)->reason, QStringLiteral("The feed answered with the status 404."));
    }
    {
        CannedHttpServer server;
        // The opposite case: the status is fine and the body is no JSON, as when a maintenance
        // page stands in for the feed.
        server.enqueue(CannedAnswer::raw(200, "<html>maintenance</html>"));
        UpdateCheck updates;
        EXPECT_EQ(checkAgainst(updates, server)->reason, QStringLiteral("Its answer holds no release that can be read."));
    }
    {
        // A feed that never answers ends with the transfer limit.
        CannedHttpServer server;
        server.enqueue(CannedAnswer::of(CannedAnswer::Kind::silence));
        UpdateCheck updates;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(checkAgainst(updates, server)->reason, QStringLiteral("The feed did not answer within 6 seconds."));
        // The limit is 6 seconds. The lower bound shows that the check really waited and did not
        // fail at once for another reason; the upper one leaves room for a busy machine. The wait
        // in checkAgainst() has to last longer than the limit.
        EXPECT_GE(clock.elapsed(), 5500);
        EXPECT_LT(clock.elapsed(), 9000);
    }
    {
        // Nobody listens at the address.
        UpdateCheck updates;
        std::optional<UpdateCheck::Outcome> outcome;
        updates.check(QUrl(QStringLiteral("http://127.0.0.1:1/updates.json")),
                      [&outcome](const UpdateCheck::Outcome &ended) { outcome = ended; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->kind, Kind::failed);
        // Only that there is a reason is checked, since the wording of a refused connection is not
        // fixed here.
        EXPECT_FALSE(outcome->reason.isEmpty());
    }
    // Without a feed nothing is asked, and the check says so at once.
    UpdateCheck updates;
    std::optional<UpdateCheck::Outcome> outcome;
    updates.check(QUrl(), [&outcome](const UpdateCheck::Outcome &ended) { outcome = ended; });
    // There is no wait before this line: the callback has to run inside check(), or the outcome
    // would still be empty.
    EXPECT_EQ(outcome, (UpdateCheck::Outcome{Kind::noFeed, {}}));
}

TEST(UpdateCheck, SkippingRecordsTheOfferedBuild)
{
    PreferencesFixture fixture;
    UpdateCheck updates;
    QSignalSpy changes(&updates, &UpdateCheck::verdictChanged);
    updates.skipThisVersion();
    // Skipping with nothing on offer has to leave the setting absent, not write a 0, and must not
    // announce a change.
    EXPECT_FALSE(PreferencesFixture::stored(UpdateCheck::dismissedBuildKey).isValid());
    EXPECT_EQ(changes.count(), 0);

    updates.setVerdict(UpdateCheck::Verdict::offering(minimal(58)));
    updates.setVerdict(UpdateCheck::Verdict::offering(minimal(58)));
    // The second verdict equals the first by value, so two calls give one signal.
    EXPECT_EQ(changes.count(), 1);
    updates.skipThisVersion();
    // Skipping stores the offered build, 58, and withdraws the offer, which is the second change
    // counted below.
    EXPECT_EQ(updates.dismissedBuild(), 58);
    EXPECT_EQ(updates.verdict(), UpdateCheck::Verdict::upToDate());
    EXPECT_EQ(changes.count(), 2);
}
