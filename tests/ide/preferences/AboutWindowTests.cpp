// The about window: its credits and version line, its fixed width, the entrance that plays
// once, the licences that unfold. With BREVASTOL_GRAB_DIR set, the window is saved as a
// picture in the middle of its entrance and settled, light and dark.
#include "Kit/LookColors.h"
#include "preferences/AboutCredits.h"
#include "preferences/AboutEmblem.h"
#include "preferences/AboutWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

void grab(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(AboutCredits, TheRowsCreditWhatTheProgramIsBuiltWith)
{
    const QList<AboutCredits::Row> rows = AboutCredits::rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).name, QStringLiteral("SQLCipher"));
    ASSERT_TRUE(rows.at(0).licence);
    EXPECT_TRUE(rows.at(0).licence->contains(QStringLiteral("ZETETIC LLC")));
    EXPECT_EQ(rows.at(1).name, QStringLiteral("SQLite"));
    EXPECT_FALSE(rows.at(1).licence);
    EXPECT_TRUE(rows.at(2).detail.contains(QStringLiteral("Qt ")));
    ASSERT_TRUE(rows.at(3).licence);
    EXPECT_TRUE(rows.at(3).licence->startsWith(QStringLiteral("MIT License")));
}

TEST(AboutCredits, AMissingVersionOrBuildShowsADash)
{
    EXPECT_EQ(AboutCredits::versionLine(QStringLiteral("1.4"), QStringLiteral("212")), QStringLiteral("Version 1.4 (212)"));
    EXPECT_EQ(AboutCredits::versionLine({}, {}), QStringLiteral("Version — (—)"));
    EXPECT_TRUE(AboutCredits::versionLine().startsWith(QStringLiteral("Version ") + QStringLiteral(BREVASTOL_VERSION)));
}

TEST(AboutEmblem, TheSpringOvershootsAndSettles)
{
    EXPECT_DOUBLE_EQ(AboutEmblem::spring(0), 0);
    EXPECT_DOUBLE_EQ(AboutEmblem::spring(1), 1);
    double highest = 0;
    for (int step = 0; step <= 100; ++step)
        highest = std::max(highest, AboutEmblem::spring(step / 100.0));
    EXPECT_GT(highest, 1.0) << "the mark grows a little past its size before it settles";
    EXPECT_LT(highest, 1.15);
    EXPECT_NEAR(AboutEmblem::spring(0.99), 1.0, 0.01);
}

TEST(AboutWindow, TheWindowIsAlways460WideAndTheLicenceUnfolds)
{
    AboutWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    settle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About Brevastol"));
    EXPECT_EQ(window.width(), AboutWindow::contentWidth);
    const int folded = window.height();

    auto *disclosure = window.findChild<QToolButton *>(QStringLiteral("licence:SQLCipher"));
    ASSERT_TRUE(disclosure);
    disclosure->click();
    settle();
    EXPECT_EQ(window.width(), AboutWindow::contentWidth);
    EXPECT_GT(window.height(), folded + 100);
    const auto licences = window.findChildren<QPlainTextEdit *>();
    const auto open = std::find_if(licences.begin(), licences.end(), [](QPlainTextEdit *box) { return box->isVisible(); });
    ASSERT_NE(open, licences.end());
    EXPECT_TRUE((*open)->isReadOnly());
    EXPECT_TRUE((*open)->toPlainText().contains(QStringLiteral("ZETETIC LLC")));
    grab(window, QStringLiteral("about-licence"));
}

TEST(AboutWindow, TheEntrancePlaysOnceAndTheEmblemFollowsTheClock)
{
    AboutWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    AboutEmblem *emblem = window.emblem();
    EXPECT_EQ(emblem->appeared(), 0);
    EXPECT_EQ(emblem->timer()->interval(), 33);
    EXPECT_TRUE(emblem->timer()->isActive());
    window.show();
    settle();

    // Mid-entrance: the mark part grown, the name part risen.
    emblem->setFixedClock(790000000.25);
    emblem->setAppeared(AboutEmblem::spring(0.07));
    grab(window, QStringLiteral("about-entrance"));
    const QImage middle = emblem->grab().toImage();

    emblem->setAppeared(1);
    const QImage settled = emblem->grab().toImage();
    EXPECT_NE(middle, settled);
    grab(window, QStringLiteral("about"));

    // The same moment draws the same picture; another moment moves the rings.
    EXPECT_EQ(emblem->grab().toImage(), settled);
    emblem->setFixedClock(790000003.0);
    EXPECT_NE(emblem->grab().toImage(), settled);

    // The real entrance runs to its end and stays there.
    emblem->setFixedClock(std::nullopt);
    const QDeadlineTimer deadline(5000);
    while (emblem->appeared() < 1 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(emblem->appeared(), 1);
    window.hide();
    window.show();
    settle();
    EXPECT_EQ(emblem->appeared(), 1);
}

TEST(AboutWindow, InADarkPaletteTheWindowIsDark)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        AboutWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        settle();
        window.emblem()->setFixedClock(790000001.5);
        window.emblem()->setAppeared(1);
        const QImage drawn = window.grab().toImage();
        EXPECT_LT(drawn.pixelColor(drawn.width() / 2, drawn.height() - 4).lightness(), 128);
        grab(window, QStringLiteral("about-dark"));
    }
    QApplication::setPalette(before);
}
