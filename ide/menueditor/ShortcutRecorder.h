#pragma once

#include "Menus/MenuShortcut.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace brevastol {

class ShortcutCapture;

// The control that gives a menu item its shortcut: it shows the shortcut, a click starts
// recording ("Press keys…"), the next key with its modifiers becomes the shortcut, and
// Escape or a second click ends recording unchanged. "Remove" clears the shortcut. A
// locked recorder changes nothing. Recording ends on every way out: a key, Escape, a
// click, locking, and the recorder being hidden or going away.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    const std::optional<MenuShortcut> &shortcut() const { return m_shortcut; }
    // Shows a shortcut; writes nothing.
    void setShortcut(const std::optional<MenuShortcut> &shortcut);
    bool isLocked() const { return m_locked; }
    // Locking also ends a recording under way.
    void setLocked(bool locked);
    bool isRecording() const;
    // What a click does: nothing when locked, else recording starts or ends.
    void toggleRecording();
    void stopRecording();
    QString labelText() const;

    QPushButton *recorderButton() const { return m_button; }
    QPushButton *removeButton() const { return m_remove; }

    // Told of a recorded shortcut, or none when "Remove" was clicked; only then.
    std::function<void(const std::optional<MenuShortcut> &)> onChange;

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void write(const std::optional<MenuShortcut> &shortcut);

    std::optional<MenuShortcut> m_shortcut;
    bool m_locked = false;
    ShortcutCapture *m_capture = nullptr;
    QPushButton *m_button = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace brevastol
