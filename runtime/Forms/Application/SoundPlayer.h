#pragma once

#include "Forms/Application/SoundOutput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;

namespace brevastol {

// The short signals scripts ask for: a sound file among the project's assets, or one of
// the fourteen named alert sounds the system provides. A name is found by a forgiving
// rule (a missing extension is guessed, a system sound's name may be written in any
// case), a name with nothing behind it is refused with a sentence that helps, and a
// burst of requests never turns into noise: a sound that comes less than minimumGap
// after the previous start is dropped and counted. Main thread only.
class SoundPlayer {
public:
    using AssetProvider = std::function<std::optional<QByteArray>(const QString &name)>;
    // Seconds on a clock that never goes back.
    using Clock = std::function<double()>;

    struct Source {
        enum class Kind { asset, system };
        Kind kind = Kind::asset;
        // The asset's exact name, or the system sound's name as systemSounds spells it.
        QString name;

        bool operator==(const Source &) const = default;
    };

    // Without an output nothing plays: every sound that is found answers that it did not start.
    SoundPlayer(std::shared_ptr<SoundOutput> output, AssetProvider assets);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // The named alert sounds, in this order.
    static const QStringList &systemSounds();
    // The extensions tried after a name without one, in this order.
    static const QStringList &guessedExtensions();

    // A sound that starts sooner than this after the last start is dropped.
    double minimumGap = 0.1;
    // The longest a play waits for its sound's end.
    double longestWait = 30;

    int droppedForBeingTooSoon() const { return m_droppedForBeingTooSoon; }
    std::optional<double> lastStarted() const { return m_lastStarted; }
    // The sounds started and not yet ended.
    const QList<SoundOutput::SoundId> &playing() const { return m_playing; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Which sound play would use for the name: an asset of exactly that name, else one
    // with a guessed extension (none for a name with a "."), else a system sound by its
    // exact name, else by its name in any case.
    std::optional<Source> source(const QString &name) const;
    // Plays the sound. Throws a BrevastolError when there is no such sound, the system
    // cannot load the one named, or the asset is no sound; answers false when it came too
    // soon or did not start, else true, after waiting (at most longestWait, while the
    // application's events go on) for its end when asked to.
    bool play(const QString &name, bool waitUntilFinished);
    // The system's alert sound: no gap, no count, no error.
    void beep();

private:
    static QStringList assetNameGuesses(const QString &name);
    void finished(SoundOutput::SoundId sound);

    std::shared_ptr<SoundOutput> m_output;
    AssetProvider m_assets;
    Clock m_clock;
    QList<SoundOutput::SoundId> m_playing;
    std::optional<double> m_lastStarted;
    int m_droppedForBeingTooSoon = 0;
    // The waits under way, innermost last: a script run during a wait may wait for another sound.
    QList<std::pair<SoundOutput::SoundId, QEventLoop *>> m_waits;
};

} // namespace brevastol
