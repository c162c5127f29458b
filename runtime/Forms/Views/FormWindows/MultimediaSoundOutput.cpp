/*
 * Registers sounds as file paths under numeric ids and plays each through a QMediaPlayer of its
 * own, created in play rather than on loading. The player's signals lead to ended, which marks the
 * sound as over and queues the report to the finished handler. The entry then stays until release,
 * except for beeps, which are released in place of the report. Callbacks carry the id instead of a
 * pointer, because the sound may be gone when they run.
 */
#include "Forms/Views/FormWindows/MultimediaSoundOutput.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace brevastol {

namespace {

// The alert sounds that the freedesktop sound theme has an equivalent for; the others
// are shipped with the program.
const std::map<QString, QString> &themeSounds()
{
    static const std::map<QString, QString> names{
        {QStringLiteral("Basso"), QStringLiteral("suspend-error")},
        {QStringLiteral("Glass"), QStringLiteral("bell")},
        {QStringLiteral("Hero"), QStringLiteral("complete")},
        {QStringLiteral("Ping"), QStringLiteral("message-new-instant")},
        {QStringLiteral("Sosumi"), QStringLiteral("dialog-warning")},
        {QStringLiteral("Tink"), QStringLiteral("audio-volume-change")},
    };
    return names;
}

std::optional<QString> themeFile(const QString &themeName)
{
    // The first hit wins: "Glass" maps to "bell", which is looked for as bell.oga, then bell.ogg,
    // then bell.wav.
    for (const QString &extension : {QStringLiteral(".oga"), QStringLiteral(".ogg"), QStringLiteral(".wav")}) {
        const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     QStringLiteral("sounds/freedesktop/stereo/") + themeName + extension);
        if (!found.isEmpty())
            return found;
    }
    return std::nullopt;
}

} // namespace

MultimediaSoundOutput::MultimediaSoundOutput() = default;

MultimediaSoundOutput::~MultimediaSoundOutput()
{
    m_finished = {};
    // Deleted here because m_sounds, with the temporary folders the players read from, is
    // destroyed before m_context, their parent.
    for (auto &[id, sound] : m_sounds)
        delete sound.player;
}

bool MultimediaSoundOutput::hasOutputDevice()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::optional<QString> MultimediaSoundOutput::soundFormat(const QByteArray &bytes)
{
    // The whole tag must fit, so "WAVE" at offset 8 needs at least 12 bytes; shorter data simply
    // does not match.
    const auto at = [&bytes](qsizetype offset, const char *tag) {
        return bytes.size() >= offset + qsizetype(qstrlen(tag)) && bytes.mid(offset, qstrlen(tag)) == tag;
    };
    if (at(0, "RIFF") && at(8, "WAVE"))
        return QStringLiteral("wav");
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
        return QStringLiteral("aiff");
    if (at(0, "caff"))
        return QStringLiteral("caf");
    // An MP4 file opens with a four-byte box length, which puts the tag at offset 4.
    if (at(4, "ftyp"))
        return QStringLiteral("m4a");
    if (at(0, "OggS"))
        return QStringLiteral("ogg");
    if (at(0, "fLaC"))
        return QStringLiteral("flac");
    // MP3: a tag in front, or the frame's sync bits right away.
    if (at(0, "ID3") || (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && (uchar(bytes[1]) & 0xE0) == 0xE0))
        return QStringLiteral("mp3");
    return std::nullopt;
}

std::optional<QString> MultimediaSoundOutput::systemSoundLocation(const QString &name)
{
    // A name listed for the theme does not fall back to a shipped sound: if the theme file is
    // missing, the result is none.
    if (const auto theme = themeSounds().find(name); theme != themeSounds().end())
        return themeFile(theme->second);
    const QString shipped = QStringLiteral(":/Sounds/") + name + QStringLiteral(".wav");
    if (QFile::exists(shipped))
        return shipped;
    return std::nullopt;
}

std::optional<SoundOutput::SoundId> MultimediaSoundOutput::add(const QByteArray &bytes, const QString &extension)
{
    // Owns the folder until it is moved into the map, so each early return also removes the folder
    // and a partly written file.
    Sound sound;
    sound.folder = std::make_unique<QTemporaryDir>();
    if (!sound.folder->isValid())
        return std::nullopt;
    sound.path = sound.folder->filePath(QStringLiteral("sound.") + extension);
    QFile file(sound.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::nullopt;
    file.close();
    // Ids count up from 1 and are not handed out again after a release, so a late callback cannot
    // hit a newer sound.
    const SoundId id = ++m_lastId;
    m_sounds.emplace(id, std::move(sound));
    return id;
}

std::optional<SoundOutput::SoundId> MultimediaSoundOutput::load(const QByteArray &bytes, const QString &)
{
    const std::optional<QString> format = soundFormat(bytes);
    if (!format)
        return std::nullopt;
    // The extension follows the bytes; the name passed in is ignored.
    return add(bytes, *format);
}

std::optional<SoundOutput::SoundId> MultimediaSoundOutput::loadSystemSound(const QString &name)
{
    const std::optional<QString> location = systemSoundLocation(name);
    if (!location)
        return std::nullopt;
    QFile file(*location);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A shipped sound lives in the program's resources, which the decoders cannot open.
    if (location->startsWith(QLatin1Char(':'))) {
        const QByteArray bytes = file.readAll();
        const std::optional<QString> format = soundFormat(bytes);
        return format ? add(bytes, *format) : std::nullopt;
    }
    // Sixteen bytes are enough, as the furthest tag checked ends at byte 12.
    if (!soundFormat(file.read(16)))
        return std::nullopt;
    // No folder is set: the theme's file is played in place and stays there after release.
    Sound sound;
    sound.path = *location;
    const SoundId id = ++m_lastId;
    m_sounds.emplace(id, std::move(sound));
    return id;
}

bool MultimediaSoundOutput::play(SoundId id)
{
    const auto found = m_sounds.find(id);
    // isStarted stays true after the end, so a sound that has played must be loaded again to be
    // heard again.
    if (found == m_sounds.end() || found->second.isStarted || !hasOutputDevice())
        return false;
    Sound &sound = found->second;
    auto *player = new QMediaPlayer(&m_context);
    player->setAudioOutput(new QAudioOutput(player));
    sound.player = player;
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &m_context, [this, id](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            ended(id);
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, &m_context, [this, id] { ended(id); });
    player->setSource(QUrl::fromLocalFile(sound.path));
    player->play();
    // An error raised during the calls above reaches ended while this is still false and is
    // ignored there, so a failed start is told only by the return value.
    sound.isStarted = player->error() == QMediaPlayer::NoError;
    return sound.isStarted;
}

bool MultimediaSoundOutput::isPlaying(SoundId id) const
{
    const auto found = m_sounds.find(id);
    return found != m_sounds.end() && found->second.isStarted && !found->second.isOver;
}

void MultimediaSoundOutput::ended(SoundId id)
{
    const auto found = m_sounds.find(id);
    // One failure can arrive both as a status and as an error; isOver lets only the first through.
    if (found == m_sounds.end() || !found->second.isStarted || found->second.isOver)
        return;
    found->second.isOver = true;
    // Told once the player's own signal is over, never inside the call that started it.
    QMetaObject::invokeMethod(
        &m_context,
        [this, id] {
            // The sound may have been released while this call was waiting in the queue.
            if (!m_sounds.count(id))
                return;
            if (m_beeps.remove(id))
                release(id);
            else if (m_finished)
                m_finished(id);
        },
        Qt::QueuedConnection);
}

void MultimediaSoundOutput::release(SoundId id)
{
    const auto found = m_sounds.find(id);
    if (found == m_sounds.end())
        return;
    if (QMediaPlayer *player = found->second.player) {
        // Disconnected first, so that stopping cannot lead back into ended for the entry being
        // removed.
        QObject::disconnect(player, nullptr, &m_context, nullptr);
        player->stop();
        // The player may be the one whose signal is being handled.
        player->deleteLater();
    }
    // Destroys the sound's temporary folder too, if it has one.
    m_sounds.erase(found);
}

void MultimediaSoundOutput::setFinishedHandler(FinishedHandler handler)
{
    // A report already queued reads m_finished when it runs, so it goes to the new handler.
    m_finished = std::move(handler);
}

void MultimediaSoundOutput::beep()
{
    // The desktop's bell where it has one and a device can play it; the window system's otherwise.
    if (hasOutputDevice()) {
        // Each beep loads a sound of its own, so beeps can overlap.
        if (const std::optional<SoundId> bell = loadSystemSound(QStringLiteral("Glass"))) {
            if (play(*bell)) {
                // Early enough after play, since the end of a sound is handled in a queued call.
                m_beeps.insert(*bell);
                return;
            }
            // The id is known only here, so a bell that failed to start would otherwise stay in
            // the map.
            release(*bell);
        }
    }
    QApplication::beep();
}

} // namespace brevastol
