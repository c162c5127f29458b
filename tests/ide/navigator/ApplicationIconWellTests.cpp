// The application icon block in a window of its own over the workbench project: pictures
// dropped on its wells, "Standard", the icon-shape switch, and grabs for a person to judge.
#include "NavigatorTestSupport.h"

#include "Kit/LookColors.h"
#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "navigator/ApplicationIconWell.h"
#include "navigator/IconWellModel.h"
#include "navigator/ProductIconWell.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using WellVariant = ApplicationIcon::Variant;

// Does nothing without the folder variable. When it is set, the folder is created if needed, and a
// picture that cannot be saved fails the test.
void grabIconBlock(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// A picture of one colour, encoded as PNG in memory. With a single colour, one pixel is enough to
// tell picture from frame.
QByteArray blockPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The order of the members matters: the workspace reference is taken from the bench and the block
// is built on it. Destruction runs the other way, so the block goes before the workspace it uses.
struct IconBlockHost {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    TemporaryFolder pictures;
    ApplicationIconWell block{workspace};

    IconBlockHost()
    {
        block.resize(560, 420);
        block.show();
        // The tests ask isVisible, which is true only for widgets whose window is shown, so the
        // block must be on screen before they start.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&block));
    }

    // The variant's number serves as the index, so the block must list its wells in the order of
    // the enum.
    ProductIconWell &well(WellVariant variant) const { return *block.wells().at(int(variant)); }

    QString picture(const QString &name, const QByteArray &bytes)
    {
        pictures.writeFile(name, bytes);
        return pictures.filePath(name);
    }

    // A drag of these URLs entering the well, then let go over it; whether the well took
    // the drag.
    bool drop(WellVariant variant, const QList<QUrl> &urls)
    {
        // The events go straight to the icon area, so no real drag by the window system is needed.
        // The data lives on the stack and must outlast both events, which only point to it.
        QWidget *target = well(variant).iconArea();
        QMimeData data;
        data.setUrls(urls);
        const QPoint middle = target->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt delivers a drop only where the drag was accepted, and this keeps to that. A result of
        // true speaks of the drag alone: the drop may still have changed nothing.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return true;
    }

    // Reads the file on disk and not the workspace, so a change shows here only after a save.
    QJsonObject storedSettings() const
    {
        QFile file(QDir(bench.path).filePath(QStringLiteral("project.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

// One picture goes the whole way: dropped, advised on, drawn, saved, read back, then removed and
// saved again.
TEST(ApplicationIconWell, ALogoDroppedOnTheClientWellIsAdvisedFramedStoredAndTakenBackByStandard)
{
    IconBlockHost host;
    EXPECT_TRUE(host.block.nothingChosenNote()->isVisible());
    EXPECT_FALSE(host.block.shapeSwitch()->isVisible());
    EXPECT_FALSE(host.block.problemLabel()->isVisible());
    EXPECT_FALSE(host.well(WellVariant::client).standardButton()->isVisible());
    grabIconBlock(host.block, QStringLiteral("icon-wells-standard"));

    const QColor logo(230, 120, 20);
    const QByteArray bytes = blockPicture(300, 200, logo);
    ASSERT_TRUE(host.drop(WellVariant::client, {QUrl::fromLocalFile(host.picture(QStringLiteral("My Logo.PNG"), bytes))}));

    EXPECT_TRUE(host.block.problemLabel()->isVisible());
    EXPECT_EQ(host.block.problemLabel()->text(),
              QStringLiteral("300×200 — not square. It will be fitted inside the icon with space around it."));
    EXPECT_FALSE(host.block.nothingChosenNote()->isVisible());
    EXPECT_TRUE(host.block.shapeSwitch()->isVisible());
    // The switch appears with the first picture and starts on, so the logo is framed without
    // further action.
    EXPECT_TRUE(host.block.shapeSwitch()->isChecked());
    EXPECT_TRUE(host.well(WellVariant::client).standardButton()->isVisible());
    EXPECT_FALSE(host.well(WellVariant::single).standardButton()->isVisible());
    EXPECT_TRUE(host.workspace.hasUnsavedChanges());
    // The well shows the logo set into the tile: its colour in the middle, the tile's black
    // above and below the wide picture.
    const QImage tile = host.well(WellVariant::client).iconArea()->grab().toImage();
    // Both points are worked out from the grabbed image's own size, so they do not depend on the
    // screen's scale. In a grab 100 pixels high the middle is row 50 and the second point row 17,
    // in the band above the logo.
    const QPoint middle(tile.width() / 2, tile.height() / 2);
    EXPECT_EQ(tile.pixelColor(middle), logo);
    EXPECT_EQ(tile.pixelColor(middle.x(), tile.height() * 17 / 100), QColor(Qt::black));
    grabIconBlock(host.block, QStringLiteral("icon-wells-client-logo"));

    host.workspace.save();
    ASSERT_FALSE(host.workspace.lastError());
    // The stored name is built from the variant and the file's own name: the space in “My
    // Logo.PNG” becomes a dash and the ending lower case.
    const QString name = QStringLiteral("AppIcon-client-My-Logo.png");
    EXPECT_EQ(host.storedSettings().value(QStringLiteral("clientIconFile")).toString(), name);
    // The project is opened afresh from disk. The bytes equal those dropped, so the picture is
    // stored as it came and the framing is only drawn.
    EXPECT_EQ(BrevastolProject::open(host.bench.path).assets.value(name), bytes);

    QTest::mouseClick(host.well(WellVariant::client).standardButton(), Qt::LeftButton);
    EXPECT_FALSE(host.block.problemLabel()->isVisible());
    EXPECT_TRUE(host.block.nothingChosenNote()->isVisible());
    EXPECT_FALSE(host.well(WellVariant::client).standardButton()->isVisible());
    host.workspace.save();
    ASSERT_FALSE(host.workspace.lastError());
    // The key itself must be gone, not merely emptied, and the picture leaves the project's assets
    // with it.
    EXPECT_FALSE(host.storedSettings().contains(QStringLiteral("clientIconFile")));
    EXPECT_FALSE(host.workspace.project().assets.contains(name));
}

// Acceptance depends on the drag carrying URLs; whether the first one is a usable picture is
// decided only on the drop.
TEST(ApplicationIconWell, ADragWithoutFilesIsRefusedAndOneThatIsNoLocalFileChangesNothing)
{
    IconBlockHost host;
    EXPECT_FALSE(host.drop(WellVariant::single, {}));
    // The good local picture comes second on purpose: it must not be taken in place of the web
    // address before it.
    EXPECT_TRUE(host.drop(WellVariant::single, {QUrl(QStringLiteral("https://example.com/logo.png")),
                                            QUrl::fromLocalFile(host.picture(QStringLiteral("logo.png"),
                                                                             blockPicture(1024, 1024, Qt::red)))}));
    // Only the first item counts.
    EXPECT_FALSE(host.block.model().iconFile(ApplicationIcon(WellVariant::single)));
    EXPECT_FALSE(host.block.problemLabel()->isVisible());
    EXPECT_FALSE(host.workspace.hasUnsavedChanges());

    // The name ends in .png but the content is text, so the drag is accepted and reading the
    // picture fails, with a message and no icon set.
    ASSERT_TRUE(host.drop(WellVariant::single, {QUrl::fromLocalFile(host.picture(QStringLiteral("notes.png"), "words"))}));
    EXPECT_EQ(host.block.problemLabel()->text(), QStringLiteral("“notes.png” could not be read as an image."));
    EXPECT_FALSE(host.block.model().iconFile(ApplicationIcon(WellVariant::single)));
}

// The same blue picture is grabbed with the shape on and off, and a pixel near the corner tells
// the two apart. Being square, 1024 by 1024, it brings no advice.
TEST(ApplicationIconWell, TurningTheSwitchOffShowsThePicturesAsTheyAre)
{
    IconBlockHost host;
    ASSERT_TRUE(host.drop(WellVariant::server,
                          {QUrl::fromLocalFile(host.picture(QStringLiteral("rack.png"), blockPicture(1024, 1024, Qt::blue)))}));
    EXPECT_FALSE(host.block.problemLabel()->isVisible());
    const QImage framed = host.well(WellVariant::server).iconArea()->grab().toImage();
    // The tile's shadow and rounded corner leave the well's own ground in its corner.
    EXPECT_NE(framed.pixelColor(4, 4), QColor(Qt::blue));

    // The switch has only just been shown: let the block lay it out before clicking it.
    QCoreApplication::processEvents();
    QCheckBox *shape = host.block.shapeSwitch();
    // A checkbox reacts only on its indicator and label, so the click goes near the left edge; the
    // centre of a wide widget could miss both.
    QTest::mouseClick(shape, Qt::LeftButton, {}, QPoint(8, shape->height() / 2));
    // The switch must reach the project's settings as well as the block's model.
    EXPECT_FALSE(host.block.model().appliesIconShape());
    EXPECT_FALSE(host.workspace.project().settings.appliesIconShape());
    const QImage plain = host.well(WellVariant::server).iconArea()->grab().toImage();
    EXPECT_EQ(plain.pixelColor(6, 6), QColor(Qt::blue));
}

// Exists for its picture alone, so it is skipped when there is nowhere to save one.
TEST(ApplicationIconWell, GrabsTheBlockInTheDarkAppearance)
{
    if (qEnvironmentVariableIsEmpty("BREVASTOL_GRAB_DIR"))
        GTEST_SKIP() << "BREVASTOL_GRAB_DIR is not set";
    // The palette belongs to the whole application, so it is kept and put back for the tests that
    // follow. The inner block makes sure the host is gone by then.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        IconBlockHost host;
        host.drop(WellVariant::single,
                  {QUrl::fromLocalFile(host.picture(QStringLiteral("sun.png"), blockPicture(800, 800, QColor(250, 200, 40))))});
        grabIconBlock(host.block, QStringLiteral("icon-wells-dark"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
