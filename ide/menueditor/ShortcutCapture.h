#pragma once

#include "Menus/MenuShortcut.h"

#include <QObject>
#include <optional>

namespace brevastol {

// Takes the next key press of the whole application as a menu shortcut. While it records,
// an application event filter claims every shortcut first, so a key combination that
// Brevastol itself answers (Ctrl+Q, Ctrl+S …) reaches the filter as a key press and is
// recorded instead of carried out. The filter exists only while recording.
//
// Keys are judged by their Qt::Key, never by scan codes, so the same key records the same
// shortcut whatever the keyboard's wiring: Ctrl stands for command, Alt for option, Shift
// for shift and Meta for control, the inverse of keySequence(). Main thread only.
class ShortcutCapture : public QObject {
    Q_OBJECT
public:
    enum class Outcome { passOn, cancel, capture };
    struct Decision {
        Outcome outcome = Outcome::passOn;
        std::optional<MenuShortcut> shortcut;
        bool operator==(const Decision &) const = default;
    };

    // What one key press means while recording: Escape cancels under any modifiers; a key
    // that types nothing by itself (a modifier, a dead key, an unknown key) passes on and
    // recording goes on; every other key is captured, a letter in lower case with Shift
    // saying whether it was held, arrows, function and editing keys as the private-use
    // characters keySequence() reads.
    static Decision decide(int key, Qt::KeyboardModifiers modifiers);

    explicit ShortcutCapture(QObject *parent = nullptr);
    ~ShortcutCapture() override;

    bool isRecording() const { return m_recording; }
    // Installs the filter; nothing when already recording.
    void start();
    // Removes the filter; nothing when not recording. Announces nothing.
    void stop();

signals:
    // A key was recorded; recording has ended.
    void captured(const MenuShortcut &shortcut);
    // Escape ended recording without a shortcut.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_recording = false;
};

} // namespace brevastol
