// The progress panel on the offscreen platform: its layout by the cancel button, what
// each paint shows, and the input it takes or drops while the work runs.

#include "Forms/Views/FormWindows/ProgressPanelWindow.h"
#include "ViewGrabs.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Feeds the progress panel hand-made states and reads back its child widgets after each paint.
// Each state passes through paint(), which builds the panel when there is none, and tearDown()
// must run before a panel of the other height is built. Mouse input is queued rather than sent, so
// the second test can tell what a paint delivers, what it drops and what reaches other windows
// afterwards. The label lookup matches whole texts and gives a null string when no label has the
// text.
QString shownText(QWidget &panel, const QString &text)
{
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label->text();
    }
    return QString();
}

void click(QWidget *target)
{
    // Events take the position as QPointF, local and global, so the centre is computed once in the
    // target's own coordinates and mapped for the screen.
    const QPointF centre = QRectF(target->rect()).center();
    // Posting leaves the press in the queue, which takes ownership of the event, until somebody
    // processes events. Sending it directly would reach the button at once and bypass the
    // filtering under test.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

ProgressPanelState measured(double fraction, const std::optional<QString> &cancelTitle)
{
    // Only the percentage follows the fraction: 0.3 * 100 rounds to 30 and gives "30%". The row
    // and the remaining time are fixed texts.
    return {QStringLiteral("Importing customers"), QStringLiteral("customers.csv, row 1 200 of 4 000"), fraction,
            QStringLiteral("%1%").arg(std::lround(fraction * 100)), QStringLiteral("about 40 seconds left"), cancelTitle};
}

TEST(ProgressPanelWindow, TheLayoutFollowsTheCancelButton)
{
    ProgressPanelWindow window;
    window.paint(measured(0.3, QStringLiteral("Stop")));
    ASSERT_TRUE(window.panel());
    QWidget &panel = *window.panel();
    EXPECT_EQ(panel.size(), QSize(ProgressPanelWindow::panelWidth, ProgressPanelWindow::heightWithButton));
    EXPECT_TRUE(panel.isVisible());
    const auto *button = panel.findChild<QPushButton *>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    // QRect::right() is left + width - 1, so adding 1 gives the true edge: the button ends 20
    // pixels before the panel's right side, and likewise 12 above its bottom.
    EXPECT_EQ(button->geometry().right() + 1, ProgressPanelWindow::panelWidth - 20);
    EXPECT_EQ(button->geometry().bottom() + 1, ProgressPanelWindow::heightWithButton - 12);
    EXPECT_EQ(shownText(panel, QStringLiteral("30%")), QStringLiteral("30%"));
    EXPECT_EQ(shownText(panel, QStringLiteral("about 40 seconds left")), QStringLiteral("about 40 seconds left"));
    // With a measured fraction the share is not shown by the QProgressBar; that bar appears only
    // in the state without a fraction below.
    EXPECT_TRUE(panel.findChild<QProgressBar *>()->isHidden());
    saveGrab(panel, QStringLiteral("progress-measured"));

    // A new panel is built for the next show, without a button this time.
    window.tearDown();
    EXPECT_FALSE(window.panel());
    window.paint({QStringLiteral("Preparing the data"), QString(), std::nullopt, QString(), QString(), std::nullopt});
    ASSERT_TRUE(window.panel());
    EXPECT_EQ(window.panel()->height(), ProgressPanelWindow::heightWithoutButton);
    EXPECT_FALSE(window.panel()->findChild<QPushButton *>());
    EXPECT_FALSE(window.panel()->findChild<QProgressBar *>()->isHidden());
    saveGrab(*window.panel(), QStringLiteral("progress-indeterminate"));
}

TEST(ProgressPanelWindow, WhileItPaintsOnlyThePanelTakesInput)
{
    QWidget other;
    auto *otherButton = new QPushButton(QStringLiteral("Elsewhere"), &other);
    other.resize(200, 100);
    other.show();
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&otherClicks] { ++otherClicks; });

    ProgressPanelWindow window;
    int cancels = 0;
    window.setCancelAction([&cancels] { ++cancels; });
    window.paint(measured(0.1, QStringLiteral("Cancel")));
    auto *cancel = window.panel()->findChild<QPushButton *>();
    ASSERT_TRUE(cancel);

    // Both clicks wait in the queue until the next paint. The foreign one goes first, so dropping
    // it must not hold up the cancel click behind it.
    click(otherButton);
    click(cancel);
    // No event loop has run since the clicks, so the cancel action can only have been called from
    // inside this paint.
    window.paint(measured(0.2, QStringLiteral("Cancel")));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(otherClicks, 0);
    // Dropped, not delivered later.
    QApplication::processEvents();
    EXPECT_EQ(otherClicks, 0);
    // Afterwards the other window takes its input again.
    click(otherButton);
    QApplication::processEvents();
    EXPECT_EQ(otherClicks, 1);
}

} // namespace
} // namespace brevastol::test
