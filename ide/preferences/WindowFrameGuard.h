#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

class QWidget;

namespace brevastol {

// Keeps a window that opens partly off screen from staying there: once, right after the
// window is first shown, its frame is checked against the available area of the screens
// (the screen minus panels and docks) and, where it sticks out, shrunk and moved so it lies
// inside one screen. It never centres or enlarges a window and never acts again, so a window
// the developer later drags half off screen stays where it was put.
//
// On Wayland a client cannot place its own window; there only the size is corrected.
class WindowFrameGuard : public QObject {
    Q_OBJECT

public:
    // Watches the window; the guard is owned by it.
    static WindowFrameGuard *install(QWidget *window);

    // The frame the window should have, in Qt's coordinates where y grows downward: on the
    // screen it overlaps most (the first listed on a tie, the first when it overlaps none),
    // no larger than that screen, pushed in at the edges it sticks out of. A window that fits
    // keeps its frame; with no screens the frame is kept.
    static QRectF correctedFrame(const QRectF &window, const QList<QRectF> &screens);

    bool hasCorrected() const { return m_hasCorrected; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowFrameGuard(QWidget *window);
    void correct();

    QWidget *m_window;
    bool m_hasCorrected = false;
};

} // namespace brevastol
