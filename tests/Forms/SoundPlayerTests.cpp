// Which sound a name means, the sentences of names that mean none, the gap between
// sounds and waiting for a sound's end, over a loudspeaker that plays nothing.

#include "FakeSoundOutput.h"
#include "Forms/Application/SoundPlayer.h"
#include "Support/BrevastolError.h"

#include <QMap>
#include <QTimer>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest()
    {
        // The loudspeaker starts out knowing every sound the player lists; a test removes one to
        // make the two disagree.
        output->systemSounds = QSet<QString>(SoundPlayer::systemSounds().cbegin(), SoundPlayer::systemSounds().cend());
        // Time moves only when a test adds to now, so the gap between two sounds is exact however
        // slowly the test runs.
        player.setClock([this] { return now; });
    }

    std::optional<SoundPlayer::Source> source(const QString &name) const { return player.source(name); }
    static SoundPlayer::Source asset(const QString &name) { return {SoundPlayer::Source::Kind::asset, name}; }
    static SoundPlayer::Source system(const QString &name) { return {SoundPlayer::Source::Kind::system, name}; }

    // The error play throws for the name, or nothing.
    std::optional<BrevastolError> failure(const QString &name)
    {
        // The answer of play is dropped, so nothing returned means only that it did not throw, not
        // that a sound started.
        try {
            player.play(name, false);
        } catch (const BrevastolError &error) {
            return error;
        }
        return std::nullopt;
    }

    QMap<QString, QByteArray> assets;
    double now = 100;
    // Declared before player, whose initialiser takes it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<FakeSoundOutput> output = std::make_shared<FakeSoundOutput>();
    // The lookup reads assets at each call, so tests may fill the map after the player has been
    // built.
    SoundPlayer player{output, [this](const QString &name) -> std::optional<QByteArray> {
                           return assets.contains(name) ? std::optional(assets.value(name)) : std::nullopt;
                       }};
};

TEST_F(SoundPlayerTest, NamesFindAssetsFirstThenTheSystemsSounds)
{
    assets = {{QStringLiteral("chime.aiff"), "aiff"}, {QStringLiteral("chime.wav"), "wav"},
              {QStringLiteral("bell.mp3"), "mp3"},     {QStringLiteral("Glass"), "own glass"},
              {QStringLiteral("notes.txt"), "text"}};
    // A bare name tries extensions, and chime finds the .aiff although a .wav lies beside it. The
    // project's own Glass wins over the system's. System names match in any case and come back in
    // the system's spelling: SUBMARINE gives Submarine.
    const struct {
        QString name;
        std::optional<SoundPlayer::Source> found;
    } cases[] = {
        {QStringLiteral("chime"), asset(QStringLiteral("chime.aiff"))},
        {QStringLiteral("chime.wav"), asset(QStringLiteral("chime.wav"))},
        {QStringLiteral("bell"), asset(QStringLiteral("bell.mp3"))},
        // A name with an extension is looked up only as written.
        {QStringLiteral("chime.aif"), std::nullopt},
        {QStringLiteral("Glass"), asset(QStringLiteral("Glass"))},
        {QStringLiteral("ping"), system(QStringLiteral("Ping"))},
        {QStringLiteral("SUBMARINE"), system(QStringLiteral("Submarine"))},
        {QStringLiteral("Tink"), system(QStringLiteral("Tink"))},
        {QStringLiteral("Trumpet"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &each : cases)
        EXPECT_EQ(source(each.name), each.found) << each.name.toStdString();
}

TEST_F(SoundPlayerTest, TheSentencesOfNamesThatMeanNoSound)
{
    assets = {{QStringLiteral("fanfare.wav"), "not a sound"}};
    output->unplayableBytes = {"not a sound"};
    // Frog stays in the player's own list but is gone from the loudspeaker, so the name is
    // recognised and fails only there.
    output->systemSounds.remove(QStringLiteral("Frog"));

    const std::optional<BrevastolError> missing = failure(QStringLiteral("Trumpet"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->englishMessage(), QStringLiteral("There is no sound called “Trumpet”."));
    EXPECT_EQ(missing->technicalDetail(),
              QStringLiteral("Put a sound file in the project's assets, or use one of the system's own: Basso, Blow, "
                             "Bottle, Frog, Funk, Glass, Hero, Morse, Ping, Pop, Purr, Sosumi, Submarine, Tink."));

    // The sentence uses the listed spelling, Frog, not the frog that was asked for.
    const std::optional<BrevastolError> unknown = failure(QStringLiteral("frog"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->englishMessage(), QStringLiteral("The system has no sound called “Frog” on this computer."));
    EXPECT_EQ(unknown->technicalDetail(), missing->technicalDetail());

    // The bare name finds the asset first, so the sentence can give its full name, fanfare.wav.
    const std::optional<BrevastolError> unplayable = failure(QStringLiteral("fanfare"));
    ASSERT_TRUE(unplayable);
    EXPECT_EQ(unplayable->englishMessage(),
              QStringLiteral("“fanfare.wav” is in this project, but it is not a sound that can be played."));
    EXPECT_EQ(unplayable->technicalDetail(),
              QStringLiteral("AIFF, CAF, M4A, WAV and MP3 work. A file renamed to .aiff is still whatever it was."));
    EXPECT_TRUE(output->playingNames().isEmpty());
}

TEST_F(SoundPlayerTest, ASoundTooSoonAfterTheLastIsDroppedAndCounted)
{
    EXPECT_TRUE(player.play(QStringLiteral("Glass"), false));
    // Glass started at 100 and this is 100.05, inside the default gap. The later step of 0.1
    // brings the clock to 100.15, where Ping may start.
    now += 0.05;
    EXPECT_FALSE(player.play(QStringLiteral("Ping"), false));
    EXPECT_EQ(player.droppedForBeingTooSoon(), 1);
    EXPECT_EQ(output->playingNames(), QStringList{QStringLiteral("Glass")});
    // A name that means nothing is refused even when it comes too soon.
    EXPECT_TRUE(failure(QStringLiteral("Trumpet")));
    // Beeps know no gap and are not counted.
    player.beep();
    player.beep();
    EXPECT_EQ(output->calls.count(QStringLiteral("beep")), 2);
    // Still one: neither the refused Trumpet nor the two beeps added to it.
    EXPECT_EQ(player.droppedForBeingTooSoon(), 1);

    now += 0.1;
    EXPECT_TRUE(player.play(QStringLiteral("Ping"), false));
    // With no gap, Pop starts at the very clock reading at which Ping did.
    player.minimumGap = 0;
    EXPECT_TRUE(player.play(QStringLiteral("Pop"), false));
    EXPECT_EQ(output->playingNames(), (QStringList{QStringLiteral("Glass"), QStringLiteral("Ping"), QStringLiteral("Pop")}));

    // A sound that does not start answers false and is let go.
    output->refusedToStart = {QStringLiteral("Hero")};
    EXPECT_FALSE(player.play(QStringLiteral("Hero"), false));
    EXPECT_EQ(player.playing().size(), 3);
    // The player learns of each end from the loudspeaker and lets its sounds go, so its list
    // empties without another call.
    output->finishAll();
    EXPECT_TRUE(player.playing().isEmpty());
}

TEST_F(SoundPlayerTest, WaitingEndsWithTheSoundOrAfterTheLongestWait)
{
    // The sound ends while the player waits: the application's events go on meanwhile.
    bool ranMeanwhile = false;
    // A timer of zero fires only once events are processed, and here that happens inside play. Its
    // callback ends the sound, which in turn lets the waiting call return.
    QTimer::singleShot(0, [&] {
        ranMeanwhile = true;
        output->finishAll();
    });
    EXPECT_TRUE(player.play(QStringLiteral("Submarine"), true));
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_TRUE(player.playing().isEmpty());

    // A sound longer than the longest wait plays on after the call has answered.
    now += 1;
    // The test's clock stands still during the call, yet play returns, so this limit runs on real
    // time and not on now.
    player.longestWait = 0.05;
    EXPECT_TRUE(player.play(QStringLiteral("Purr"), true));
    EXPECT_EQ(output->playingNames(), QStringList{QStringLiteral("Purr")});
}

TEST_F(SoundPlayerTest, WithoutALoudspeakerNothingStarts)
{
    // The name is still resolved without a loudspeaker: Glass is known and answers false even when
    // asked to wait, while Trumpet throws as usual. A beep passes silently.
    SoundPlayer silent(nullptr, [](const QString &) { return std::nullopt; });
    EXPECT_FALSE(silent.play(QStringLiteral("Glass"), true));
    EXPECT_THROW(silent.play(QStringLiteral("Trumpet"), false), BrevastolError);
    silent.beep();
}

} // namespace
} // namespace brevastol::test
