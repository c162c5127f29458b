// The loudspeaker over QtMultimedia: which bytes count as a sound, where the named alert
// sounds come from, and one real playback where the machine has an audio device.

#include "Forms/Application/SoundPlayer.h"
#include "Forms/Views/FormWindows/MultimediaSoundOutput.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Checks the sound output from bytes to playback: recognising a format, loading a sound, finding
// the named alert sounds and playing one to its end. Sounds are handled by the id that loading
// gives, and the tests release that id when they are done with it. The shipped waves are read from
// the program's resources; one that cannot be opened gives empty bytes, which then fail the checks
// on format or size.
QByteArray shipped(const QString &name)
{
    QFile file(QStringLiteral(":/Sounds/") + name + QStringLiteral(".wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MultimediaSoundOutput, SoundsAreKnownByHowTheirBytesStart)
{
    // Lengths are given because the bytes contain zeros, at which a plain literal would end. Some
    // literals are split since a hex escape takes in following hex digits, such as the A and F of
    // AIFF after \x10. The outer tag alone is not enough: RIFF counts as wav with WAVE at byte 8,
    // but not with AVI there.
    const struct {
        QByteArray bytes;
        std::optional<QString> format;
    } cases[] = {
        {QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), QStringLiteral("wav")},
        {QByteArray("FORM\0\0\0\x10" "AIFFCOMM", 16), QStringLiteral("aiff")},
        {QByteArray("FORM\0\0\0\x10" "AIFCCOMM", 16), QStringLiteral("aiff")},
        {QByteArray("caff\0\x01\0\0", 8), QStringLiteral("caf")},
        {QByteArray("\0\0\0\x20" "ftypM4A ", 12), QStringLiteral("m4a")},
        {QByteArray("ID3\x04\0\0\0\0", 8), QStringLiteral("mp3")},
        {QByteArray("\xFF\xFB\x90\x64", 4), QStringLiteral("mp3")},
        {QByteArray("OggS\0\x02", 6), QStringLiteral("ogg")},
        {QByteArray("fLaC\0\0\0\x22", 8), QStringLiteral("flac")},
        {QByteArray("This is a text file renamed to .aiff"), std::nullopt},
        {QByteArray("RIFF\x24\0\0\0AVI LIST", 16), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto &each : cases)
        EXPECT_EQ(MultimediaSoundOutput::soundFormat(each.bytes), each.format) << each.bytes.toHex().toStdString();

    MultimediaSoundOutput output;
    // The bytes decide and not the name, so text called .aiff is refused.
    EXPECT_FALSE(output.load("This is a text file renamed to .aiff", QStringLiteral("chime.aiff")));
    const std::optional<SoundOutput::SoundId> sound = output.load(shipped(QStringLiteral("Pop")), QStringLiteral("pop.wav"));
    ASSERT_TRUE(sound);
    // Loading makes a sound ready without starting it.
    EXPECT_FALSE(output.isPlaying(*sound));
    output.release(*sound);
}

TEST(MultimediaSoundOutput, EveryAlertSoundHasAPlaceOrTheSystemLacksIt)
{
    MultimediaSoundOutput output;
    for (const QString &name : SoundPlayer::systemSounds()) {
        const std::optional<QString> location = MultimediaSoundOutput::systemSoundLocation(name);
        // The theme's sounds are there only where the desktop's sound theme is installed.
        if (!location)
            continue;
        // A name that has a location must also load; having none is accepted above.
        const std::optional<SoundOutput::SoundId> sound = output.loadSystemSound(name);
        EXPECT_TRUE(sound) << name.toStdString();
        if (sound)
            output.release(*sound);
    }
    // A name outside the known alert sounds gives no id instead of some substitute.
    EXPECT_FALSE(output.loadSystemSound(QStringLiteral("Trumpet")));
}

TEST(MultimediaSoundOutput, TheShippedAlertSoundsAreShortWaves)
{
    for (const QString &name : {QStringLiteral("Blow"), QStringLiteral("Bottle"), QStringLiteral("Frog"),
                                QStringLiteral("Funk"), QStringLiteral("Morse"), QStringLiteral("Pop"),
                                QStringLiteral("Purr"), QStringLiteral("Submarine")}) {
        const QByteArray bytes = shipped(name);
        // A plain wave header takes 44 bytes, so this keeps the reads below within the data and
        // proves that samples follow.
        ASSERT_GT(bytes.size(), 44) << name.toStdString();
        EXPECT_EQ(MultimediaSoundOutput::soundFormat(bytes), QStringLiteral("wav"));
        EXPECT_EQ(MultimediaSoundOutput::systemSoundLocation(name), QStringLiteral(":/Sounds/") + name + QStringLiteral(".wav"));
        // 16-bit mono PCM at 22 050 Hz, between a tenth of a second and one second long.
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        EXPECT_EQ(u16(20), 1);
        EXPECT_EQ(u16(22), 1);
        EXPECT_EQ(u32(24), 22050u);
        EXPECT_EQ(u16(34), 16);
        // Byte 40 holds the length of the sample data when that chunk directly follows a 16-byte
        // format chunk. One second takes 22050 * 2 = 44100 bytes, so the limits allow 4410 to
        // 44100 bytes.
        const double seconds = double(u32(40)) / (22050 * 2);
        EXPECT_GE(seconds, 0.1) << name.toStdString();
        EXPECT_LE(seconds, 1.0) << name.toStdString();
    }
}

TEST(MultimediaSoundOutput, AShippedSoundPlaysToItsEnd)
{
    if (!MultimediaSoundOutput::hasOutputDevice())
        GTEST_SKIP() << "This machine has no audio output device, so nothing can be played here.";
    MultimediaSoundOutput output;
    std::optional<SoundOutput::SoundId> finished;
    // The handler stores the id it is given, so the check below also shows that the right sound
    // was reported.
    output.setFinishedHandler([&finished](SoundOutput::SoundId sound) { finished = sound; });
    const std::optional<SoundOutput::SoundId> sound = output.loadSystemSound(QStringLiteral("Pop"));
    ASSERT_TRUE(sound);
    ASSERT_TRUE(output.play(*sound));
    QElapsedTimer waited;
    waited.start();
    // Playback reports through events, so the wait runs an event loop in steps of 20 ms instead of
    // sleeping. After 5 seconds it gives up, and the empty value then fails the comparison with
    // the sound's id.
    while (!finished && waited.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(finished, sound);
    EXPECT_FALSE(output.isPlaying(*sound));
    output.release(*sound);
}

} // namespace
} // namespace brevastol::test
