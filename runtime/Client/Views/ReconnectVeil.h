#pragma once

#include <QImage>
#include <QPointer>
#include <optional>

class QWidget;

namespace brevastol {

// The small floating panel a running client application shows over its window while it
// has lost the connection to its server and is bringing it back. It takes no input and
// never takes the keyboard from the application's window. Repeated reports of a loss
// never stack panels; hiding forgets the panel, so the next loss builds and places a new one.
class ReconnectVeil {
public:
    explicit ReconnectVeil(std::optional<QImage> serverIcon = std::nullopt);
    ~ReconnectVeil();
    ReconnectVeil(const ReconnectVeil &) = delete;
    ReconnectVeil &operator=(const ReconnectVeil &) = delete;

    // Shows the panel centred on the active window, else the first visible one, else the
    // screen; does nothing while it is shown.
    void show();
    void hide();

    QWidget *panel() const { return m_panel; }

private:
    std::optional<QImage> m_serverIcon;
    QPointer<QWidget> m_panel;
};

} // namespace brevastol
