#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QThread>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace brevastol::test {

// A widget painted into an image at one device pixel per point.
inline QImage picture(QWidget &widget)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The colour a translucent colour gives over an opaque ground.
inline QColor over(const QColor &top, const QColor &ground)
{
    const double a = top.alphaF();
    auto mix = [a](double t, double g) { return t * a + g * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), ground.redF())), float(mix(top.greenF(), ground.greenF())),
                            float(mix(top.blueF(), ground.blueF())));
}

inline int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

inline ::testing::AssertionResult near(const QColor &seen, const QColor &expected, int tolerance = 3)
{
    if (distance(seen, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saw " << seen.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// Pixels of an image that are not transparent.
inline int inkedPixels(const QImage &image, const QRect &within = QRect())
{
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

// Runs the event loop for a while, so that animations finish.
inline void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(4);
    }
}

// Runs the event loop until the condition holds, or at most the given time on a machine
// so busy that an animation's last frame comes late. Answers whether it came to hold.
template <typename Condition>
bool settleUntil(Condition condition, int atMostMilliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= atMostMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(4);
    }
    return true;
}

// Saves a picture for a person to look at when BREVASTOL_GRAB_DIR names a folder.
inline void keepForLooking(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A plain window-coloured ground to put a control on, in a fixed appearance.
class Ground : public QWidget {
public:
    explicit Ground(const QPalette &palette)
    {
        setPalette(palette);
        setAutoFillBackground(true);
    }
};

} // namespace brevastol::test
