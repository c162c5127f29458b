#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <optional>

class QTimer;

namespace brevastol {

// The content of the reconnect veil: this computer and the server with a broken wire
// between them whose dashes travel toward the server while a bolt pulses in the break,
// and two lines saying that the connection is being brought back and that nothing typed
// is lost.
class ReconnectVeilView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 380;
    static constexpr int contentHeight = 210;

    // The server's picture: the application's "ServerIcon" asset when it has one.
    explicit ReconnectVeilView(const std::optional<QImage> &serverIcon = std::nullopt, QWidget *parent = nullptr);

    // Two horizontal strokes across the rectangle's vertical middle with a break of `gap`
    // centred in it.
    static QPainterPath wireLine(const QRectF &rect, double gap);
    // At a moment in seconds: how far the dashes have moved within one period (0 to 12
    // points), and the bolt's strength (0.35 to 1).
    static double dashPhase(double seconds);
    static double pulse(double seconds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintEnd(QPainter &painter, const QRectF &frame, const QImage &picture, const QString &symbol,
                  const QString &label);

    std::optional<QImage> m_serverIcon;
    QTimer *m_frames = nullptr;
};

} // namespace brevastol
