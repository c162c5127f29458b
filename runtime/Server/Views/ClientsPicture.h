#pragma once

#include "Server/ServerStatusFigures.h"

#include <QBasicTimer>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <optional>

namespace brevastol {

class ServerStatusSource;

// The live picture of the clients pane: the server on the left, a column of desks on
// the right, a wire from the server to each. Desks answered in the last two seconds are
// drawn active (a thicker running wire, a breathing glowing icon), rings tell how busy
// each was in the last minute, and clicking a desk chooses it.
//
// It paints at most 30 frames a second, only while it is on screen, and only while
// something moves; every frame is worked out from the source's snapshot and clock.
// What does not change from frame to frame (icons, rings, the server's node, the names)
// is drawn once into pixmaps, and desks that fall on the same pixel row are drawn once.
class ClientsPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameInterval = 33;

    explicit ClientsPicture(ServerStatusSource &source, QWidget *parent = nullptr);

    std::optional<quint64> chosen() const { return m_chosen; }
    void setChosen(std::optional<quint64> chosen);
    // The picture as it stands at the source's clock, in this widget's coordinates.
    ServerStatusFigures::ClientsPicture picture() const;
    // Draws one frame into the painter; the widget's paint event does the same.
    void paintFrame(QPainter &painter);
    // Frames drawn so far, and whether the frame timer runs.
    qint64 framesPainted() const { return m_framesPainted; }
    bool isAnimating() const { return m_frames.isActive(); }

    // The client icon of the application bundle ("ClientIcon"), read once; null without one.
    static const QPixmap &clientIcon();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosenChanged(std::optional<quint64> chosen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sourceChanged();
    void forgetDrawings();
    const QPixmap &deskIcon(bool active);
    const QPixmap &rings(qsizetype count);
    const QPixmap &serverNode();
    const QStaticText &nameText(const ServerStatusFigures::Desk &desk);

    QPointer<ServerStatusSource> m_source;
    std::optional<quint64> m_chosen;
    QBasicTimer m_frames;
    // Whether the last frame showed something moving.
    bool m_moving = false;
    qint64 m_framesPainted = 0;

    qreal m_drawnRatio = 0;
    QPixmap m_idleIcon;
    QPixmap m_activeIcon;
    QPixmap m_rings[3];
    QPixmap m_serverNode;
    QHash<quint64, std::pair<QString, QStaticText>> m_names;
};

} // namespace brevastol
