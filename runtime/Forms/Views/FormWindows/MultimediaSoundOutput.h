#pragma once

#include "Forms/Application/SoundOutput.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QTemporaryDir;

namespace brevastol {

// The loudspeaker of a running application, over QtMultimedia. The named alert sounds
// are the desktop's freedesktop sound theme where a name has an equivalent there, and
// short sounds shipped with the program for the others. A sound's bytes are taken as a
// sound only when they start like one of the formats the decoders read (WAV, AIFF, CAF,
// M4A, MP3, Ogg, FLAC); they are played from a private temporary file. Without an audio
// device nothing starts. Main thread only.
class MultimediaSoundOutput : public SoundOutput {
public:
    MultimediaSoundOutput();
    ~MultimediaSoundOutput() override;
    MultimediaSoundOutput(const MultimediaSoundOutput &) = delete;
    MultimediaSoundOutput &operator=(const MultimediaSoundOutput &) = delete;

    void beep() override;
    std::optional<SoundId> load(const QByteArray &bytes, const QString &name) override;
    std::optional<SoundId> loadSystemSound(const QString &name) override;
    bool play(SoundId sound) override;
    bool isPlaying(SoundId sound) const override;
    void release(SoundId sound) override;
    void setFinishedHandler(FinishedHandler handler) override;

    // Where a named alert sound comes from on this computer: the theme's file, or a
    // shipped sound in the program's resources; none when the name has no sound here.
    static std::optional<QString> systemSoundLocation(const QString &name);
    // The usual file extension of the sound format the bytes start with; none for bytes
    // that are no sound.
    static std::optional<QString> soundFormat(const QByteArray &bytes);
    static bool hasOutputDevice();

private:
    struct Sound {
        std::unique_ptr<QTemporaryDir> folder;
        QString path;
        QMediaPlayer *player = nullptr;
        bool isStarted = false;
        bool isOver = false;
    };

    std::optional<SoundId> add(const QByteArray &bytes, const QString &extension);
    void ended(SoundId sound);

    QObject m_context;
    std::map<SoundId, Sound> m_sounds;
    // Beeps are nobody's to release: they go when they end.
    QSet<SoundId> m_beeps;
    SoundId m_lastId = 0;
    FinishedHandler m_finished;
};

} // namespace brevastol
