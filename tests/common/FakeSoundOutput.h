#pragma once

#include "Forms/Application/SoundOutput.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace brevastol::test {

// A loudspeaker that plays nothing. It logs "beep", "load ‹name›", "loadSystem ‹name›",
// "play ‹name›" and "release ‹name›", and answers from what the test set up: bytes
// listed in unplayableBytes are no sound, system names outside systemSounds are
// unknown, names in refusedToStart do not start. A started sound plays until the test
// calls finish or finishAll.
class FakeSoundOutput : public SoundOutput {
public:
    QStringList calls;
    QSet<QByteArray> unplayableBytes;
    QSet<QString> systemSounds;
    QSet<QString> refusedToStart;

    void beep() override { calls.append(QStringLiteral("beep")); }

    std::optional<SoundId> load(const QByteArray &bytes, const QString &name) override
    {
        calls.append(QStringLiteral("load ") + name);
        if (unplayableBytes.contains(bytes))
            return std::nullopt;
        return add(name);
    }

    std::optional<SoundId> loadSystemSound(const QString &name) override
    {
        calls.append(QStringLiteral("loadSystem ") + name);
        if (!systemSounds.contains(name))
            return std::nullopt;
        return add(name);
    }

    bool play(SoundId sound) override
    {
        const QString name = m_names.value(sound);
        calls.append(QStringLiteral("play ") + name);
        if (refusedToStart.contains(name))
            return false;
        m_playing.insert(sound);
        return true;
    }

    bool isPlaying(SoundId sound) const override { return m_playing.contains(sound); }

    void release(SoundId sound) override
    {
        calls.append(QStringLiteral("release ") + m_names.value(sound));
        m_playing.remove(sound);
        m_names.remove(sound);
    }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

    // Ends a playing sound as the loudspeaker would, telling the handler.
    void finish(SoundId sound)
    {
        if (m_playing.remove(sound) && m_finished)
            m_finished(sound);
    }
    void finishAll()
    {
        const QSet<SoundId> playing = m_playing;
        for (const SoundId sound : playing)
            finish(sound);
    }
    QStringList playingNames() const
    {
        QStringList names;
        for (const SoundId sound : m_playing)
            names.append(m_names.value(sound));
        names.sort();
        return names;
    }

private:
    SoundId add(const QString &name)
    {
        const SoundId sound = ++m_lastId;
        m_names.insert(sound, name);
        return sound;
    }

    SoundId m_lastId = 0;
    QHash<SoundId, QString> m_names;
    QSet<SoundId> m_playing;
    FinishedHandler m_finished;
};

} // namespace brevastol::test
