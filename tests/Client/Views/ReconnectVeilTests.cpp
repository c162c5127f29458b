// The reconnect veil: one panel however often the loss is reported, placed over the
// application's window, and its broken wire.

#include "Client/Views/ReconnectVeil.h"
#include "Client/Views/ReconnectVeilView.h"

#include <QApplication>
#include <QDir>
#include <QPainterPath>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Counts what is on screen: a panel that is hidden but not yet destroyed is left out.
int shownPanels()
{
    int panels = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<ReconnectVeilView *>(window) && window->isVisible())
            ++panels;
    }
    return panels;
}

} // namespace

TEST(ReconnectVeil, ShowsOnePanelOverTheWindowAndBuildsANewOneAfterHiding)
{
    QWidget application;
    application.setGeometry(100, 120, 640, 480);
    application.show();
    application.activateWindow();
    ReconnectVeil veil;
    veil.show();
    // A second report of the loss must find the first panel and add none.
    veil.show();
    EXPECT_EQ(shownPanels(), 1);
    QWidget *first = veil.panel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(ReconnectVeilView::contentWidth, ReconnectVeilView::contentHeight));
    // The centre is that of the window with its frame, so a title bar counts.
    EXPECT_EQ(first->geometry().center(), application.frameGeometry().center());
    // The panel must not take the focus from the window it covers.
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));

    // With this variable set, a picture of the panel is also saved in that folder; otherwise the
    // step is skipped.
    const QString target = qEnvironmentVariable("BREVASTOL_GRAB_FOLDER");
    if (!target.isEmpty())
        first->grab().save(QDir(target).filePath(QStringLiteral("reconnect-veil.png")));

    veil.hide();
    // Hiding with no panel left has to do nothing.
    veil.hide();
    QApplication::processEvents();
    EXPECT_EQ(shownPanels(), 0);
    EXPECT_FALSE(veil.panel());
    // Moved while no panel exists, so the next one must take its place from where the window is
    // now.
    application.move(300, 200);
    QApplication::processEvents();
    veil.show();
    ASSERT_TRUE(veil.panel());
    EXPECT_EQ(veil.panel()->geometry().center(), application.frameGeometry().center());
    EXPECT_EQ(shownPanels(), 1);
}

TEST(ReconnectVeil, TheWireIsBrokenInItsMiddle)
{
    // A gap of 26 in a width of 120 leaves (120 - 26) / 2 = 47 on each side, so the wire stops at
    // 47 and resumes at 73, at half the height.
    const QPainterPath wire = ReconnectVeilView::wireLine(QRectF(0, 0, 120, 24), 26);
    ASSERT_EQ(wire.elementCount(), 4);
    EXPECT_EQ(QPointF(wire.elementAt(0)), QPointF(0, 12));
    EXPECT_EQ(QPointF(wire.elementAt(1)), QPointF(47, 12));
    EXPECT_EQ(QPointF(wire.elementAt(2)), QPointF(73, 12));
    EXPECT_EQ(QPointF(wire.elementAt(3)), QPointF(120, 12));
    // A move instead of a line is what leaves the gap open.
    EXPECT_TRUE(wire.elementAt(2).isMoveTo());

    for (double t = 0; t < 10; t += 0.013) {
        const double pulse = ReconnectVeilView::pulse(t);
        EXPECT_GE(pulse, 0.35);
        EXPECT_LE(pulse, 1.0);
        const double phase = ReconnectVeilView::dashPhase(t);
        EXPECT_GE(phase, 0.0);
        EXPECT_LT(phase, 12.0);
    }
    // Dashes travel 24 points a second and wrap after one period of 12 points.
    EXPECT_DOUBLE_EQ(ReconnectVeilView::dashPhase(0.25), 6.0);
    // 0.75 seconds make 18 points, which wrap to 6; 0.25 seconds give 6 without wrapping.
    EXPECT_DOUBLE_EQ(ReconnectVeilView::dashPhase(0.75), 6.0);
}
