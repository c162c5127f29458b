/*
 * Finds the sound a name stands for, starts it and, when asked, holds the caller in a nested event
 * loop until it ends. play resolves the name through source, loads the sound, checks the gap since
 * the previous start and only then starts it. The output reports an end to finished, which
 * releases the sound and wakes the waits for it. The two meet in m_playing and m_waits, so both
 * lists must be up to date before control goes back to an event loop.
 */
#include "Forms/Application/SoundPlayer.h"

#include "Forms/Application/MonotonicClock.h"
#include "Support/BrevastolError.h"
#include "Support/Check.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

QString noSuchSoundDetail()
{
    return QStringLiteral("Put a sound file in the project's assets, or use one of the system's own: ")
           + SoundPlayer::systemSounds().join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace

SoundPlayer::SoundPlayer(std::shared_ptr<SoundOutput> output, AssetProvider assets)
    : m_output(std::move(output)), m_assets(std::move(assets)), m_clock(monotonicSeconds)
{
    BREVASTOL_CHECK(m_assets, "a sound player was made without its assets");
    if (m_output)
        m_output->setFinishedHandler([this](SoundOutput::SoundId sound) { finished(sound); });
}

SoundPlayer::~SoundPlayer()
{
    // The output is shared and may outlive the player, and its handler captures this, so the
    // handler is taken away here.
    if (m_output)
        m_output->setFinishedHandler({});
}

const QStringList &SoundPlayer::systemSounds()
{
    static const QStringList names{QStringLiteral("Basso"), QStringLiteral("Blow"),  QStringLiteral("Bottle"),
                                   QStringLiteral("Frog"),  QStringLiteral("Funk"),  QStringLiteral("Glass"),
                                   QStringLiteral("Hero"),  QStringLiteral("Morse"), QStringLiteral("Ping"),
                                   QStringLiteral("Pop"),   QStringLiteral("Purr"),  QStringLiteral("Sosumi"),
                                   QStringLiteral("Submarine"), QStringLiteral("Tink")};
    return names;
}

const QStringList &SoundPlayer::guessedExtensions()
{
    static const QStringList extensions{QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("caf"),
                                        QStringLiteral("m4a"),  QStringLiteral("wav"), QStringLiteral("mp3")};
    return extensions;
}

QStringList SoundPlayer::assetNameGuesses(const QString &name)
{
    // A name with an extension of its own is looked up only as written.
    if (name.contains(QLatin1Char('.')))
        return {};
    QStringList guesses;
    for (const QString &extension : guessedExtensions())
        guesses.append(name + QLatin1Char('.') + extension);
    return guesses;
}

std::optional<SoundPlayer::Source> SoundPlayer::source(const QString &name) const
{
    if (m_assets(name))
        return Source{Source::Kind::asset, name};
    // For "ding" this asks for ding.aiff, ding.aif, ding.caf and so on; the first asset found
    // wins, even over a system sound of the same name.
    for (const QString &guess : assetNameGuesses(name)) {
        if (m_assets(guess))
            return Source{Source::Kind::asset, guess};
    }
    if (systemSounds().contains(name))
        return Source{Source::Kind::system, name};
    // Answers with the listed spelling: "GLASS" is loaded as "Glass".
    for (const QString &system : systemSounds()) {
        if (system.toLower() == name.toLower())
            return Source{Source::Kind::system, system};
    }
    return std::nullopt;
}

bool SoundPlayer::play(const QString &name, bool waitUntilFinished)
{
    const std::optional<Source> found = source(name);
    // Comes before the check for an output, so an unknown name is refused even where nothing can
    // play.
    if (!found)
        throw BrevastolError(QStringLiteral("There is no sound called “%@”."), {name}, noSuchSoundDetail());
    if (!m_output)
        return false;

    std::optional<SoundOutput::SoundId> sound;
    if (found->kind == Source::Kind::system) {
        sound = m_output->loadSystemSound(found->name);
        if (!sound) {
            throw BrevastolError(QStringLiteral("The system has no sound called “%@” on this computer."), {found->name},
                                 noSuchSoundDetail());
        }
    } else {
        sound = m_output->load(m_assets(found->name).value_or(QByteArray()), found->name);
        if (!sound) {
            throw BrevastolError(QStringLiteral("“%@” is in this project, but it is not a sound that can be played."),
                                 {found->name},
                                 QStringLiteral("AIFF, CAF, M4A, WAV and MP3 work. A file renamed to .aiff is still whatever it was."));
        }
    }

    const double now = m_clock();
    // A dropped sound leaves m_lastStarted alone, so a steady burst cannot silence everything:
    // with requests at 0, 0.06 and 0.12 seconds the second is dropped and the third plays, being
    // 0.12 after the first.
    if (m_lastStarted && now - *m_lastStarted < minimumGap) {
        m_output->release(*sound);
        ++m_droppedForBeingTooSoon;
        return false;
    }
    m_lastStarted = now;
    // Listed before the start, because finished ignores a sound that is not in this list.
    m_playing.append(*sound);
    if (!m_output->play(*sound)) {
        m_playing.removeAll(*sound);
        m_output->release(*sound);
        return false;
    }
    if (!waitUntilFinished)
        return true;

    // The application goes on meanwhile: other windows, their scripts and timers included.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const double wait = std::isfinite(longestWait) ? std::max(0.0, longestWait) : 0.0;
    // Milliseconds, 30 seconds giving 30000; the cap keeps the conversion to int in range. An
    // infinite or NaN longestWait counts as 0.
    deadline.start(int(std::min(wait * 1000, double(std::numeric_limits<int>::max()))));
    if (m_playing.contains(*sound)) {
        m_waits.append({*sound, &loop});
        loop.exec();
        // The loop lives on this stack frame, so its pointer must leave the list before the
        // return. After a timeout the sound plays on and stays in m_playing until its end is
        // reported.
        m_waits.removeIf([&](const auto &entry) { return entry.second == &loop; });
    }
    return true;
}

void SoundPlayer::beep()
{
    if (m_output)
        m_output->beep();
}

void SoundPlayer::finished(SoundOutput::SoundId sound)
{
    if (!m_playing.removeAll(sound))
        return;
    // When an outer wait's sound ends during an inner wait, its loop is told to quit but returns
    // only after the inner one has.
    for (const auto &[waitingFor, loop] : std::as_const(m_waits)) {
        if (waitingFor == sound)
            loop->quit();
    }
    m_output->release(sound);
}

} // namespace brevastol
