#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace brevastol {

// The loudspeaker of a running application. The sound player decides which sound a
// name means, drops sounds that come too soon and waits for a sound's end; this only
// makes sounds from bytes or system names, starts them and says when they end. Main
// thread only.
class SoundOutput {
public:
    using SoundId = quint64;
    using FinishedHandler = std::function<void(SoundId sound)>;

    virtual ~SoundOutput() = default;

    // The system's alert sound, at once: never refused, never counted.
    virtual void beep() = 0;
    // A sound made from the bytes of a file of this name (its extension hints at the
    // format); none when the bytes are no sound that can be played.
    virtual std::optional<SoundId> load(const QByteArray &bytes, const QString &name) = 0;
    // One of the system's named alert sounds, spelt as the sound player lists them; none
    // when the system has no sound for that name.
    virtual std::optional<SoundId> loadSystemSound(const QString &name) = 0;
    // Starts a loaded sound; false when it does not start.
    virtual bool play(SoundId sound) = 0;
    virtual bool isPlaying(SoundId sound) const = 0;
    // Forgets a loaded sound, stopping it first when it plays; its end is not told.
    virtual void release(SoundId sound) = 0;
    // Told on the main thread, after the call that started it has returned, when a
    // started sound has ended, early or not.
    virtual void setFinishedHandler(FinishedHandler handler) = 0;
};

} // namespace brevastol
