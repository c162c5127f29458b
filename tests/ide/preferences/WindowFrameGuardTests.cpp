// The guard that brings a window opening off screen back onto one screen, once.
#include "preferences/WindowFrameGuard.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brevastol;

// The frame is first cut to the screen's size, then moved in by the least distance. A window 820
// high at y 100 on a screen 875 high moves up to 875 - 820 = 55.
TEST(WindowFrameGuard, TheCorrectedFrameLiesInsideOneScreen)
{
    // The screens share the edge at x 1440. A window from 1300 to 2100 has 140 on the laptop and
    // 660 on the monitor, so the monitor wins; one from 1340 to 1540 has 100 on each, so list
    // order decides.
    const QRectF laptop(0, 0, 1440, 875);
    const QRectF monitor(1440, 0, 1920, 1055);
    const struct {
        const char *name;
        QRectF window;
        QList<QRectF> screens;
        QRectF corrected;
    } cases[] = {
        {"off screen to the left", {-200, 100, 1280, 820}, {laptop}, {0, 55, 1280, 820}},
        {"fits and stays", {40, 30, 800, 600}, {laptop}, {40, 30, 800, 600}},
        {"larger than the screen", {0, 0, 1280, 820}, {{0, 0, 1024, 743}}, {0, 0, 1024, 743}},
        {"reaches past the right and bottom edges", {900, 500, 800, 600}, {laptop}, {640, 275, 800, 600}},
        {"two screens: onto the one it overlaps most", {1300, 100, 800, 600}, {laptop, monitor}, {1440, 100, 800, 600}},
        {"on no screen: into the first", {5000, 3000, 400, 300}, {laptop, monitor}, {1040, 575, 400, 300}},
        {"equal overlaps: the first listed wins", {1340, 100, 200, 100}, {laptop, monitor}, {1240, 100, 200, 100}},
        {"no screens: kept", {-50, -50, 300, 200}, {}, {-50, -50, 300, 200}},
        // The far edge is the edge itself, not the last pixel inside it.
        {"touching the bottom edge exactly", {0, 275, 800, 600}, {laptop}, {0, 275, 800, 600}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(WindowFrameGuard::correctedFrame(row.window, row.screens), row.corrected) << row.name;
}

TEST(WindowFrameGuard, AWindowIsCorrectedOnceAfterItIsFirstShown)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // Too wide by 300 and starting 150 left of the screen, so both the width and the left edge
    // need correcting.
    window.resize(screen.width() + 300, 200);
    window.move(screen.left() - 150, screen.top() + 10);
    WindowFrameGuard *guard = WindowFrameGuard::install(&window);
    EXPECT_FALSE(guard->hasCorrected());
    window.show();
    // The correction is marked done within show(), but the geometry is read only after pending
    // events have been processed.
    EXPECT_TRUE(guard->hasCorrected());
    QCoreApplication::processEvents();
    EXPECT_LE(window.frameGeometry().width(), screen.width());
    EXPECT_GE(window.frameGeometry().left(), screen.left());

    // Later moves are the developer's own: hiding and showing again changes nothing.
    window.hide();
    window.move(screen.left() - 100, screen.top());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_LT(window.frameGeometry().left(), screen.left());
}
