#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <optional>

class QTimer;
class QVariantAnimation;

namespace brevastol {

// The top of the about window: the program's mark in its rings, with the name and tagline
// under it. Every motion is a function of the clock, so reopening the window continues
// the animation where the clock stands; only the entrance (the mark growing in, the name
// rising into place) starts afresh with each window.
class AboutEmblem : public QWidget {
    Q_OBJECT

public:
    static constexpr int emblemHeight = 224;
    static constexpr int taglineWidth = 360;
    // How far below its place the name block starts its entrance.
    static constexpr int entranceRise = 8;

    explicit AboutEmblem(QWidget *parent = nullptr);

    // Seconds since the start of 2001 (UTC), the clock the motions follow.
    static double clockSeconds();
    // The entrance's spring at a moment of its run (0 to 1), overshooting a little before
    // it settles at 1.
    static qreal spring(qreal progress);
    static constexpr int entranceMilliseconds = 1400;

    // Draws the emblem and the name block at a clock time and entrance progress; the widget
    // draws itself this way, and a test can draw a fixed moment.
    void paintAt(QPainter &painter, double seconds, qreal appeared) const;

    // Fixes the clock (for a picture of one moment); none follows the real clock again.
    void setFixedClock(std::optional<double> seconds) { m_fixedClock = seconds; update(); }
    void setAppeared(qreal appeared);
    qreal appeared() const { return m_appeared; }
    QTimer *timer() const { return m_timer; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor accent() const;
    int nameBlockHeight() const;
    QFont nameFont() const;
    QFont taglineFont() const;
    QRect taglineRect(int top) const;

    QTimer *m_timer;
    QVariantAnimation *m_entrance = nullptr;
    qreal m_appeared = 0;
    std::optional<double> m_fixedClock;
    // The mark at the size and pixel ratio it was last drawn at; drawn again when they change.
    mutable QPixmap m_mark;
};

} // namespace brevastol
